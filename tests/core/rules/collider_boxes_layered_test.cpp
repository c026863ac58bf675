// The column-wise merge of flat grids: same boxes, order, centres and sizes as merging every cell box.
#include "core/rules/collider_boxes_layered.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/rules/collider_boxes.h"
#include "tests/core/rules/walking_merge.h"

namespace Quorvel_tangram::compound {
namespace {

// A grid of n^3 cells with the given kept columns (x-y plane, repeated along z) and uneven centres so
// that the order of summation shows in the float centres.
struct FlatGrid {
  FlatGrid(int n, Vec3 cellSize, float zCentre) : kept(std::size_t(n) * n * n, 0) {
    grid.n = n;
    grid.kept = &kept;
    grid.cellSize = cellSize;
    for (int i = 0; i < n; ++i) {
      grid.axisCentres[0].push_back(-13.37f + cellSize.x * i + cellSize.x / 2);
      grid.axisCentres[1].push_back(101.3f + cellSize.y * i + cellSize.y / 2);
      grid.axisCentres[2].push_back(zCentre + cellSize.z * i + cellSize.z / 2);
    }
  }
  void keepColumn(int x, int y) {
    for (int z = 0; z < grid.n; ++z) kept[(std::size_t(x) * grid.n + y) * grid.n + z] = 1;
  }
  // Cell boxes in grid order, as the builder makes them.
  std::vector<Box*> cells(BoxArray& array) const {
    std::vector<Box*> out;
    const int n = grid.n;
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y)
        for (int z = 0; z < n; ++z)
          if (kept[(std::size_t(x) * n + y) * n + z])
            out.push_back(array.makeCell({x, y, z},
                                         {grid.axisCentres[0][std::size_t(x)], grid.axisCentres[1][std::size_t(y)],
                                          grid.axisCentres[2][std::size_t(z)]},
                                         grid.cellSize));
    return out;
  }
  std::vector<char> kept;
  KeptGrid grid;
};

bool sameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectSameBoxes(const std::vector<BoxShape>& fast, const std::vector<Box*>& reference) {
  ASSERT_EQ(fast.size(), reference.size());
  for (std::size_t i = 0; i < fast.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "box " << i);
    EXPECT_TRUE(sameBits(fast[i].center, reference[i]->center()))
        << fast[i].center.x << ", " << fast[i].center.y << ", " << fast[i].center.z << " vs "
        << reference[i]->center().x << ", " << reference[i]->center().y << ", " << reference[i]->center().z;
    EXPECT_TRUE(sameBits(fast[i].size, reference[i]->size()));
  }
}

TEST(MergeUniformColumns, SameAsMergingEveryCellBox) {
  const unsigned seed = 20261223u;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  for (int round = 0; round < 80; ++round) {
    const int n = 1 + static_cast<int>(rng() % 12);
    const unsigned density = 30 + rng() % 71;
    // Flat grids (as every piece gives) and grids with depth, where z centres differ.
    const Vec3 cellSize{0.37f + float(rng() % 7), 0.11f + float(rng() % 5), round % 2 ? 0.0f : 0.29f};
    FlatGrid g(n, cellSize, round % 2 ? 0.0f : -0.7f);
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y)
        if (rng() % 100 < density) g.keepColumn(x, y);
    SCOPED_TRACE(testing::Message() << "round " << round << ", n " << n);
    ASSERT_TRUE(columnsAreUniform(g.grid));
    const auto fast = mergeUniformColumns(g.grid);
    BoxArray a({n, n, n}), b({n, n, n});
    expectSameBoxes(fast, mergeBoxes(g.cells(a)));
    expectSameBoxes(fast, walkingMergeBoxes(g.cells(b)));
  }
}

TEST(MergeUniformColumns, FullAndEmptyGrids) {
  FlatGrid empty(5, {1, 1, 0}, 0);
  EXPECT_TRUE(mergeUniformColumns(empty.grid).empty());
  FlatGrid none(0, {1, 1, 0}, 0);
  EXPECT_TRUE(columnsAreUniform(none.grid));
  EXPECT_TRUE(mergeUniformColumns(none.grid).empty());

  // A full flat grid becomes one box of the grid's size (zero depth) at the grid's centre.
  FlatGrid full(4, {2, 1, 0}, 0);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) full.keepColumn(x, y);
  const auto boxes = mergeUniformColumns(full.grid);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].size, Vec3(8, 4, 0));
  EXPECT_NEAR(boxes[0].center.x, -13.37f + 4, 1e-3);
  EXPECT_NEAR(boxes[0].center.y, 101.3f + 2, 1e-3);
  EXPECT_EQ(boxes[0].center.z, 0.0f);
}

TEST(ColumnsAreUniform, OneCellOutOfLineBreaksIt) {
  const struct {
    const char* name;
    int x, y, z;  // one cell flipped in a grid with column (1, 2) kept; z < 0: none
    bool uniform;
  } cases[] = {
      {"only full columns", 0, 0, -1, true},
      {"extra cell at the bottom", 0, 0, 0, false},
      {"extra cell at the top", 3, 3, 3, false},
      {"hole in the kept column", 1, 2, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlatGrid g(4, {1, 1, 1}, 0);
    g.keepColumn(1, 2);
    if (c.z >= 0) {
      char& cell = g.kept[(std::size_t(c.x) * 4 + c.y) * 4 + c.z];
      cell = cell ? 0 : 1;
    }
    EXPECT_EQ(columnsAreUniform(g.grid), c.uniform);
  }
}

}  // namespace
}  // namespace Quorvel_tangram::compound
