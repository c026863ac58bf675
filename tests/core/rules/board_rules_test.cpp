// The board's pure rules: cell boxes, the snap with halves to even, the grid-inside test, the tray layout.
#include "core/rules/board_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Quorvel_tangram {
namespace {

// The box always includes the origin: min and max start at zero, so an outline from x 1 to 3 still
// reports min x 0. Coordinates are cut toward zero on both sides, which takes 2.5 to 2 and -1.5 to
// -1, and an empty outline leaves the zero box.
TEST(OutlineGridBox, BoxStartsAtTheOriginAndCutsTowardZero) {
  const struct {
    const char* name;
    std::vector<Vec2> outline;
    Vec2 min, max;
  } cases[] = {
      {"rectangle at the origin", {{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}}, {0, 0}, {2, 1}},
      {"outline wholly at x >= 1 keeps minX 0", {{1, 1}, {3, 1}, {3, 2}, {1, 2}, {1, 1}}, {0, 0}, {3, 2}},
      {"negative parts", {{0, 0}, {1, 0}, {1, 2}, {-1, 2}, {-1, 1}, {0, 1}, {0, 0}}, {-1, 0}, {1, 2}},
      {"fractions are cut, not rounded", {{0, 0}, {2.5f, 0}, {2.5f, 1.75f}, {0, 1.75f}, {0, 0}}, {0, 0}, {2, 1}},
      {"negative fractions are cut toward zero", {{0, 0}, {-1.5f, -0.5f}, {0, -2.5f}, {0, 0}}, {-1, -2}, {0, 0}},
      {"empty outline", {}, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GridBox box = outlineGridBox(c.outline);
    EXPECT_EQ(box.min, c.min);
    EXPECT_EQ(box.max, c.max);
  }
}

// The outline spans x -1 to 1 and y 0 to 2, hence size 2 x 2. Extent is also checked on a
// hand-written box whose corners (3, 4) and (1, 1) lie 2 and 3 apart.
TEST(OutlineGridBox, SizeAndExtent) {
  const GridBox box = outlineGridBox({{0, 0}, {1, 0}, {1, 2}, {-1, 2}, {-1, 1}, {0, 1}, {0, 0}});
  EXPECT_EQ(gridBoxSize(box), Vec2(2, 2));
  EXPECT_EQ(gridBoxExtent({{3, 4}, {1, 1}}), Vec2(2, 3));
}

// Ties go to the even integer, so 2.5 gives 2 while 3.5 gives 4, and values just off a tie, such
// as 2.4999 and 2.5001, round normally.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const struct {
    float in;
    int out;
  } cases[] = {{2.5f, 2}, {3.5f, 4},    {-0.5f, 0},   {-1.5f, -2}, {0.5f, 0},
               {1.5f, 2}, {2.4999f, 2}, {2.5001f, 3}, {-2.6f, -3}, {7.0f, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(roundHalfEven(c.in), c.out);
  }
  // Inputs with no usable integer still have fixed results: NaN and infinity give the lowest
  // int32, while a finite value that is too large stops at the highest.
  EXPECT_EQ(roundHalfEven(std::numeric_limits<float>::quiet_NaN()), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(roundHalfEven(std::numeric_limits<float>::infinity()), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(roundHalfEven(1e12f), std::numeric_limits<std::int32_t>::max());
}

// The position is measured from the board's left edge in cells and then rounded half to even, so
// 2.5 cells give column 2 and 3.5 give column 4. In the last check the left edge is 1 - 2.5 =
// -1.5, so x 1.74 is 6.48 cells in and snaps to 6.
TEST(SnapToGrid, HalfCellsAndNegativeCells) {
  // A board 5 world units wide centred at x = 0 with 10 columns: cells of 0.5.
  const struct {
    const char* name;
    float x;
    int column;
  } cases[] = {
      {"2.5 cells from the left edge", -2.5f + 2.5f * 0.5f, 2},
      {"3.5 cells from the left edge", -2.5f + 3.5f * 0.5f, 4},
      {"just over 2.5 cells", -2.5f + 2.6f * 0.5f, 3},
      {"the left edge", -2.5f, 0},
      {"the right edge", 2.5f, 10},
      {"left of the board", -2.5f - 0.4f, -1},
      {"half a cell left of the board", -2.5f - 0.25f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The column is not clamped to the board: x = -2.9 is -0.8 cells and gives -1. Half a cell
    // outside is -0.5, a tie that goes to 0.
    EXPECT_EQ(snapAxis(c.x, 0.0f, 5.0f, 10), c.column);
  }
  // Off-centre board, both axes.
  EXPECT_EQ(snapToGrid({1.0f + 0.74f, -2.0f - 1.9f}, {1.0f, -2.0f}, {5.0f, 4.0f}, 10, 8), Vec2(6, 0));
}

// Converting a grid point to world and snapping it must return the same point. The loops run two
// cells past each side of the 10 x 8 board, so the round trip is also held for points off the
// board.
TEST(SnapToGrid, GridPointsMapBackToThemselves) {
  const Vec2 centre(1.0f, -2.0f), size(5.0f, 4.0f);
  for (int cx = -2; cx <= 12; ++cx) {
    for (int cy = -2; cy <= 10; ++cy) {
      const Vec2 cell(static_cast<float>(cx), static_cast<float>(cy));
      const Vec2 world = gridPointToWorld(cell, centre, size, 10, 8);
      ASSERT_EQ(snapToGrid(world, centre, size, 10, 8), cell) << cx << ", " << cy;
    }
  }
  // Point (0, 0) is the board's lower-left corner, centre minus half the size: 1 - 2.5 and -2 - 2.
  EXPECT_EQ(gridPointToWorld({0, 0}, centre, size, 10, 8), Vec2(-1.5f, -4.0f));
  EXPECT_EQ(gridPointToWorld({10, 8}, centre, size, 10, 8), Vec2(3.5f, 0.0f));
}

// A box may touch the far edge but not pass it. With extent 3 x 2, column 7 ends at 10 and fits
// while column 8 ends at 11, and row 8 fits while row 9 does not.
TEST(BoxInsideGrid, EdgesOfATenByTenGrid) {
  const Vec2 extent(3, 2);
  const struct {
    Vec2 cell;
    bool inside;
  } cases[] = {{{7, 0}, true},   {{8, 0}, false},  {{0, 8}, true}, {{0, 9}, false},
               {{-1, 0}, false}, {{0, -1}, false}, {{0, 0}, true}, {{7, 8}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cell.x << ", " << c.cell.y);
    EXPECT_EQ(boxInsideGrid(c.cell, extent, 10, 10), c.inside);
  }
}

// A row holds at most seven slots, and fewer pieces get fewer, wider slots. No pieces means zero
// rows, yet perRow stays 7, so the slot width never divides by zero.
TEST(TrayLayout, RowsAndSlotsPerPieceCount) {
  const struct {
    int pieces, rows, perRow;
  } cases[] = {{1, 1, 1}, {3, 1, 3}, {7, 1, 7}, {8, 2, 7}, {14, 2, 7}, {15, 3, 7}, {0, 0, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pieces);
    const TrayLayout l = trayLayout(c.pieces, 6.0f);
    EXPECT_EQ(l.rows, c.rows);
    EXPECT_EQ(l.perRow, c.perRow);
    // There is a 0.2 gap before, between and after the slots, hence perRow + 1 gaps; seven slots
    // in a width of 6 are (6 - 1.6) / 7 = 0.6286 wide.
    EXPECT_FLOAT_EQ(l.slotW, (6.0f - (c.perRow + 1) * 0.2f) / c.perRow);
    EXPECT_FLOAT_EQ(l.shrink, l.slotW / 3.0f);
  }
}

// Ten pieces make two rows, with piece 7 starting the lower one at the left. Row centres are 2 /
// (2 + 1) = 0.6667 apart, so they lie 0.3333 above and below the tray's centre. The short second
// row keeps the same columns and is not centred.
TEST(TrayLayout, WorkedTrayOfTenPieces) {
  const TrayLayout l = trayLayout(10, 6.0f);
  EXPECT_NEAR(l.slotW, 0.6286f, 1e-4f);
  EXPECT_NEAR(l.shrink, 0.2095f, 1e-4f);
  const Vec3 centre(1.0f, -3.0f, 0.5f);
  const Vec2 tray(6.0f, 2.0f);
  const Vec2 piece(0.4f, 0.2f);
  const struct {
    int i;
    float dx, dy;
  } slots[] = {{0, -2.4857f, 0.3333f}, {6, 2.4857f, 0.3333f}, {7, -2.4857f, -0.3333f}, {9, -0.8286f, -0.3333f}};
  for (const auto& s : slots) {
    SCOPED_TRACE(s.i);
    const Vec3 p = trayPiecePosition(l, s.i, centre, tray, piece);
    // The returned position is the piece's lower-left corner, so half the piece size is added to
    // compare slot centres.
    EXPECT_NEAR(p.x + piece.x / 2 - centre.x, s.dx, 1e-4f);
    EXPECT_NEAR(p.y + piece.y / 2 - centre.y, s.dy, 1e-4f);
    EXPECT_EQ(p.z, centre.z);
    const Rect slot = traySlotRect(l, s.i, centre, tray);
    EXPECT_NEAR(slot.x + slot.width / 2 - centre.x, s.dx, 1e-4f);
    EXPECT_NEAR(slot.width, l.slotW, 1e-6f);
    EXPECT_NEAR(slot.height, 2.0f / 3.0f, 1e-6f);
  }
}

// One slot takes the width left by two gaps, 5.4 - 0.4 = 5, and the piece's corner sits half its
// size left of and below the tray's centre.
TEST(TrayLayout, OnePieceIsCentredInAWideSlot) {
  const TrayLayout l = trayLayout(1, 5.4f);
  EXPECT_NEAR(l.slotW, 5.0f, 1e-6f);
  const Vec3 p = trayPiecePosition(l, 0, {0.3f, 0, 0}, {5.4f, 2.2f}, {1.0f, 0.5f});
  EXPECT_NEAR(p.x, 0.3f - 0.5f, 1e-6f);
  EXPECT_NEAR(p.y, -1.1f + 1.1f - 0.25f, 1e-6f);
}

// The last argument is the offset of the outline's lowest corner from its origin. Zero centres the
// piece in its slot, and -0.2 in x moves the rectangle left by that much.
TEST(TrayLayout, PieceRectFollowsTheOutlinesLowestCorner) {
  const TrayLayout l = trayLayout(2, 5.4f);
  const Vec2 size(0.6f, 0.3f);
  const Rect centred = trayPieceRect(l, 1, {0, 0, 0}, {5.4f, 2.2f}, size, {0, 0});
  const Rect slot = traySlotRect(l, 1, {0, 0, 0}, {5.4f, 2.2f});
  EXPECT_NEAR(centred.x + centred.width / 2, slot.x + slot.width / 2, 1e-6f);
  EXPECT_NEAR(centred.y + centred.height / 2, slot.y + slot.height / 2, 1e-6f);
  const Rect shifted = trayPieceRect(l, 1, {0, 0, 0}, {5.4f, 2.2f}, size, {-0.2f, 0});
  EXPECT_NEAR(shifted.x, centred.x - 0.2f, 1e-6f);
}

// Unlike the grid box, these bounds come from the vertices alone: min stays (1, 1) and the
// fraction 2.5 is kept.
TEST(OutlineVertexBounds, LeavesOutTheClosingPoint) {
  const GridBox b = outlineVertexBounds({{1, 1}, {3, 1}, {3, 2.5f}, {1, 2.5f}, {1, 1}});
  EXPECT_EQ(b.min, Vec2(1, 1));
  EXPECT_EQ(b.max, Vec2(3, 2.5f));
  const GridBox neg = outlineVertexBounds({{0, 0}, {1, 0}, {1, 2}, {-1, 2}, {-1, 1}, {0, 1}, {0, 0}});
  EXPECT_EQ(neg.min, Vec2(-1, 0));
  EXPECT_EQ(neg.max, Vec2(1, 2));
}

// Cells are compared index by index, so two pieces standing on each other's targets do not count.
// Pieces missing from a short list count as not placed.
TEST(PiecesOnTarget, CountsExactCellsOnly) {
  const std::vector<Vec2> targets = {{0, 0}, {3, 1}, {2, 2}};
  const struct {
    const char* name;
    std::vector<Vec2> placed;
    int count;
  } cases[] = {
      {"all on target", {{0, 0}, {3, 1}, {2, 2}}, 3},
      {"one in the tray", {{0, 0}, {-1, -1}, {2, 2}}, 2},
      {"one a cell off", {{0, 0}, {3, 2}, {2, 2}}, 2},
      {"within the point tolerance", {{0, 0}, {3.000001f, 1}, {2, 2}}, 3},
      {"swapped", {{3, 1}, {0, 0}, {2, 2}}, 1},
      {"short list", {{0, 0}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(piecesOnTarget(c.placed, targets), c.count);
    EXPECT_EQ(allPiecesOnTarget(c.placed, targets), c.count == 3);
  }
}

TEST(OutlineWorldSize, CellsTimesWorldCellTimesScale) {
  const std::vector<Vec2> l = {{0, 0}, {1, 0}, {1, 2}, {-1, 2}, {-1, 1}, {0, 1}, {0, 0}};
  // A board 5 x 4 world units with 10 x 8 cells: a cell is 0.5 x 0.5.
  const Vec2 size = outlineWorldSize(l, {5, 4}, 10, 8, 0.2f);
  EXPECT_NEAR(size.x, 2 * 0.5f * 0.2f, 1e-6f);
  EXPECT_NEAR(size.y, 2 * 0.5f * 0.2f, 1e-6f);
  const Vec2 offset = outlineWorldMinOffset(l, {5, 4}, 10, 8, 0.2f);
  EXPECT_NEAR(offset.x, -1 * 0.5f * 0.2f, 1e-6f);
  EXPECT_EQ(offset.y, 0.0f);
  // A piece as wide as 60 % of a 5-unit board at the tray scale of seven slots fits its slot.
  const TrayLayout seven = trayLayout(7, 5.4f);
  const std::vector<Vec2> wide = {{0, 0}, {6, 0}, {6, 1}, {0, 1}, {0, 0}};
  // Six of ten columns on a 5-unit board are 3 world units, and the tray scale is slotW / 3, so
  // the piece comes out exactly one slot wide. A wider piece would overhang its slot.
  const Vec2 w = outlineWorldSize(wide, {5, 5}, 10, 10, seven.shrink);
  EXPECT_NEAR(w.x, seven.slotW, 1e-5f);  // "just fits"
}

}  // namespace
}  // namespace Quorvel_tangram
