// The game's form of the overlap test: the rules' lines reach the engine log, the level comes from GameData.
#include "core/overlap_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/game_data.h"
#include "engine/log.h"

namespace Quorvel_tangram {
namespace {

using Outline = std::vector<Vec2>;

Outline square(float side) { return {{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}}; }
Outline rect(float w, float h) { return {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}}; }

const Vec2 kTray(-1.0f, -1.0f);
// The lines are asserted through captures; keep them off the test's stderr.
const bool kQuiet = (engine::setLogToStderr(false), true);

TEST(OverlapCheck, WritesTheRulesLinesToTheEngineLog) {
  {
    engine::LogCapture log;
    EXPECT_TRUE(checkIntersection({rect(3, 1), rect(1, 3)}, {kTray, {1, 0}}, 0, {0, 1}));
    EXPECT_TRUE(log.has("intersected"));
  }
  {
    engine::LogCapture log;
    EXPECT_TRUE(checkIntersection({square(1)}, {kTray}, 3, {0, 0}));
    EXPECT_EQ(log.count("is not a piece of this level"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
  }
  {
    engine::LogCapture log;
    EXPECT_FALSE(checkIntersection({square(1), square(1)}, {{0, 0}, kTray}, 1, {1, 0}));
    EXPECT_TRUE(log.lines().empty());
  }
}

TEST(OverlapCheck, ReadsTheCurrentLevelOfGameData) {
  GameData::resetForTests();
  GameData* g = GameData::getInstance();
  g->tangramPoints = {square(2), square(2)};
  g->currentStartPoses = {{0, 0}, kTray};
  engine::LogCapture log;
  EXPECT_TRUE(checkIntersection(*g, 1, {1, 1}));
  EXPECT_FALSE(checkIntersection(*g, 1, {2, 0}));
  g->currentStartPoses[0] = kTray;
  EXPECT_FALSE(checkIntersection(*g, 1, {1, 1}));
  GameData::resetForTests();
}

}  // namespace
}  // namespace Quorvel_tangram
