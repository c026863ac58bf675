// Outline tracing of atom sets: valid pieces give their corner ring, broken ones give nothing.
#include <gtest/gtest.h>

#include "tools/levels/grid.h"

namespace Quorvel_tangram::levels {
namespace {

// Builds whole cells out of their four quarter atoms; half cells are added by hand where a test
// needs them.
Shape cells(std::initializer_list<IPoint> list) {
  Shape s;
  for (IPoint c : list)
    for (int t = 0; t < 4; ++t) s.push_back({c.x, c.y, t});
  return s;
}

TEST(Outline, TracesValidPiecesCounterClockwiseFromTheLowestLeftCorner) {
  struct Case {
    const char* name;
    Shape shape;
    std::vector<IPoint> ring;
  };
  const std::vector<Case> cases = {
      {"unit square", cells({{0, 0}}), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"lower-right half of a cell", {{0, 0, 0}, {0, 0, 1}}, {{0, 0}, {1, 0}, {1, 1}}},
      {"upper-left half of a cell", {{2, 3, 2}, {2, 3, 3}}, {{2, 3}, {3, 4}, {2, 4}}},
      {"domino merges its collinear edges", cells({{0, 0}, {1, 0}}), {{0, 0}, {2, 0}, {2, 1}, {0, 1}}},
      {"L tromino", cells({{0, 0}, {1, 0}, {0, 1}}), {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
      {"big triangle over two cells and two halves",
       [] {
         // The full cell (1,0) joins the lower-right halves of (0,0) and (1,1). Their two
         // diagonals form one straight edge from (0,0) to (2,2), so the ring has only three
         // corners.
         Shape s = cells({{1, 0}});
         s.push_back({0, 0, 0});
         s.push_back({0, 0, 1});
         s.push_back({1, 1, 0});
         s.push_back({1, 1, 1});
         return s;
       }(),
       {{0, 0}, {2, 0}, {2, 2}}},
  };
  for (const Case& c : cases) {
    const auto ring = outlineOf(c.shape);
    ASSERT_TRUE(ring.has_value()) << c.name;
    EXPECT_EQ(*ring, c.ring) << c.name;
    // An atom is a quarter of a cell, so twice the area is half the atom count: a unit square has
    // 4 atoms and gives 2. The area is positive only for a counter-clockwise ring.
    EXPECT_EQ(twiceArea(*ring), static_cast<long long>(c.shape.size()) / 2) << c.name;
  }
}

TEST(Outline, RefusesShapesThatAreNotOneSimpleGridPolygon) {
  struct Case {
    const char* name;
    Shape shape;
  };
  // Eight cells around the empty cell (1,1): the region is connected, but it has an outer and an
  // inner boundary, which one ring cannot describe.
  Shape ring8 = cells({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}});
  // Corners must be grid points. One or three quarters of a cell leave a corner at its centre, and
  // two cells meeting at a point make the outline touch itself.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"two cells meeting at a corner", cells({{0, 0}, {1, 1}})},
      {"two separate cells", cells({{0, 0}, {2, 0}})},
      {"a ring around a hole", ring8},
      {"three quarters of a cell: corner at the centre", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}},
      {"one quarter: corner at the centre", {{0, 0, 0}}},
      {"opposite quarters touching at the centre", {{0, 0, 0}, {0, 0, 2}}},
  };
  for (const Case& c : cases) EXPECT_FALSE(outlineOf(c.shape).has_value()) << c.name;
}

TEST(Outline, RingFillsBackToTheSameAtoms) {
  Shape s = cells({{1, 1}, {2, 1}, {2, 2}});
  s.push_back({1, 2, 0});
  s.push_back({1, 2, 1});
  // Shapes are plain lists and compare in order, so both sides are brought into the same order
  // before the comparison.
  normalizeOrder(s);
  const auto ring = outlineOf(s);
  ASSERT_TRUE(ring.has_value());
  std::vector<DPoint> d;
  for (IPoint p : *ring) d.push_back({double(p.x), double(p.y)});
  // The last two arguments bound the cells that are tried; the box (0,0) to (4,4) leaves room
  // around the shape, so atoms wrongly found outside it would show.
  Shape back = atomsInsideRing(d, {0, 0}, {4, 4});
  normalizeOrder(back);
  EXPECT_EQ(back, s);
}

TEST(Shapes, AtOriginMovesTheCellBoxToZeroAndReportsTheShift) {
  IPoint shift;
  const Shape s = atOrigin(cells({{3, 2}, {4, 2}}), &shift);
  // The shift is the old lower-left cell, so adding it to the moved shape restores the original
  // place.
  EXPECT_EQ(shift, (IPoint{3, 2}));
  EXPECT_EQ(s, cells({{0, 0}, {1, 0}}));
  // Quarter 1 is the right-hand one; across the cell's right side lies the left-hand quarter 3 of
  // the next cell.
  EXPECT_EQ(outerNeighbour({2, 2, 1}), (Atom{3, 2, 3}));
  EXPECT_EQ(atomAt(5, atomIndex(5, {3, 4, 2})), (Atom{3, 4, 2}));
}

}  // namespace
}  // namespace Quorvel_tangram::levels
