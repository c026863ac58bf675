// The tiling search counts every arrangement by grid translations, swaps of equal pieces included.
#include <gtest/gtest.h>

#include "tools/levels/exact_cover.h"

namespace Quorvel_tangram::levels {
namespace {

// A cell consists of four quarter triangles, numbered 0 to 3, so a w x h block has 4wh atoms;
// rect(2, 1) gives 8.
Shape rect(int w, int h) {
  Shape s;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int t = 0; t < 4; ++t) s.push_back({x, y, t});
  return s;
}

// Quarters 0 and 1 form the lower-right half of the cell, 2 and 3 the upper-left half. Quarters 1
// and 2 lie on the other diagonal, so they cannot complete 0 and 1.
Shape half(int quarterA, int quarterB) { return {{0, 0, quarterA}, {0, 0, quarterB}}; }

TEST(ExactCover, CountsTilingsOfSmallBoards) {
  struct Case {
    const char* name;
    int n;
    std::vector<Shape> pieces;
    int expected;
  };
  const Shape lowerRightBig = [] {  // triangle (0,0) (2,0) (2,2)
    Shape s = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 1, 0}, {1, 1, 1}};
    return s;
  }();
  // Equal pieces count as different: four unit squares give 4! = 24. In the 4 x 4 case the 4 x 2
  // slab goes to the bottom or the top and the other two blocks stand in either order, so 2 x 2 =
  // 4.
  const std::vector<Case> cases = {
      {"four unit squares swap in every order", 2, {rect(1, 1), rect(1, 1), rect(1, 1), rect(1, 1)}, 24},
      {"two horizontal dominoes swap", 2, {rect(2, 1), rect(2, 1)}, 2},
      {"a 1x2 and a 3x2 block swap", 4, {rect(4, 2), rect(1, 2), rect(3, 2)}, 4},
      {"two halves of a cell fit one way", 1, {half(0, 1), half(2, 3)}, 1},
      {"halves of different diagonals do not tile", 1, {half(0, 1), half(1, 2)}, 0},
      {"area short of the board", 2, {rect(2, 1)}, 0},
      {"big triangle and its complement",
       2,
       {lowerRightBig, {{0, 0, 2}, {0, 0, 3}, {0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {1, 1, 2}, {1, 1, 3}}},
       1},
  };
  for (const Case& c : cases) {
    // The limit of 1000 lies far above the largest expected count, so the search ends by itself
    // and the count is complete.
    const TilingCount tc = countTilings(c.n, c.pieces, 1000);
    EXPECT_EQ(tc.count, c.expected) << c.name;
    EXPECT_FALSE(tc.aborted) << c.name;
    EXPECT_EQ(static_cast<int>(tc.tilings.size()), c.expected) << c.name;
  }
}

TEST(ExactCover, TilingsGiveEachPieceItsShift) {
  // A 2x1 block on top of a 2x1 block: the first tiling found puts piece 0 at the bottom.
  const TilingCount tc = countTilings(2, {rect(2, 1), rect(2, 1)}, 2);
  // Stops the test before the lines below index tilings that were not found.
  ASSERT_EQ(tc.count, 2);
  EXPECT_EQ(tc.tilings[0][0], (IPoint{0, 0}));
  EXPECT_EQ(tc.tilings[0][1], (IPoint{0, 1}));
  EXPECT_EQ(tc.tilings[1][0], (IPoint{0, 1}));
  EXPECT_EQ(tc.tilings[1][1], (IPoint{0, 0}));
}

TEST(ExactCover, StopsAtTheLimitAndTheNodeBudget) {
  const std::vector<Shape> squares(9, rect(1, 1));  // 9! tilings of a 3x3 board
  EXPECT_EQ(countTilings(3, squares, 5).count, 5);
  // The limit is above 9! = 362880, so only the budget of 50 nodes can end this search early;
  // aborted then marks the count as partial.
  const TilingCount capped = countTilings(3, squares, 1'000'000, 50);
  EXPECT_TRUE(capped.aborted);
  EXPECT_LT(capped.count, 1'000'000);
  // A board that is too large yields a count of 0, so a caller cannot tell it from an untileable
  // one by the count.
  EXPECT_EQ(countTilings(17, {rect(1, 1)}, 2).count, 0);  // beyond the search's board limit
}

}  // namespace
}  // namespace Quorvel_tangram::levels
