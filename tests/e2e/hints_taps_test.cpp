// Hints played through taps on the real game scene: the dialog, the hint's piece, the hint control's
// limit, and the hint for a rewarded video over the simulated ad network.
// ctest-labels: threaded
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "ads/ad_mgr.h"
#include "app/wiring/ad_startup.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/resources.h"
#include "engine/widgets.h"
#include "platform/ad_network.h"
#include "platform/ad_simulation.h"
#include "screens/tip_panel.h"
#include "services/music_script.h"
#include "tests/support/game_fixture.h"
#include "tests/support/instant_ads.h"

namespace game_test {
namespace {

using Quorvel_tangram::TipPanel;

const engine::Vec2 kTray{-1, -1};

// 4 x 4 board of four 2 x 2 squares: 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right.
std::string quarters() {
  return levelLine(4, 4, {box(2, 2, {0, 0}), box(2, 2, {2, 0}), box(2, 2, {0, 2}), box(2, 2, {2, 2})});
}
// 5 x 4 board of five upright 1 x 4 strips, piece i at column i.
std::string strips() {
  return levelLine(5, 4,
                   {box(1, 4, {0, 0}), box(1, 4, {1, 0}), box(1, 4, {2, 0}), box(1, 4, {3, 0}), box(1, 4, {4, 0})});
}

class HintsE2ETest : public GameTest {
 protected:
  HintsE2ETest() {
    addSoundObject();  // the click sound needs it
    writeLevels(0, {quarters(), strips()});
    // The click is counted by its clip, which the build generates (the default target makes it).
    if (!engine::Resources::instance().resolve("sound/click", engine::Resources::soundExtensions()))
      ADD_FAILURE() << "the generated sound \"sound/click\" is missing: build the default target first";
  }
  ~HintsE2ETest() override {
    if (net_) {
      net_->holdReports(false);
      EXPECT_TRUE(net_->waitIdle(std::chrono::seconds(10)));
    }
    platform::AdNetwork::install(nullptr);
  }

  // The ad network of this test, and the ad manager started as the executable starts it for a run
  // opened on the game screen; waits until the network reported its initialization.
  void startAds(const platform::AdSimulation& sim, bool waitForInit = true) {
    net_ = platform::AdNetwork::installForTest(sim);
    ASSERT_TRUE(Quorvel_tangram::app::startAdsForDirectGame());
    EXPECT_FALSE(Quorvel_tangram::app::startAdsForDirectGame()) << "a second start must not add a second \"AD\"";
    if (waitForInit) {
      settle();
      ASSERT_TRUE(Pellor::AdMgr::instance()->IsInit());
    }
  }
  // Frames until the network has nothing left to report and nothing waits for the main thread.
  void settle() {
    int quiet = 0;
    for (int round = 0; round < 300 && quiet < 3; ++round) {
      ASSERT_TRUE(net_->waitIdle(std::chrono::seconds(10)));
      const bool nothingQueued = engine::MainThreadQueue::instance().pendingCount() == 0;
      step();
      quiet = nothingQueued ? quiet + 1 : 0;
    }
    ASSERT_GE(quiet, 3) << "the ads never settled";
  }
  // Frames for this long, letting every report in before each one.
  void stepWithAds(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
      ASSERT_TRUE(net_->waitIdle(std::chrono::seconds(10)));
      step();
    }
  }

  static TipPanel& tip() { return *engine::find("tipPanel")->getComponent<TipPanel>(); }
  static engine::Button& button(const char* name) { return *engine::find(name)->getComponent<engine::Button>(); }
  static float bgX() { return tip().bg->transform().position().x; }
  int clicks() {
    const auto& played = static_cast<engine::SilentAudio&>(eng_.audio()).played();
    return static_cast<int>(std::count(played.begin(), played.end(), std::string("click")));
  }
  static bool onTarget(int i) { return data().currentStartPoses[i] == data().tangramPositions[i]; }

  void openDialogByTap() {
    tapObject("btnTip");
    stepSeconds(TipPanel::kSlideSeconds + 0.05);
    ASSERT_TRUE(tip().isShowed);
    ASSERT_FLOAT_EQ(bgX(), 0.0f);
  }
  void hintByTaps() {
    openDialogByTap();
    tapObject("btnYes");
    stepSeconds(TipPanel::kSlideSeconds + 0.05);
    ASSERT_FALSE(tip().isShowed);
  }

  std::shared_ptr<platform::AdNetwork> net_;
  engine::LogCapture log_;
};

TEST_F(HintsE2ETest, TheDialogOpensAndConfirmingPlacesPieceZeroOnItsTargetWhereItCanNoLongerBeDragged) {
  openGame(0, 0);
  const float closedX = bgX();
  const int clicksBefore = clicks();
  openDialogByTap();
  EXPECT_EQ(clicks(), clicksBefore + 1);
  EXPECT_TRUE(data().isLock);
  EXPECT_TRUE(data().isUILock);
  step(TipPanel::kRefreshFrames);
  const std::string label = tip().lb_notip->text();
  EXPECT_NE(label.find("3"), std::string::npos) << label;

  // The hint control again while the dialog is open: the dialog's backdrop lies over it and takes the
  // tap; reached anyway (as the back key's route could), it clicks and does nothing else.
  tapObject("btnTip");
  stepSeconds(TipPanel::kSlideSeconds + 0.05);
  EXPECT_EQ(clicks(), clicksBefore + 1) << "the hint control was pressed through the dialog's backdrop";
  tip().showTipPanel();
  stepSeconds(TipPanel::kSlideSeconds + 0.05);
  EXPECT_EQ(clicks(), clicksBefore + 2);
  EXPECT_TRUE(tip().isShowed);
  EXPECT_FLOAT_EQ(bgX(), 0.0f);

  // While the dialog is up a piece cannot be moved.
  dragPieceToCell(1, data().tangramPositions[1]);
  EXPECT_EQ(data().currentStartPoses[1], kTray);

  tapObject("btnYes");
  EXPECT_EQ(clicks(), clicksBefore + 3);
  EXPECT_TRUE(onTarget(0));
  EXPECT_EQ(data().tipUsed, 1);
  stepSeconds(TipPanel::kSlideSeconds + 0.05);
  EXPECT_FLOAT_EQ(bgX(), closedX);
  EXPECT_FALSE(data().isLock);
  EXPECT_FALSE(data().isUILock);

  // The hint costs nothing: the count, its stored key and the dialog's label are unchanged.
  EXPECT_EQ(data().tipRemain, 3);
  EXPECT_EQ(engine::Prefs::instance().getInt("tipRemain", 3), 3);
  step(TipPanel::kRefreshFrames);
  EXPECT_EQ(tip().lb_notip->text(), label);

  // Pressing the hinted piece and dragging it away moves nothing: nothing is left to pick it by.
  const engine::Vec3 at = piece(0)->transform().position();
  const engine::Vec2 grab = grabPoint(0);
  press(grab);
  move({grab.x + 120, grab.y - 200});
  release({grab.x + 120, grab.y - 200});
  EXPECT_EQ(piece(0)->transform().position(), at);
  EXPECT_TRUE(onTarget(0));

  // The rest of the board still plays.
  dragPieceToCell(1, data().tangramPositions[1]);
  EXPECT_TRUE(onTarget(1));
}

TEST_F(HintsE2ETest, ConfirmingTheDialogWithNoHintsHeldClosesItPlacesNothingAndAsksForNoVideo) {
  startAds(test_support::instantAds());
  openGame(0, 0);
  data().tipRemain = 0;
  dragPieceToCell(1, {0, 0});  // a misplaced piece, which a hint would send back to the tray
  ASSERT_EQ(data().currentStartPoses[1], (engine::Vec2{0, 0}));
  const float closedX = bgX();
  const auto before = net_->counters();
  openDialogByTap();
  const int clicksBefore = clicks();
  tapObject("btnYes");
  EXPECT_EQ(clicks(), clicksBefore + 1);
  EXPECT_FALSE(data().isUILock) << "the board is no longer held for the dialog";
  stepSeconds(TipPanel::kSlideSeconds + 0.05);
  settle();
  EXPECT_FALSE(tip().isShowed);
  EXPECT_FLOAT_EQ(bgX(), closedX);
  EXPECT_FALSE(data().isLock);
  EXPECT_FALSE(tip().loading->activeSelf());
  EXPECT_EQ(data().tipUsed, 0);
  EXPECT_EQ(data().tipRemain, 0);
  EXPECT_EQ(data().currentStartPoses[1], (engine::Vec2{0, 0})) << "nothing moved";
  for (int i : {0, 2, 3}) EXPECT_EQ(data().currentStartPoses[i], kTray) << "piece " << i;
  EXPECT_EQ(net_->counters().shows, before.shows) << "Yes never plays a video";
  EXPECT_EQ(net_->counters().loads, before.loads);
  // The board plays on.
  dragPieceToCell(0, {0, 2});
  EXPECT_EQ(data().currentStartPoses[0], (engine::Vec2{0, 2}));
}

TEST_F(HintsE2ETest, AHintClearsMisplacedPiecesDraggedThereAndPlacesTheLowestOneNotOnItsTarget) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, engine::Vec2>> drops;  // pieces dragged onto cells first, in order
    int placed;
  };
  const Case cases[] = {
      {"0 and 2 on their targets, 1 on the wrong cell", {{0, {0, 0}}, {2, {0, 2}}, {1, {2, 2}}}, 1},
      {"0 on a wrong cell covering 3's target, 1, 2 and 3 in the tray", {{0, {2, 2}}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openGame(0, 0);
    for (const auto& [i, cell] : c.drops) {
      dragPieceToCell(i, cell);
      ASSERT_EQ(data().currentStartPoses[i], cell) << "piece " << i << " was refused";
    }
    hintByTaps();
    EXPECT_TRUE(onTarget(c.placed));
    for (int i = 0; i < 4; ++i) {
      const bool wasRight = std::any_of(c.drops.begin(), c.drops.end(), [&](const auto& d) {
        return d.first == i && d.second == data().tangramPositions[i];
      });
      if (i == c.placed || wasRight)
        EXPECT_TRUE(onTarget(i)) << "piece " << i;
      else
        EXPECT_EQ(data().currentStartPoses[i], kTray) << "piece " << i;
    }
    EXPECT_EQ(data().tipUsed, 1);
  }
}

TEST_F(HintsE2ETest, TheFourthHintOfAFivePieceLevelSwitchesTheHintControlOffAndStillPlacesAPiece) {
  openGame(0, 1);
  ASSERT_EQ(livePieces(), 5);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_TRUE(button("btnTip").interactable());
    hintByTaps();
    EXPECT_TRUE(onTarget(k));
  }
  EXPECT_FALSE(button("btnTip").interactable());
  EXPECT_FALSE(onTarget(4));
  // The switched-off control does nothing: no click, no dialog.
  const int before = clicks();
  tapObject("btnTip");
  stepSeconds(TipPanel::kSlideSeconds + 0.05);
  EXPECT_EQ(clicks(), before);
  EXPECT_FALSE(tip().isShowed);
  EXPECT_FALSE(data().isLock);
  // The last piece is the player's.
  dragPieceToCell(4, data().tangramPositions[4]);
  EXPECT_TRUE(data().isWin);
}

TEST_F(HintsE2ETest, ARewardedVideoWatchedToTheEndPlacesAPieceWithNoHintsHeld) {
  startAds(test_support::instantAds());
  openGame(0, 0);
  data().tipRemain = 0;
  const auto rewardsBefore = net_->counters().rewards;

  // The dialog holds the board: the video control is ignored while it is up.
  openDialogByTap();
  tapObject("btnAdHint");
  EXPECT_FALSE(tip().loading->activeSelf());
  tapObject("btnNo");
  stepSeconds(TipPanel::kSlideSeconds + 0.05);
  ASSERT_FALSE(data().isUILock);

  // Reports held back until the waiting state has been seen: otherwise they may be raised in the very
  // frame of the tap.
  net_->holdReports(true);
  tapObject("btnAdHint");
  EXPECT_TRUE(tip().loading->activeSelf());
  EXPECT_TRUE(data().isUILock);
  net_->holdReports(false);
  settle();
  EXPECT_EQ(net_->counters().rewards, rewardsBefore + 1);
  EXPECT_TRUE(onTarget(0));
  EXPECT_EQ(data().tipUsed, 1);
  EXPECT_FALSE(tip().loading->activeSelf());
  EXPECT_FALSE(data().isUILock);
  EXPECT_EQ(data().tipRemain, 0);
  // A second video places the next piece.
  tapObject("btnAdHint");
  settle();
  EXPECT_TRUE(onTarget(1));
  EXPECT_EQ(net_->counters().rewards, rewardsBefore + 2);
}

TEST_F(HintsE2ETest, ARewardedVideoThatFailsToLoadUnlocksTheBoardAndPlacesNothing) {
  // Live ad units with no ids: every load fails with a report.
  std::ofstream(dir_ / "res" / "AdMobSettings.json") << R"({"mReal": true, "mTestDeviceIDs": []})";
  startAds(test_support::instantAds());
  openGame(0, 0);
  const auto failuresBefore = net_->counters().noFills;
  net_->holdReports(true);
  tapObject("btnAdHint");
  EXPECT_TRUE(data().isUILock);
  EXPECT_TRUE(tip().loading->activeSelf());
  net_->holdReports(false);
  settle();
  EXPECT_GT(net_->counters().noFills, failuresBefore);
  EXPECT_FALSE(tip().loading->activeSelf());
  EXPECT_FALSE(data().isUILock);
  EXPECT_EQ(data().tipUsed, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(data().currentStartPoses[i], kTray);
  // The board plays again.
  dragPieceToCell(2, data().tangramPositions[2]);
  EXPECT_TRUE(onTarget(2));
}

TEST_F(HintsE2ETest, ARequestDroppedBeforeTheNetworkInitializedTimesOutAfterEightSeconds) {
  const platform::AdSimulation sim = test_support::instantAds();
  net_ = platform::AdNetwork::installForTest(sim);
  net_->holdReports(true);  // the network never gets to report its initialization
  ASSERT_TRUE(Quorvel_tangram::app::startAdsForDirectGame());
  openGame(0, 0);
  ASSERT_FALSE(Pellor::AdMgr::instance()->IsInit());

  tapObject("btnAdHint");
  EXPECT_TRUE(tip().isWaitingForAd());
  stepSeconds(TipPanel::kAdRequestTimeoutSeconds - 0.1);
  EXPECT_TRUE(tip().loading->activeSelf());
  EXPECT_TRUE(data().isUILock);
  dragPieceToCell(0, data().tangramPositions[0]);
  EXPECT_EQ(data().currentStartPoses[0], kTray) << "the pieces must stay locked while the request waits";
  EXPECT_EQ(log_.count("TipPanel: no answer"), 0);

  stepSeconds(0.2);
  EXPECT_FALSE(tip().loading->activeSelf());
  EXPECT_FALSE(data().isUILock);
  EXPECT_FALSE(tip().isWaitingForAd());
  EXPECT_EQ(log_.count("TipPanel: no answer to the rewarded advertisement request in 8 s (the ad network is not "
                       "initialized)"),
            1);
  EXPECT_EQ(data().tipUsed, 0);
  dragPieceToCell(0, data().tangramPositions[0]);
  EXPECT_TRUE(onTarget(0));

  // Once initialized, the next request is served: the video places the lowest piece not on its target.
  net_->holdReports(false);
  settle();
  ASSERT_TRUE(Pellor::AdMgr::instance()->IsInit());
  tapObject("btnAdHint");
  settle();
  EXPECT_TRUE(onTarget(1));
  EXPECT_EQ(log_.count("TipPanel: no answer"), 1);
}

TEST_F(HintsE2ETest, AVideoLongerThanTheTimeOutKeepsTheBoardLockedUntilItIsClosed) {
  platform::AdSimulation sim = test_support::instantAds();
  sim.autoClose = false;  // the viewer keeps the video up until the close control
  startAds(sim);
  openGame(0, 0);
  tapObject("btnAdHint");
  stepWithAds(TipPanel::kAdRequestTimeoutSeconds + 2);
  ASSERT_TRUE(net_->screen().fullScreen) << "the video should be on screen";
  EXPECT_TRUE(tip().loading->activeSelf());
  EXPECT_TRUE(data().isUILock);
  EXPECT_EQ(log_.count("TipPanel: no answer"), 0);

  ASSERT_TRUE(net_->closeFullScreen());
  settle();
  EXPECT_FALSE(tip().loading->activeSelf());
  EXPECT_FALSE(data().isUILock);
  EXPECT_TRUE(onTarget(0));
}

}  // namespace
}  // namespace game_test
