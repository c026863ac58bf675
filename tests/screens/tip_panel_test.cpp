// The hint dialog in the real game scene: slides and locks, the label refresh, and the hint's choice of
// piece on prepared boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ads/ad_mgr.h"
#include "engine/audio.h"
#include "engine/collider.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "screens/tip_panel.h"
#include "services/localization.h"
#include "services/music_script.h"
#include "tests/support/game_fixture.h"

namespace game_test {
namespace {

using Quorvel_tangram::TipPanel;

// 4 x 4 board of four 2 x 2 squares: 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right.
std::string quarters() {
  return levelLine(4, 4, {box(2, 2, {0, 0}), box(2, 2, {2, 0}), box(2, 2, {0, 2}), box(2, 2, {2, 2})});
}
// 5 x 4 board of five upright 1 x 4 strips, piece i at column i.
std::string strips() {
  return levelLine(5, 4,
                   {box(1, 4, {0, 0}), box(1, 4, {1, 0}), box(1, 4, {2, 0}), box(1, 4, {3, 0}), box(1, 4, {4, 0})});
}

const engine::Vec2 kTray{-1, -1};

class TipPanelTest : public GameTest {
 protected:
  TipPanelTest() {
    addSoundObject();  // the click sound needs it
    writeLevels(0, {quarters(), strips()});
    // The click is counted by its clip, which the build generates (the default target makes it).
    if (!engine::Resources::instance().resolve("sound/click", engine::Resources::soundExtensions()))
      ADD_FAILURE() << "the generated sound \"sound/click\" is missing: build the default target first";
  }

  static TipPanel& tip() { return *engine::find("tipPanel")->getComponent<TipPanel>(); }
  static float bgX() { return tip().bg->transform().position().x; }
  static engine::Button& button(const char* name) { return *engine::find(name)->getComponent<engine::Button>(); }
  int clicks() {
    const auto& played = static_cast<engine::SilentAudio&>(eng_.audio()).played();
    return static_cast<int>(std::count(played.begin(), played.end(), std::string("click")));
  }

  // Puts piece i at grid point cell the way a drop does: full size, snapped, released.
  void placeByCode(int i, engine::Vec2 cell) {
    engine::Object* p = piece(i);
    p->transform().setLocalScale({1, 1, 1});
    p->transform().setPosition(gridWorld(cell));
    touch(i).getCurrentGrid(*p);
    touch(i).release();
    ASSERT_EQ(data().currentStartPoses[i], cell) << "piece " << i << " was refused at its set-up cell";
  }

  void openDialog() {
    tip().showTipPanel();
    stepSeconds(TipPanel::kSlideSeconds + 0.05);
    ASSERT_TRUE(tip().isShowed);
  }
};

TEST_F(TipPanelTest, TheDialogSlidesInLinearlyFromOffScreenLocksTheBoardAndSlidesBackOnCancel) {
  openGame(0, 0);
  const float closedX = bgX();
  EXPECT_GT(closedX, 5.0f) << "the closed dialog must wait off screen to the right";
  const float y = tip().bg->transform().position().y;

  const int before = clicks();
  tip().showTipPanel();
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_TRUE(data().isLock);
  EXPECT_TRUE(data().isUILock);
  EXPECT_FALSE(tip().canShow);
  EXPECT_FLOAT_EQ(tip().startX, closedX);
  ASSERT_TRUE(tip().btnYes);
  ASSERT_TRUE(tip().btnNo);

  // Linear: after six of the twelve frames it is halfway; y never moves.
  step(6);
  EXPECT_NEAR(bgX(), closedX * 0.5f, closedX / 11);
  EXPECT_FLOAT_EQ(tip().bg->transform().position().y, y);
  stepSeconds(0.15);
  EXPECT_TRUE(tip().isShowed);
  EXPECT_TRUE(tip().canShow);
  EXPECT_FLOAT_EQ(bgX(), 0.0f);
  EXPECT_TRUE(data().isLock);

  tip().noHandler();
  EXPECT_EQ(clicks(), before + 2);
  EXPECT_FALSE(tip().canShow);
  stepSeconds(TipPanel::kSlideSeconds + 0.05);
  EXPECT_FALSE(tip().isShowed);
  EXPECT_TRUE(tip().canShow);
  EXPECT_FLOAT_EQ(bgX(), closedX);
  EXPECT_FALSE(data().isLock);
  EXPECT_FALSE(data().isUILock);
  EXPECT_EQ(livePieces(), 4);
  for (const engine::Vec2& p : data().currentStartPoses) EXPECT_EQ(p, kTray);
}

TEST_F(TipPanelTest, ControlsPressedAtTheWrongMomentDoNothingButWhatTheyMust) {
  openGame(0, 0);
  const float closedX = bgX();

  // Confirm on a closed dialog: nothing at all, not even the click.
  int before = clicks();
  tip().yesHandler();
  EXPECT_EQ(clicks(), before);
  EXPECT_FALSE(data().isLock);
  EXPECT_FALSE(engine::Tweens::isTweening(tip().bg.get()));

  // Opening while a transition holds the lock: the click, nothing else.
  data().isLock = true;
  tip().showTipPanel();
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_FALSE(data().isUILock);
  EXPECT_FALSE(engine::Tweens::isTweening(tip().bg.get()));
  data().isLock = false;

  // Cancel while sliding in: only the lock is set; the slide in goes on to the open dialog.
  tip().showTipPanel();
  step(2);
  tip().noHandler();
  stepSeconds(TipPanel::kSlideSeconds + 0.05);
  EXPECT_TRUE(tip().isShowed);
  EXPECT_FLOAT_EQ(bgX(), 0.0f);

  // The hint control again while open: the click, and the dialog stays open and still.
  before = clicks();
  tip().showTipPanel();
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_TRUE(tip().isShowed);
  EXPECT_TRUE(tip().canShow);
  EXPECT_FALSE(engine::Tweens::isTweening(tip().bg.get()));

  // A restart switched off meanwhile is interactable again once the dialog has closed.
  button("btnRetry").setInteractable(false);
  tip().noHandler();
  stepSeconds(TipPanel::kSlideSeconds + 0.05);
  EXPECT_FLOAT_EQ(bgX(), closedX);
  EXPECT_TRUE(button("btnRetry").interactable());
  EXPECT_FALSE(data().isLock);
  EXPECT_FALSE(data().isUILock);
}

TEST_F(TipPanelTest, TheLabelIsRewrittenEveryTwentyFirstFrameWithTheHintsLeftOrTheNoHintText) {
  openGame(0, 0);
  engine::Text& label = *tip().lb_notip;
  struct Case {
    int tipRemain;
    std::string expected;
  };
  const Case cases[] = {
      {3, Quorvel_tangram::Localization::Get("tipRemain") + " 3"},
      {12, Quorvel_tangram::Localization::Get("tipRemain") + " 12"},
      {0, Quorvel_tangram::Localization::Get("noTip")},
      {-2, Quorvel_tangram::Localization::Get("noTip")},
  };
  ASSERT_NE(Quorvel_tangram::Localization::Get("tipRemain"), "tipRemain") << "the string table was not read";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tipRemain);
    data().tipRemain = c.tipRemain;
    tip().n = 0;
    label.setText("stale");
    step(TipPanel::kRefreshFrames - 1);
    EXPECT_EQ(label.text(), "stale");
    step(1);
    EXPECT_EQ(label.text(), c.expected);
    EXPECT_EQ(tip().n, 0);
  }
  // With the refresh switched off the counter runs but the text stays.
  tip().canTick = false;
  label.setText("kept");
  step(TipPanel::kRefreshFrames * 2);
  EXPECT_EQ(label.text(), "kept");
}

// An idle game screen runs no frames; a count that changed (a reward arrives between frames) keeps them
// coming until the label shows it, and so does the pulsing bar while an ad is being fetched.
TEST_F(TipPanelTest, FramesRunOnlyWhileTheLabelOrTheWaitingBarHasSomethingToShow) {
  openGame(0, 0);
  tip().showTipPanel();
  stepSeconds(2.0);
  ASSERT_TRUE(tip().isShowed);
  EXPECT_GT(eng_.idleSeconds(), 0) << "the open dialog, nothing held: no frame needed";
  data().tipRemain += 1;
  EXPECT_EQ(eng_.idleSeconds(), 0);
  int frames = 0;
  while (eng_.idleSeconds() == 0 && frames < 100) {
    step(1);
    ++frames;
  }
  EXPECT_LE(frames, TipPanel::kRefreshFrames);
  EXPECT_EQ(tip().lb_notip->text(),
            Quorvel_tangram::hintCountText(Quorvel_tangram::Localization::Get("tipRemain"), data().tipRemain));
  ASSERT_TRUE(tip().loading);
  tip().loading->setActive(true);
  step(1);
  EXPECT_EQ(eng_.idleSeconds(), 0) << "the waiting bar pulses every frame";
  tip().loading->setActive(false);
  EXPECT_GT(eng_.idleSeconds(), 0);
}

// Board situations before one hint, and what the hint must leave.
struct HintCase {
  const char* name;
  std::vector<std::pair<int, engine::Vec2>> before;  // pieces put on cells first, in this order
  int tipUsedBefore;
  int placed;                       // the piece the hint places, -1 for none
  std::vector<engine::Vec2> after;  // every piece's entry of currentStartPoses afterwards
};

TEST_F(TipPanelTest, AHintSendsMisplacedPiecesHomeAndPlacesTheLowestOneNotOnItsTarget) {
  const HintCase cases[] = {
      {"empty board", {}, 0, 0, {{0, 0}, kTray, kTray, kTray}},
      {"0 and 2 right, 1 on 3's target",
       {{0, {0, 0}}, {2, {0, 2}}, {1, {2, 2}}},
       0,
       1,
       {{0, 0}, {2, 0}, {0, 2}, kTray}},
      {"0 on 3's target, the rest in the tray", {{0, {2, 2}}}, 0, 0, {{0, 0}, kTray, kTray, kTray}},
      {"0 on 1's target, 1 on 2's", {{0, {2, 0}}, {1, {0, 2}}}, 0, 0, {{0, 0}, kTray, kTray, kTray}},
      {"0 right, 2 in the tray, 1 and 3 right",
       {{0, {0, 0}}, {1, {2, 0}}, {3, {2, 2}}},
       1,
       2,
       {{0, 0}, {2, 0}, {0, 2}, {2, 2}}},
      {"every hint of the level used up", {{2, {2, 2}}}, 4, -1, {kTray, kTray, kTray, kTray}},
      {"every piece on its target",
       {{0, {0, 0}}, {1, {2, 0}}, {2, {0, 2}}, {3, {2, 2}}},
       0,
       -1,
       {{0, 0}, {2, 0}, {0, 2}, {2, 2}}},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.name);
    openGame(0, 0);
    for (const auto& [i, cell] : c.before) placeByCode(i, cell);
    data().tipUsed = c.tipUsedBefore;
    tip().showTip();
    EXPECT_EQ(data().tipUsed, c.tipUsedBefore + 1);
    ASSERT_EQ(data().currentStartPoses.size(), c.after.size());
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      EXPECT_EQ(data().currentStartPoses[i], c.after[i]) << "piece " << i;
      engine::Object* p = piece(static_cast<int>(i));
      if (c.after[i] == kTray) {
        const engine::Vec3 at = p->transform().position();
        EXPECT_NEAR(at.x, touch(int(i)).oriPos.x, 1e-5);
        EXPECT_NEAR(at.y, touch(int(i)).oriPos.y, 1e-5);
        EXPECT_FLOAT_EQ(at.z, 0.0f);
        EXPECT_FLOAT_EQ(p->transform().localScale().x, data().shrink);
      }
    }
    if (c.placed >= 0) {
      engine::Object* p = piece(c.placed);
      const engine::Vec3 g = gridWorld(data().tangramPositions[c.placed]);
      EXPECT_NEAR(p->transform().position().x, g.x, 1e-5);
      EXPECT_NEAR(p->transform().position().y, g.y, 1e-5);
      EXPECT_FLOAT_EQ(p->transform().position().z, -0.01f);
      EXPECT_EQ(p->transform().localScale(), (engine::Vec3{1, 1, 1}));
      EXPECT_FALSE(p->findChild("Colliders")->activeSelf());
      EXPECT_FALSE(p->getComponent<engine::BoxCollider>()->enabled());
      EXPECT_TRUE(touch(c.placed).isPlaced());
      EXPECT_FALSE(engine::find("placeRect")->getComponent<engine::SpriteRenderer>()->enabled());
    }
    const bool full = std::all_of(c.after.begin(), c.after.end(), [](engine::Vec2 v) { return !(v == kTray); });
    EXPECT_EQ(data().isWin, full);
  }
}

TEST_F(TipPanelTest, TheHintControlGoesOffDuringTheLastHintTheLevelAllowsWhichStillPlacesItsPiece) {
  openGame(0, 1);  // five strips
  ASSERT_EQ(livePieces(), 5);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(button("btnTip").interactable(), k < 4) << "before hint " << k + 1;
    tip().showTip();
    EXPECT_EQ(data().currentStartPoses[k], data().tangramPositions[k]) << "hint " << k + 1 << " placed nothing";
    EXPECT_EQ(button("btnTip").interactable(), k < 3) << "after hint " << k + 1;
  }
  EXPECT_TRUE(data().isWin);
  EXPECT_EQ(data().tipUsed, 5);

  // Without hints held the control is left on, whatever the count.
  openGame(0, 1);
  data().tipRemain = 0;
  for (int k = 0; k < 4; ++k) tip().showTip();
  EXPECT_TRUE(button("btnTip").interactable());
  // A new level switches it on again. The board is built again in the same scene, as Retry and Continue
  // do, so the control is the one switched off, not a fresh one from a reloaded scene.
  data().tipRemain = 3;
  tip().showTip();
  engine::Button* control = &button("btnTip");
  ASSERT_FALSE(control->interactable());
  board().clear(true, false);
  stepSeconds(0.5);
  ASSERT_EQ(livePieces(), 5) << "the level was not built again";
  ASSERT_EQ(&button("btnTip"), control);
  EXPECT_TRUE(control->interactable());
}

TEST_F(TipPanelTest, TheDialogFollowsTheAdManagersRewardedCallbacksOnlyWhileItLives) {
  openGame(0, 0);
  Pellor::AdMgr& mgr = *Pellor::AdMgr::instance();
  struct Case {
    Pellor::AdMgr::Callback Pellor::AdMgr::*list;
    bool places;
  };
  const Case cases[] = {{&Pellor::AdMgr::OnAdLoaded_RewardAd, false},
                        {&Pellor::AdMgr::OnAdFailedToLoad_RewardAd, false},
                        {&Pellor::AdMgr::OnAdFailedToShow, false},
                        {&Pellor::AdMgr::OnAdClosed_RewardAd, false},
                        {&Pellor::AdMgr::OnUserEarnedReward, true}};
  int placed = 0;
  for (const Case& c : cases) {
    data().isUILock = true;
    tip().OpenLoading();
    ASSERT_TRUE(tip().loading->activeSelf());
    (mgr.*c.list).invoke();
    EXPECT_FALSE(data().isUILock);
    EXPECT_FALSE(tip().loading->activeSelf());
    placed += c.places ? 1 : 0;
    EXPECT_EQ(data().tipUsed, placed);
  }
  EXPECT_EQ(data().currentStartPoses[0], data().tangramPositions[0]);

  // Once the scene is gone its dialog hears nothing more (and raising the lists is safe).
  const std::size_t listeners = mgr.OnUserEarnedReward.listenerCount();
  engine::Scenes::loadScene("TestGame");
  step(2);
  ASSERT_EQ(engine::find("tipPanel"), nullptr);
  EXPECT_EQ(mgr.OnUserEarnedReward.listenerCount(), listeners - 1);
  data().isUILock = true;
  mgr.OnUserEarnedReward.invoke();
  mgr.OnAdClosed_RewardAd.invoke();
  EXPECT_TRUE(data().isUILock);
}

// Object::instantiate copies components: the copy keeps the dialog's settings, but neither the
// original's listeners (its start would remove them) nor its running request.
TEST_F(TipPanelTest, ACopyKeepsTheSettingsAndSubscribesOnItsOwnStartLeavingTheOriginalSubscribed) {
  openGame(0, 0);
  Pellor::AdMgr& mgr = *Pellor::AdMgr::instance();
  tip().startX = 3.5f;
  tip().OnClick_AdForHint();
  ASSERT_TRUE(tip().isWaitingForAd());
  const std::size_t listeners = mgr.OnUserEarnedReward.listenerCount();

  engine::Object* original = engine::find("tipPanel");
  engine::Object* copy = engine::Object::instantiate(*original, original->parent());
  TipPanel& copied = *copy->getComponent<TipPanel>();
  EXPECT_EQ(copied.startX, 3.5f);
  EXPECT_EQ(copied.loading.get(), tip().loading.get());
  EXPECT_FALSE(copied.isWaitingForAd());
  step(1);
  EXPECT_EQ(mgr.OnUserEarnedReward.listenerCount(), listeners + 1);

  copy->destroy();
  step(1);
  EXPECT_EQ(mgr.OnUserEarnedReward.listenerCount(), listeners);
  mgr.OnAdClosed_RewardAd.invoke();
  EXPECT_FALSE(data().isUILock) << "the original no longer hears the ad manager";
  EXPECT_FALSE(tip().isWaitingForAd());
}

}  // namespace
}  // namespace game_test
