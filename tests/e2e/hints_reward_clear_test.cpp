// A rewarded video's reward that comes after the player left its board (Retry, or back to the levels, in
// the moment between the ad closing and the reward): it wins nothing and is placed on the next board.
// ctest-labels: threaded
#include <cmath>
#include <string>
#include <vector>

#include "core/components/tangram.h"
#include "engine/camera.h"
#include "screens/tip_panel.h"
#include "tests/e2e/menus_session.h"

namespace menus_e2e {
namespace {

using Quorvel_tangram::app::currentPieces;

const engine::Vec2 kTray{-1, -1};

Quorvel_tangram::Tangram& board() { return *engine::find("Tangram")->getComponent<Quorvel_tangram::Tangram>(); }
Quorvel_tangram::TipPanel& tip() { return *engine::find("tipPanel")->getComponent<Quorvel_tangram::TipPanel>(); }
bool onTarget(int i) { return Session::data().currentStartPoses[i] == Session::data().tangramPositions[i]; }
bool panelUp() {
  engine::Object* panel = engine::find("panelWin");
  return panel && panel->activeInHierarchy();
}

// A finger drags piece i until its origin lies on its target grid point.
void dropOnTarget(Session& s, int i) {
  const std::vector<Quorvel_tangram::app::PieceView> pieces = currentPieces();
  ASSERT_LT(i, static_cast<int>(pieces.size()));
  const auto& p = pieces[static_cast<std::size_t>(i)];
  ASSERT_TRUE(p.grab.has_value()) << "piece " << i;
  const engine::Vec2 world = Quorvel_tangram::app::gridPointWorld(p.target);
  const engine::Vec3 to = engine::CameraMapping::current().worldToScreen({world.x, world.y, p.originWorld.z});
  const engine::Vec2 from = *p.grab;
  s.drag(from, {std::round(from.x + to.x - p.originScreen.x), std::round(from.y + to.y - p.originScreen.y)}, 10);
  ASSERT_TRUE(onTarget(i)) << "piece " << i << " was refused";
}

// Level 1 of Easy through the menus, three of its four pieces on their targets, the video watched to its
// end; returns with the ad gone from the screen and its reports held back by the network past their time.
void watchTheVideoAndHoldItsReward(Session& s) {
  s.seconds(1.2);  // the menu fades in from black
  s.openLevel();
  ASSERT_EQ(s.data().currentScene, 2);
  ASSERT_EQ(s.data().tangramPositions.size(), 4u) << "level 1 of Easy is a board of four pieces";
  for (int i = 0; i < 3; ++i) dropOnTarget(s, i);
  const auto rewardsBefore = s.net().counters().delivered["reward"];
  s.tap("btnAdHint");
  s.frame(2);
  ASSERT_TRUE(s.net().screen().fullScreen.has_value()) << "the preloaded video goes up at once";
  // Its 5 s: the ad leaves the screen; its closed and reward reports follow after the latency.
  s.seconds(5.3);
  ASSERT_FALSE(s.net().screen().fullScreen.has_value());
  ASSERT_EQ(s.net().counters().delivered["reward"], rewardsBefore) << "the reward follows the ad's going";
  ASSERT_TRUE(s.data().isUILock) << "the pieces wait for the ad's reports";
  ASSERT_FALSE(s.data().isLock) << "Retry and the way back answer now";
  s.net().holdReports(true);
  s.seconds(0.3);  // the reward is due now; held, it waits for the release
}

// Releases the network's reports and steps until the reward was raised in the game; fails when it never comes.
void releaseTheReward(Session& s) {
  const auto before = s.net().counters().delivered["reward"];
  s.net().holdReports(false);
  for (int i = 0; i < 10 && s.net().counters().delivered["reward"] == before; ++i) s.frame();
  ASSERT_EQ(s.net().counters().delivered["reward"], before + 1);
  // Released, the reports ran on the network's thread beside the frames; the next frame waits for them to end and
  // runs the raises they queued for the main thread.
  s.frame();
  ASSERT_FALSE(s.data().isUILock) << "the reward's raise never reached the game";
}

void expectNothingStored() {
  EXPECT_EQ(engine::Prefs::instance().getInt(GameData::levelPassedKey(0), -1), -1) << "no level opened by it";
  EXPECT_EQ(engine::Prefs::instance().getInt(GameData::levelStateKey(0, 0), -1), -1) << "level 1 not solved";
}

TEST(HintRewardAfterItsBoard, RetryInTheMomentBeforeTheRewardWinsNothingAndTheRewardGoesOntoTheRebuiltBoard) {
  const ScratchDir dir("reward-retry");
  Session s(dir.path / "data", platform::AdSimulation{}, true);
  ASSERT_NO_FATAL_FAILURE(watchTheVideoAndHoldItsReward(s));

  s.tap("btnRetry");
  ASSERT_TRUE(board().clearing()) << "Retry starts the board's clear";
  ASSERT_NO_FATAL_FAILURE(releaseTheReward(s));
  ASSERT_TRUE(board().clearing()) << "the reward must land while the clear runs";
  EXPECT_FALSE(s.data().isWin) << "a board being cleared is never won";
  EXPECT_FALSE(panelUp());
  EXPECT_EQ(tip().rewardsHeld(), 1);
  expectNothingStored();

  // The clear ends and builds level 1 again; the held reward places its piece there, a frame later.
  s.seconds(Quorvel_tangram::Tangram::kClearSeconds + 0.1);
  ASSERT_FALSE(board().clearing());
  EXPECT_EQ(s.data().cLevel, 0);
  EXPECT_EQ(currentPieces().size(), 4u);
  EXPECT_TRUE(onTarget(0)) << "the reward the player watched for";
  for (int i = 1; i < 4; ++i) EXPECT_EQ(s.data().currentStartPoses[i], kTray) << "piece " << i;
  EXPECT_EQ(tip().rewardsHeld(), 0);
  EXPECT_FALSE(s.data().isWin);
  EXPECT_FALSE(panelUp());
  EXPECT_FALSE(s.data().isLock);
  expectNothingStored();
  EXPECT_EQ(s.log.count("held for the next board"), 1);
}

TEST(HintRewardAfterItsBoard, BackToTheLevelsBeforeTheRewardWinsNothingAndTheNextLevelOpenedGetsTheReward) {
  const ScratchDir dir("reward-levels");
  Session s(dir.path / "data", platform::AdSimulation{}, true);
  ASSERT_NO_FATAL_FAILURE(watchTheVideoAndHoldItsReward(s));

  s.tap("btnMenu");
  ASSERT_TRUE(board().clearing()) << "the way back clears the board";
  ASSERT_NO_FATAL_FAILURE(releaseTheReward(s));
  EXPECT_FALSE(s.data().isWin) << "a board being cleared is never won";
  EXPECT_FALSE(panelUp());
  EXPECT_EQ(tip().rewardsHeld(), 1);
  s.seconds(1.6);  // the slide back to the grid
  ASSERT_EQ(s.data().currentScene, 1);
  EXPECT_TRUE(currentPieces().empty()) << "no board is left behind the grid";
  EXPECT_EQ(tip().rewardsHeld(), 1) << "the grid is no board to place it on";
  expectNothingStored();

  s.tap("level1");
  s.seconds(1.1);
  ASSERT_EQ(s.data().currentScene, 2);
  s.frame();
  EXPECT_EQ(currentPieces().size(), 4u);
  EXPECT_TRUE(onTarget(0)) << "the held reward goes onto the next board opened";
  for (int i = 1; i < 4; ++i) EXPECT_EQ(s.data().currentStartPoses[i], kTray) << "piece " << i;
  EXPECT_EQ(tip().rewardsHeld(), 0);
  EXPECT_FALSE(s.data().isWin);
  expectNothingStored();
}

}  // namespace
}  // namespace menus_e2e
