// The generator: its schedule, the tray limit on piece size, determinism, and sound output.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "scenes/layout.h"
#include "tools/levels/checker.h"
#include "tools/levels/generator.h"

namespace Quorvel_tangram::levels {
namespace {

// Builds the structure the checker takes straight from the generated pieces, without going through
// the text of a level line. Outlines stay relative to the piece and the origin becomes its
// position.
LoadedLevel loaded(const GeneratedLevel& g) {
  LoadedLevel l;
  l.gridSizeX = l.gridSizeY = g.plan.n;
  for (const GeneratedPiece& p : g.pieces) {
    std::vector<Vec2> ring;
    for (IPoint q : p.outline) ring.push_back({float(q.x), float(q.y)});
    // The generator's outlines are unclosed, while a loaded level holds closed rings.
    ring.push_back(ring.front());
    l.tangramPoints.push_back(ring);
    l.tangramPositions.push_back({float(p.origin.x), float(p.origin.y)});
  }
  return l;
}

TEST(Schedule, BoardsAndPieceCountsNeverShrinkAndStayInTheirRanges) {
  // Declared outside both loops, so the comparison also covers the step from the last level of one
  // difficulty to the first of the next.
  int lastN = 0, lastK = 0;
  for (int d = 0; d < 5; ++d) {
    for (int i = 0; i < kLevelCounts[d]; ++i) {
      const LevelPlan s = levelPlan(d, i);
      EXPECT_GE(s.n, lastN) << d << " " << i;
      EXPECT_GE(s.k, lastK) << d << " " << i;
      EXPECT_GE(s.k, 4);
      EXPECT_LE(s.k, 14);
      EXPECT_LE(s.n, 10);
      lastN = s.n;
      lastK = s.k;
    }
  }
  EXPECT_EQ(levelPlan(0, 0).k, 4);
  EXPECT_EQ(levelPlan(4, 47).k, 14);
  EXPECT_EQ(levelPlan(4, 47).n, 10);
}

TEST(Schedule, PieceSideFollowsTheTraySlot) {
  // Fractions are dropped: 60 % of 4 is 2.4 and gives 2, of 9 is 5.4 and gives 5, of 8 is 4.8 and
  // gives 4.
  struct Case {
    int n, k, side;
  };
  // A full-size piece fits its slot up to 3 world units on a 5-unit board, so 60 % of the board.
  for (const Case c : {Case{5, 4, 3}, Case{4, 5, 2}, Case{10, 14, 6}, Case{9, 12, 5}, Case{8, 10, 4}, Case{6, 7, 3}})
    EXPECT_EQ(maxPieceSide(c.n, c.k), c.side) << c.n << " " << c.k;
}

TEST(Generator, SameSeedSameLevelOtherSeedOtherLevel) {
  const LevelPlan plan = levelPlan(0, 3);
  const auto a = generateLevel(plan, 99, nullptr);
  const auto b = generateLevel(plan, 99, nullptr);
  const auto c = generateLevel(plan, 100, nullptr);
  // All three results are dereferenced below, so the test has to stop here when one is empty.
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(levelLine(*a, 99), levelLine(*b, 99));
  EXPECT_NE(levelLine(*a, 99), levelLine(*c, 100));
}

TEST(Generator, RefusesALookAlreadyUsed) {
  const LevelPlan plan = levelPlan(0, 3);
  // The set is both input and output: the generator skips looks found in it and adds the one it
  // returns.
  std::set<LevelLook> seen;
  const auto a = generateLevel(plan, 7, &seen);
  ASSERT_TRUE(a);
  EXPECT_EQ(seen.size(), 1u);
  // Seed 7 alone would give the same level again; the look recorded by the first call forces the
  // generator on to another one.
  const auto again = generateLevel(plan, 7, &seen);
  ASSERT_TRUE(again);
  EXPECT_NE(levelLine(*a, 7), levelLine(*again, 7));
  EXPECT_EQ(seen.size(), 2u);
}

TEST(Generator, LevelsOfEveryMethodPassTheChecker) {
  const SceneSizes scene{layout::kBoardWidth, layout::kTrayWidth, layout::kTrayHeight};
  // One plan from each of the five difficulties, from the first level of the game to the last.
  for (auto [d, i] : {std::pair{0, 0}, std::pair{1, 10}, std::pair{2, 30}, std::pair{3, 40}, std::pair{4, 47}}) {
    const LevelPlan plan = levelPlan(d, i);
    const auto level = generateLevel(plan, 5, nullptr);
    ASSERT_TRUE(level) << d << " " << i;
    EXPECT_EQ(static_cast<int>(level->pieces.size()), plan.k);
    // Any fault fails the test with its own description, so one run shows all the faults of the
    // level.
    for (const LevelFault& f : checkLevel(loaded(*level), scene, "generated", 1))
      ADD_FAILURE() << d << " " << i << ": " << describe(f);
  }
}

TEST(Generator, KeepsTheMostTangramLikeOfSeveralCandidates) {
  for (auto [d, i] : {std::pair{0, 2}, std::pair{4, 3}}) {
    const LevelPlan plan = levelPlan(d, i);
    // The last argument is the number of candidates: the first of them alone here, the best of
    // five below.
    const auto first = generateLevel(plan, 11, nullptr, 1);
    const auto best = generateLevel(plan, 11, nullptr, 5);
    ASSERT_TRUE(first && best);
    // A lower score is better. Equality is allowed, because the first candidate may already be the
    // best of the five.
    EXPECT_LE(lookScore(*best), lookScore(*first)) << d << " " << i;
    EXPECT_GE(best->attempt, first->attempt);
  }
}

TEST(Generator, LookScoreCountsInwardCornersExtraCornersAndSizeSpread) {
  GeneratedLevel level;
  // The areas are 4 and 2, so the score is 0.5 for the square's fourth corner plus 3 x (4/2 - 1) =
  // 3, together 3.5.
  level.pieces = {{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {0, 0}}, {{{0, 0}, {2, 0}, {0, 2}}, {2, 0}}};
  // A square (one corner beyond three) and a triangle of half its area.
  EXPECT_DOUBLE_EQ(lookScore(level), 0.5 + 3.0 * (4.0 / 2.0 - 1.0));
  level.pieces[0].outline = {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}};  // notched: one inward corner, area 3
  // The inward corner costs 2, the two corners beyond three cost 0.5 each, and the spread 3 x (3/2
  // - 1) = 1.5, together 4.5.
  EXPECT_DOUBLE_EQ(lookScore(level), 2.0 + 1.0 + 3.0 * (3.0 / 2.0 - 1.0));
}

TEST(Generator, LineCarriesFormatSeedAndParameters) {
  const LevelPlan plan = levelPlan(1, 5);
  const auto level = generateLevel(plan, 42, nullptr);
  ASSERT_TRUE(level);
  const auto j = nlohmann::json::parse(levelLine(*level, 42));
  EXPECT_EQ(j["b"][0]["format"], kFormatVersion);
  EXPECT_EQ(j["b"][1]["seed"], 42);
  // Two seeds are stored: the one the caller passed in, and the one of the attempt that produced
  // this level.
  EXPECT_EQ(j["b"][1]["attemptSeed"], level->seed);
  EXPECT_EQ(j["b"][1]["pieces"], plan.k);
  EXPECT_EQ(j["b"][2]["x"], plan.n);
  EXPECT_EQ(j["b"][2]["y"], plan.n);
  ASSERT_EQ(j["p"].size(), static_cast<std::size_t>(plan.k));
  for (const auto& p : j["p"]) {
    EXPECT_EQ(p["v"].front(), p["v"].back());  // closed ring
    // Starts above any coordinate a piece can have on a board of at most 10 cells. Both minima
    // must be 0, as outlines are stored relative to their lower-left corner.
    int minX = 99, minY = 99;
    for (const auto& v : p["v"]) minX = std::min(minX, v["x"].get<int>()), minY = std::min(minY, v["y"].get<int>());
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
  }
}

}  // namespace
}  // namespace Quorvel_tangram::levels
