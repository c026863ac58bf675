// Merging kept cells into solid blocks: the L, the 2 x 2 block, different widths, flat columns.
#include "core/rules/collider_boxes.h"
#include "tests/core/rules/walking_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace Quorvel_tangram::compound {
namespace {

// A grid of kept cells of size 1 (centre = cell + 0.5) in an array of the given length.
struct Grid {
  explicit Grid(Vector3Int length, Vec3 cellSize = {1, 1, 1}) : array(length), size(cellSize) {}
  Box* add(int x, int y, int z = 0) {
    Box* b = array.makeCell({x, y, z}, {size.x * (x + 0.5f), size.y * (y + 0.5f), size.z * (z + 0.5f)}, size);
    cells.push_back(b);
    return b;
  }
  // Cells in grid order (x, then y, then z), as the builder emits them.
  std::vector<Box*> ordered() const {
    std::vector<Box*> out = cells;
    std::sort(out.begin(), out.end(), [](Box* a, Box* b) {
      auto ka = *a->lastLevelGridPos(), kb = *b->lastLevelGridPos();
      return std::tie(ka.X, ka.Y, ka.Z) < std::tie(kb.X, kb.Y, kb.Z);
    });
    return out;
  }
  BoxArray array;
  Vec3 size;
  std::vector<Box*> cells;
};

// Every result box is a solid block: its cell count equals the product of its grid size, and the
// results together cover each kept cell exactly once.
void expectSolidPartition(std::vector<Box*> result, const std::vector<Box*>& cells) {
  std::multiset<std::tuple<int, int, int>> covered;
  for (Box* b : result) {
    const Vector3Int g = b->GridSize();
    EXPECT_EQ(static_cast<int>(b->lastLevelBoxes().size()), g.X * g.Y * g.Z);
    for (Box* c : b->lastLevelBoxes())
      covered.insert({c->lastLevelGridPos()->X, c->lastLevelGridPos()->Y, c->lastLevelGridPos()->Z});
  }
  std::multiset<std::tuple<int, int, int>> kept;
  for (Box* c : cells) kept.insert({c->lastLevelGridPos()->X, c->lastLevelGridPos()->Y, c->lastLevelGridPos()->Z});
  EXPECT_EQ(covered, kept);
}

TEST(MergeBoxes, LOfThreeCellsGivesTwoBoxes) {
  Grid g({3, 3, 1});
  g.add(0, 0);
  g.add(1, 0);
  g.add(0, 1);
  const auto result = mergeBoxes(g.ordered());
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0]->MinGridPos(), (Vector3Int{0, 0, 0}));
  EXPECT_EQ(result[0]->MaxGridPos(), (Vector3Int{1, 0, 0}));
  EXPECT_EQ(result[0]->size(), Vec3(2, 1, 1));
  EXPECT_EQ(result[0]->center(), Vec3(1, 0.5f, 0.5f));
  EXPECT_TRUE(result[1]->isCell());
  EXPECT_EQ(*result[1]->lastLevelGridPos(), (Vector3Int{0, 1, 0}));
}

TEST(MergeBoxes, TwoByTwoBlockGivesOneBox) {
  Grid g({4, 4, 1}, {0.25f, 0.5f, 0.0f});
  g.add(1, 1);
  g.add(2, 1);
  g.add(1, 2);
  g.add(2, 2);
  const auto result = mergeBoxes(g.ordered());
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0]->GridSize(), (Vector3Int{2, 2, 1}));
  EXPECT_EQ(result[0]->size(), Vec3(0.5f, 1.0f, 0.0f));
  EXPECT_EQ(result[0]->center(), Vec3(0.5f, 1.0f, 0.0f));
}

TEST(MergeBoxes, DifferentWidthsNeverMerge) {
  // A row of three cells under a row of two, each already one block.
  Grid g({3, 2, 1});
  Box* a0 = g.add(0, 0);
  g.add(1, 0);
  g.add(2, 0);
  Box* b0 = g.add(0, 1);
  g.add(1, 1);
  ASSERT_TRUE(tryMerge(a0, {1, 0, 0}));
  ASSERT_TRUE(tryMerge(a0->Root(), {1, 0, 0}));
  ASSERT_TRUE(tryMerge(b0, {1, 0, 0}));
  Box* wide = a0->Root();
  Box* narrow = b0->Root();
  EXPECT_EQ(wide->GridSize().X, 3);
  EXPECT_EQ(narrow->GridSize().X, 2);
  for (const auto& d : kMergeDirections) {
    EXPECT_FALSE(tryMerge(wide, d));
    EXPECT_FALSE(tryMerge(narrow, d));
  }
  // The same rows offset by one cell (same width, different start) do not merge either.
  Grid h({4, 2, 1});
  Box* c0 = h.add(0, 0);
  h.add(1, 0);
  Box* d0 = h.add(1, 1);
  h.add(2, 1);
  ASSERT_TRUE(tryMerge(c0, {1, 0, 0}));
  ASSERT_TRUE(tryMerge(d0, {1, 0, 0}));
  EXPECT_FALSE(tryMerge(c0->Root(), {0, 1, 0}));
  EXPECT_FALSE(tryMerge(d0->Root(), {0, -1, 0}));
}

TEST(MergeBoxes, ABoxWithAParentDoesNotMerge) {
  Grid g({3, 1, 1});
  Box* a = g.add(0, 0);
  Box* b = g.add(1, 0);
  g.add(2, 0);
  ASSERT_TRUE(tryMerge(a, {1, 0, 0}));
  EXPECT_EQ(b->Parent, a->Parent);
  EXPECT_FALSE(tryMerge(b, {1, 0, 0}));
  EXPECT_FALSE(tryMerge(a, {1, 0, 0}));
}

TEST(MergeBoxes, FlatColumnsJoinIntoOneZeroDepthBox) {
  // A mesh flat in z: all n cells of a column share one centre and have zero depth.
  const int n = 5;
  BoxArray array({1, 1, n});
  std::vector<Box*> cells;
  for (int z = 0; z < n; ++z) cells.push_back(array.makeCell({0, 0, z}, {0.5f, 0.5f, 0.0f}, {1, 1, 0}));
  const auto result = mergeBoxes(cells);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0]->GridSize(), (Vector3Int{1, 1, n}));
  EXPECT_EQ(result[0]->size(), Vec3(1, 1, 0));
  EXPECT_EQ(result[0]->center(), Vec3(0.5f, 0.5f, 0.0f));
}

TEST(MergeBoxes, ShapesAreCutIntoSolidBlocks) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> cells;
    std::size_t maxBoxes;
  } cases[] = {
      {"full 6 x 4 rectangle", {}, 1},
      {"U", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}}, 3},
      {"plus", {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}}, 3},
      {"staircase", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g({6, 4, 2});
    auto cells = c.cells;
    if (cells.empty()) {
      for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y) cells.push_back({x, y});
    }
    for (auto [x, y] : cells) {
      g.add(x, y, 0);
      g.add(x, y, 1);
    }
    const auto result = mergeBoxes(g.ordered());
    expectSolidPartition(result, g.cells);
    EXPECT_LE(result.size(), c.maxBoxes);
  }
}

TEST(MergeBoxes, SameResultAsWalkingEveryCoveredCell) {
  const unsigned seed = 424242u;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  for (int round = 0; round < 60; ++round) {
    const Vector3Int length{1 + static_cast<int>(rng() % 7), 1 + static_cast<int>(rng() % 7),
                            1 + static_cast<int>(rng() % 4)};
    const unsigned density = 40 + rng() % 60;
    Grid fast(length, {0.5f, 0.25f, 0.0f}), slow(length, {0.5f, 0.25f, 0.0f});
    for (int x = 0; x < length.X; ++x)
      for (int y = 0; y < length.Y; ++y)
        for (int z = 0; z < length.Z; ++z)
          if (rng() % 100 < density) {
            fast.add(x, y, z);
            slow.add(x, y, z);
          }
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << fast.cells.size() << " cells");
    const auto a = mergeBoxes(fast.cells);
    const auto b = walkingMergeBoxes(slow.cells);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i]->MinGridPos(), b[i]->MinGridPos());
      EXPECT_EQ(a[i]->MaxGridPos(), b[i]->MaxGridPos());
      EXPECT_EQ(a[i]->center(), b[i]->center());
      EXPECT_EQ(a[i]->size(), b[i]->size());
    }
    expectSolidPartition(a, fast.cells);
  }
}

}  // namespace
}  // namespace Quorvel_tangram::compound
