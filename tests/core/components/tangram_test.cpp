// The board controller in the game scene: tray layout, piece set-up, materials, clear and win check.
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/ad_mgr.h"
#include "ads/ad_mgr_imp.h"
#include "core/rules/board_rules.h"
#include "engine/audio.h"
#include "engine/collider.h"
#include "engine/material.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "engine/widgets.h"
#include "scenes/layout.h"
#include "screens/win_panel.h"
#include "services/const.h"
#include "services/music_script.h"
#include "tests/support/game_fixture.h"

namespace game_test {
namespace {

// Adds sound counting to the shared game fixture. The tests write level files, open a level, then
// drive the board controller directly and step frames to see the result.
class TangramTest : public GameTest {
 protected:
  // Counts over the whole play log, so the result is a running total rather than the plays since
  // the last call. The cast is unchecked and is valid only while the engine's audio object is a
  // SilentAudio.
  int played(const char* clip) {
    const auto& all = static_cast<engine::SilentAudio&>(eng_.audio()).played();
    return static_cast<int>(std::count(all.begin(), all.end(), std::string(clip)));
  }
};

// Counts the requests that reach the ad implementation, with the frame each came in.
class RecordingAds : public engine::Cloneable<RecordingAds, Pellor::AdMgrImp> {
 public:
  // Frame numbers in the order of the requests. The length tells how many came and the values tell
  // when, so one vector comparison checks both.
  std::vector<long> interstitials;
  void Clear() override {}
  void ShowBanner() override {}
  void HideBanner() override {}
  void ShowInterstitial() override { interstitials.push_back(engine::Time::frameCount()); }
  void ShowRewardVideo() override {}
};

// The ad manager of the scene, initialized, with its requests recorded.
RecordingAds* recordAdRequests() {
  // Needs a scene that already has its ad manager, so the tests call this after openGame. The
  // recorder sits on a child of the manager's object and is put in as its implementation; init is
  // set by hand, with no real initialization run.
  Pellor::AdMgr* mgr = Pellor::AdMgr::instance();
  auto* ads = engine::Object::create("AD", &mgr->object())->addComponent<RecordingAds>();
  mgr->mImp = ads;
  mgr->init = true;
  return ads;
}

// n one-cell pieces in a row of an n x 1 grid.
std::string unitPieces(int n) {
  // Piece i covers column i, so its target is cell (i, 0). A test can therefore solve such a level
  // by writing {i, 0} into currentStartPoses.
  std::vector<PieceSpec> pieces;
  for (int i = 0; i < n; ++i) pieces.push_back(box(1, 1, {static_cast<float>(i), 0}));
  return levelLine(n, 1, pieces);
}

// n pieces of one column each on an n x n grid: square cells, pieces that fit the tray.
std::string columnPieces(int n) {
  // For n = 4 this gives four 1 x 4 pieces side by side, with piece i targeted at (i, 0). The
  // tests that drag pieces use this shape.
  std::vector<PieceSpec> pieces;
  for (int i = 0; i < n; ++i) pieces.push_back(box(1, static_cast<float>(n), {static_cast<float>(i), 0}));
  return levelLine(n, n, pieces);
}

// The layout expected for a piece count: how many rows the tray has and how many slots share its
// width. The slots are counted for a full row, so 8 pieces still mean 7 slots per row although the
// second row holds one piece.
struct TrayCase {
  int pieces;
  int rows;
  int perRow;
};

TEST_F(TangramTest, TrayRowsSlotsAndCentresFollowThePieceCount) {
  // The counts sit on the edges of the rule: 7 pieces fill one row, 8 open a second, and 15 need a
  // third (7 + 7 + 1). A single piece gets one slot as wide as the tray allows.
  for (TrayCase c : {TrayCase{1, 1, 1}, TrayCase{7, 1, 7}, TrayCase{8, 2, 7}, TrayCase{15, 3, 7}}) {
    SCOPED_TRACE("pieces " + std::to_string(c.pieces));
    writeLevels(0, {unitPieces(c.pieces)});
    openGame(0, 0);
    ASSERT_EQ(livePieces(), c.pieces);
    // Corner 0 is the lower left one, from which the slot positions below are measured. Corner 3
    // gives the width and corner 2 the height.
    const auto t = engine::find("pContainer")->getComponent<engine::RectTransform>()->worldCorners();
    const float trayW = t[3].x - t[0].x, trayH = t[2].y - t[0].y;
    EXPECT_NEAR(trayW, Quorvel_tangram::layout::kTrayWidth, 1e-4);
    // Gaps of 0.2 lie between the slots and at both ends, one more than there are slots. Seven
    // slots leave trayW - 1.6 to share, 8 gaps being taken off first.
    const float slotW = (trayW - (c.perRow + 1) * 0.2f) / c.perRow;
    // The tray scale is a third of a slot's width. It is a static of GameData, so it follows the
    // level built last and must be read after openGame.
    EXPECT_NEAR(GameData::shrink, slotW / 3, 1e-6);
    for (int i = 0; i < c.pieces; ++i) {
      engine::Object* p = piece(i);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->parent(), engine::find("crispContainer"));
      EXPECT_EQ(p->transform().localScale(), (engine::Vec3{GameData::shrink, GameData::shrink, 1}));
      // The slot centres the drawn mesh, not the object's origin, so the bounds are compared here
      // instead of the transform's position.
      const engine::Bounds b = p->getComponent<engine::MeshRenderer>()->worldBounds();
      // Slots fill from left to right, then row by row: with 8 pieces, piece 7 lands in column 0
      // of row 1.
      const int col = i % c.perRow, row = i / c.perRow;
      EXPECT_NEAR(b.center.x, t[0].x + 0.2f + slotW / 2 + col * (slotW + 0.2f), 1e-4) << i;
      // Row 0 is the top one. Two rows split the tray's height in thirds, so row 0 is centred at
      // 2/3 and row 1 at 1/3; a single row sits at half the height.
      EXPECT_NEAR(b.center.y, t[0].y + (c.rows - row) * trayH / (c.rows + 1), 1e-4) << i;
      EXPECT_EQ(p->transform().position().z, 0.0f);
      EXPECT_EQ(touch(i).myId, i);
      EXPECT_EQ(touch(i).oriPos, p->transform().position().xy());
      // {-1, -1} marks a piece that lies in the tray and has no cell on the grid yet.
      EXPECT_EQ(data().currentStartPoses[i], (engine::Vec2{-1, -1}));
      EXPECT_EQ(data().polyBounds[i], (engine::Vec2{1, 1}));
    }
    if (c.pieces == 1) {
      // One slot has just the two outer gaps, 2 x 0.2 = 0.4.
      EXPECT_NEAR(slotW, trayW - 0.4f, 1e-5);
    }
  }
}

TEST_F(TangramTest, PiecesGetTheLevelPictureWithTheDoubleSidedShaderInWhite) {
  // The pictures are generated content; a checkout without them cannot show that pieces get theirs.
  auto& resources = engine::Resources::instance();
  ASSERT_TRUE(resources.resolve("Tangram/Materials/tex0_1", engine::Resources::imageExtensions()))
      << "the generated picture of level 0 1 is missing: build the default target first";
  // The two levels differ in piece count, so finding 3 pieces proves that level 1 was built, the
  // one tex0_1 belongs to.
  writeLevels(0, {unitPieces(2), unitPieces(3)});
  openGame(0, 1);
  ASSERT_EQ(livePieces(), 3);
  const engine::TexturePtr picture = resources.loadTexture("Tangram/Materials/tex0_1");
  ASSERT_TRUE(picture);
  for (int i = 0; i < 3; ++i) {
    auto* r = piece(i)->getComponent<engine::MeshRenderer>();
    ASSERT_TRUE(r->sharedMaterial());
    EXPECT_EQ(r->sharedMaterial()->shader(), "Ciconia Studio/Double Sided/Emissive/Diffuse");
    EXPECT_EQ(r->sharedMaterial()->getColor("_Color"), engine::Color::white());
    EXPECT_TRUE(r->sharedMaterial()->hasColor("_Color"));
    // Compares pointers: the piece must share the texture the resource cache hands out, not hold a
    // second decoded copy.
    EXPECT_EQ(r->sharedMaterial()->mainTexture().get(), picture.get())
        << "piece " << i << " lacks the picture of level 0 1";
  }
}

TEST_F(TangramTest, TheNextLevelsPictureIsDecodedAheadAndOnlyTheCurrentOneIsKept) {
  auto& resources = engine::Resources::instance();
  if (!resources.resolve("Tangram/Materials/tex0_1", engine::Resources::imageExtensions()))
    GTEST_SKIP() << "generated pictures not built";
  // The resource store is a singleton, so a picture loaded earlier could make isReady true without
  // any preload by this level.
  resources.clearCache();
  writeLevels(0, {unitPieces(2), unitPieces(3), unitPieces(2)});
  openGame(0, 0);
  // Decoding ahead may still be running when openGame returns; without this wait the isReady
  // checks would depend on timing.
  resources.waitForPreloads();
  EXPECT_TRUE(resources.isReady("Tangram/Materials/tex0_0"));
  EXPECT_TRUE(resources.isReady("Tangram/Materials/tex0_1"));  // started by the build of level 0
  // clear with restart builds whatever level cLevel names at that time, so changing it first turns
  // a restart into a move to the next level.
  data().cLevel = 1;
  board().clear(true, false);
  stepSeconds(0.5);
  ASSERT_EQ(livePieces(), 3);
  resources.waitForPreloads();
  EXPECT_FALSE(resources.isReady("Tangram/Materials/tex0_0"));  // the old level's picture is let go
  EXPECT_TRUE(resources.isReady("Tangram/Materials/tex0_2"));
  EXPECT_EQ(piece(0)->getComponent<engine::MeshRenderer>()->sharedMaterial()->mainTexture(),
            resources.loadTexture("Tangram/Materials/tex0_1"));
}

TEST_F(TangramTest, TheCellBoxAlwaysHoldsTheOriginAndTheTrayBoxIsASquareSwitchedOff) {
  // An outline lying entirely right of its origin still gets minX = 0.
  writeLevels(0, {levelLine(4, 2, {{{{1, 0}, {3, 0}, {3, 1}, {1, 1}}, {0, 0}}, box(4, 1, {0, 1})})});
  openGame(0, 0);
  // The outline spans x from 1 to 3, two cells, but the box is stretched to the origin: its
  // corners are (0, 0) and (3, 1), which makes polyBounds 3 wide instead of 2.
  EXPECT_EQ(touch(0).myGrids, (std::vector<engine::Vec2>{{0, 0}, {3, 1}}));
  EXPECT_EQ(data().polyBounds[0], (engine::Vec2{3, 1}));
  EXPECT_EQ(touch(0).desGrid, (engine::Vec2{0, 0}));
  EXPECT_EQ(touch(1).desGrid, (engine::Vec2{0, 1}));
  // Piece 1 is 4 x 1, so equal sides here show that the box does not simply copy the outline's
  // proportions.
  auto* trayBox = piece(1)->getComponent<engine::BoxCollider>();
  ASSERT_NE(trayBox, nullptr);
  EXPECT_FALSE(trayBox->enabled());
  EXPECT_EQ(trayBox->size().x, trayBox->size().y);
  EXPECT_EQ(trayBox->size().z, 1.0f);
  ASSERT_NE(piece(1)->findChild("Colliders"), nullptr);
}

TEST_F(TangramTest, CheckWinNeedsEveryPieceOnItsTargetThenLocksThePiecesAndWinsOnce) {
  ASSERT_TRUE(engine::Resources::instance().resolve("sound/win", engine::Resources::soundExtensions()))
      << "the generated sound \"sound/win\" is missing: build the default target first";
  addSoundObject();
  writeLevels(0, {levelLine(2, 1, {box(1, 1, {0, 0}), box(1, 1, {1, 0})}), unitPieces(2)});
  openGame(0, 0);
  step(2);  // the leaderboard's sign-in completes a frame after it was asked for
  ASSERT_TRUE(Quorvel_tangram::GameManager::getInstance()->isAuthored);
  auto& leaderboard = platform::LeaderboardService::instance();
  const std::string& boardId = Quorvel_tangram::Const::LEADER_BOARD_ID;
  ASSERT_EQ(leaderboard.bestScore(boardId), 0) << "the sign-in reports the solved count, none yet";
  // A static counter that may hold a value from elsewhere; zeroed so that the 30 checked below can
  // only come from this win.
  Quorvel_tangram::musicScript::nTick = 0;
  ASSERT_EQ(livePieces(), 2);
  // gameWin plays "win" once per call: the count of its plays is the count of wins announced.
  data().currentStartPoses[0] = {0, 0};
  // Writing the pose stands in for a drag. Piece 0 is on its target but piece 1 is still at {-1,
  // -1}, so the check fails and must leave the pieces movable.
  EXPECT_FALSE(board().checkWin());
  EXPECT_TRUE(piece(0)->findChild("Colliders")->activeSelf());
  EXPECT_FALSE(data().isWin);
  EXPECT_EQ(played("win"), 0);
  data().currentStartPoses[1] = {1, 0};
  EXPECT_TRUE(board().checkWin());
  EXPECT_EQ(played("win"), 1) << "gameWin must run exactly once";
  EXPECT_FALSE(piece(0)->findChild("Colliders")->activeSelf());
  EXPECT_FALSE(piece(1)->findChild("Colliders")->activeSelf());
  EXPECT_TRUE(data().isWin);
  EXPECT_TRUE(engine::find("panelWin") != nullptr);
  EXPECT_EQ(data().levelPass[0], 1);
  EXPECT_EQ(data().bestScore, 1);
  // The win's other side effects: the interstitial cool-down is armed, and the new solved count goes to
  // the leaderboard.
  EXPECT_EQ(Quorvel_tangram::musicScript::nTick, 30);
  step(2);
  EXPECT_EQ(leaderboard.bestScore(boardId), 1);
  // Counted again after the two extra frames, to show that the win is not announced a second time
  // by a later update.
  EXPECT_EQ(played("win"), 1);
}

TEST_F(TangramTest, ClearWithoutRestartShrinksOnUnscaledTimeResetsAndBuildsNothingAndAsksForNoAd) {
  writeLevels(0, {unitPieces(3)});
  openGame(0, 0);
  RecordingAds* ads = recordAdRequests();
  // A placed piece and a set interface lock give the reset something to undo; on a freshly opened
  // board the checks below could pass without it.
  data().currentStartPoses[1] = {1, 0};
  data().isUILock = true;
  engine::Time::setTimeScale(0);  // a paused game: the shrink still runs
  board().clear(false, true);
  EXPECT_TRUE(data().isLock);
  // Part of the way through the shrink: the pieces still exist, are already smaller than their
  // tray scale, and the lock is held until they are gone.
  stepSeconds(0.2);
  EXPECT_EQ(livePieces(), 3);
  EXPECT_LT(piece(0)->transform().localScale().x, GameData::shrink);
  EXPECT_TRUE(data().isLock);
  stepSeconds(0.3);
  // The time scale is global to the engine, so it is put back before the remaining frames run.
  engine::Time::setTimeScale(1);
  EXPECT_EQ(livePieces(), 0);
  EXPECT_FALSE(data().isLock);
  EXPECT_FALSE(data().isUILock);
  EXPECT_FALSE(data().isWin);
  EXPECT_TRUE(data().currentStartPoses.empty());
  EXPECT_TRUE(data().polyBounds.empty());
  EXPECT_NEAR(engine::find("placeRect")->transform().position().y, -1000, 1e-2);
  EXPECT_FALSE(engine::find("placeRect")->getComponent<engine::SpriteRenderer>()->enabled());
  // An interstitial is asked for a frame after a rebuild, so a few frames must pass before an
  // empty record means anything.
  step(5);
  EXPECT_EQ(livePieces(), 0);
  EXPECT_TRUE(ads->interstitials.empty()) << "the interstitial flag has no effect without a rebuild";
}

TEST_F(TangramTest, AShrinkingPieceCannotBePickedSoAClearedBoardIsNeverWon) {
  writeLevels(0, {columnPieces(2)});
  openGame(0, 0);
  dragPieceToCell(0, {0, 0});
  ASSERT_EQ(data().currentStartPoses[0], (engine::Vec2{0, 0}));
  board().clear(false, false);  // as the way back to level selection clears it
  step(2);
  ASSERT_EQ(livePieces(), 2) << "still shrinking";
  // A piece has two sets of colliders, the Colliders child and the box used in the tray. Both must
  // be off, or the piece could still be picked through the other.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(piece(i)->findChild("Colliders")->activeSelf()) << i;
    EXPECT_FALSE(piece(i)->getComponent<engine::BoxCollider>()->enabled()) << i;
  }
  // Piece 0 is already on its target, so this drop would complete the level if the shrinking piece
  // could still be picked.
  dragPieceToCell(1, {1, 0});  // the last piece dropped on its target while the board goes away
  EXPECT_FALSE(data().isWin);
  stepSeconds(0.5);
  EXPECT_EQ(livePieces(), 0);
  EXPECT_FALSE(data().isWin);
  EXPECT_FALSE(engine::find("panelWin")) << "no level-complete panel for a board that is gone";
}

TEST_F(TangramTest, ClearWithRestartBuildsTheSameLevelAgainInTheTray) {
  writeLevels(0, {columnPieces(4)});
  openGame(0, 0);
  dragPieceToCell(1, {1, 0});
  ASSERT_EQ(data().currentStartPoses[1], (engine::Vec2{1, 0}));
  // A piece on the board has full scale, so finding it at the tray scale after the restart shows
  // that it really went back.
  ASSERT_EQ(piece(1)->transform().localScale().x, 1.0f);
  board().clear(true, false);
  stepSeconds(0.45);
  step();
  EXPECT_EQ(livePieces(), 4);
  EXPECT_EQ(data().currentStartPoses, (std::vector<engine::Vec2>(4, {-1, -1})));
  EXPECT_EQ(piece(1)->transform().localScale().x, GameData::shrink);
  EXPECT_FALSE(data().isLock);
}

TEST_F(TangramTest, ClearOfAnEmptyBoardCompletesAtOnce) {
  writeLevels(0, {unitPieces(2)});
  openGame(0, 0);
  board().onlyClear();
  step();
  ASSERT_EQ(livePieces(), 0);
  // No piece is left to shrink, so the lock has to be released within the call itself. No frame is
  // stepped before the check, which would hide a late release.
  board().clear(false, false);
  EXPECT_FALSE(data().isLock);  // not left set for ever
  board().clear(true, false);
  EXPECT_FALSE(data().isLock);
  step();
  EXPECT_EQ(livePieces(), 2);
}

TEST_F(TangramTest, ALevelThatFailsToLoadBuildsNothingAndLeavesTheBoardUnlocked) {
  writeLevels(0, {unitPieces(2), "{\"b\": not json"});
  openGame(0, 1);
  EXPECT_EQ(livePieces(), 0);
  EXPECT_FALSE(data().isLock);
  EXPECT_TRUE(data().currentStartPoses.empty());
  // and from a built level, a clear with restart onto a broken level leaves it empty too
  data().cLevel = 0;
  // The failed level left the board empty, so this clear has nothing to shrink and one step is
  // enough. The next clear starts from two pieces and needs the half second.
  board().clear(true, false);
  step();
  ASSERT_EQ(livePieces(), 2);
  data().cLevel = 1;
  board().clear(true, false);
  stepSeconds(0.5);
  EXPECT_EQ(livePieces(), 0);
  EXPECT_FALSE(data().isLock);
}

TEST_F(TangramTest, PicturesOfLevelsThatFailToBuildAreLetGoAsTheGoodOnesAre) {
  auto& resources = engine::Resources::instance();
  if (!resources.resolve("Tangram/Materials/tex0_5", engine::Resources::imageExtensions()))
    GTEST_SKIP() << "generated pictures not built";
  resources.clearCache();
  const std::string broken = "{\"b\": not json";
  // Levels 1 to 4 are broken between two good ones, so four failed builds follow each other and
  // any picture they failed to release would add up.
  writeLevels(0, {unitPieces(2), broken, broken, broken, broken, unitPieces(3)});
  openGame(0, 0);
  // Each level opened as the menu or autoplay opens one: its picture decoded ahead, then the build.
  for (int level = 1; level <= 5; ++level) {
    Tangram::preloadPicture(0, level);
    data().cLevel = level;
    board().clear(true, false);
    stepSeconds(0.5);
    resources.waitForPreloads();
    // The picture on the board (level 0's until level 5 builds) and the next level's, decoded ahead.
    EXPECT_LE(resources.heldPictureCount(), 2u) << "after opening level " << level;
    if (level < 5) {
      // Level 0's picture may stay while nothing has replaced it, but the picture preloaded for
      // the broken level itself must go.
      EXPECT_FALSE(resources.isReady(Tangram::materialPath(0, level))) << "level " << level;
    }
  }
  ASSERT_EQ(livePieces(), 3);
  EXPECT_TRUE(resources.isReady(Tangram::materialPath(0, 5)));
  // Level 5 is the first to build after level 0, so its picture finally takes the place of level
  // 0's.
  EXPECT_FALSE(resources.isReady(Tangram::materialPath(0, 0)));
}

TEST_F(TangramTest, OnlyAClearWithRestartAndTheInterstitialFlagAsksForAnInterstitialAFrameAfterTheRebuild) {
  struct Case {
    bool restart, interstitial, asks;
  };
  for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
    SCOPED_TRACE(std::string("restart ") + (c.restart ? "on" : "off") + ", interstitial " +
                 (c.interstitial ? "on" : "off"));
    writeLevels(0, {unitPieces(3)});
    openGame(0, 0);
    RecordingAds* ads = recordAdRequests();
    Pellor::AdMgr* mgr = Pellor::AdMgr::instance();
    board().clear(c.restart, c.interstitial);
    // Caps the wait at 60 frames, so a lock that is never released fails the test instead of
    // hanging it.
    int frames = 0;
    while (data().isLock && frames++ < 60) step();
    ASSERT_FALSE(data().isLock) << "the clear never finished";
    EXPECT_EQ(livePieces(), c.restart ? 3 : 0);
    EXPECT_TRUE(ads->interstitials.empty()) << "not in the frame of the rebuild";
    // The loop stops in the frame that releases the lock, so this is the frame of the rebuild, or
    // of the clear's end without a restart. If it is 40, the record must be exactly {41}: a
    // request in frame 42 or a second one fails too.
    const long rebuilt = engine::Time::frameCount();
    step(3);
    EXPECT_EQ(ads->interstitials, c.asks ? std::vector<long>{rebuilt + 1} : std::vector<long>{});
    // The manager was altered by hand, so it is removed before the next case opens the game and
    // installs a new recorder.
    engine::destroy(&mgr->object());
    step();
  }
}

}  // namespace
}  // namespace game_test
