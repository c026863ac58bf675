// The release overlap test: touching pieces pass, crossing and covering pieces are refused.
#include "core/rules/overlap_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvel_tangram {
namespace {

using Outline = std::vector<Vec2>;

Outline square(float side) { return {{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}}; }
Outline rect(float w, float h) { return {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}}; }

const Vec2 kTray(-1.0f, -1.0f);
const std::string kAtOnce = "point inside other polygon and not on boundary.Intersected at once！";
const std::string kReverse = "placed polygon point inside dropped polygon and not on boundary.Intersected at once！";
const std::string kInterior = "polygon interior inside other polygon.Intersected at once！";

// Collects the test's diagnostic lines, the ordinary ones and the refused call's apart.
struct Notes {
  Notes() = default;
  Notes(const Notes&) = delete;  // the sinks point at this object
  Notes& operator=(const Notes&) = delete;
  std::vector<std::string> lines;
  std::vector<std::string> errors;
  OverlapLog log{[this](std::string_view l) { lines.emplace_back(l); },
                 [this](std::string_view l) { errors.emplace_back(l); }};
  bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

struct DropCase {
  const char* name;
  std::vector<Outline> outlines;
  std::vector<Vec2> placed;  // currentStartPoses
  int myId;
  Vec2 cell;
  bool overlaps;
  std::vector<std::string> mustLog;
  std::vector<std::string> mustNotLog;
};

TEST(CheckIntersection, DropTable) {
  const Outline unit = square(1);
  const Outline big = square(2);
  // A triangle whose lowest vertex is its origin side's middle: (1,0) (2,2) (0,2).
  const Outline vee = {{1, 0}, {2, 2}, {0, 2}, {1, 0}};
  // The same triangle with its lowest vertex half a cell further down.
  const Outline veeDeep = {{1, -0.5f}, {2, 2}, {0, 2}, {1, -0.5f}};
  // The vertex 0.05 below its origin row: inside the other piece, but within the boundary tolerance.
  const Outline veeShallow = {{1, -0.05f}, {2, 2}, {0, 2}, {1, -0.05f}};
  // A small triangle touching the other piece's top edge with its lower vertex, along edges shorter
  // than the one-unit probe: the probe runs past the vertex into the other piece.
  const Outline shortVee = {{0.7f, 0.5f}, {1, 0}, {1.3f, 0.5f}, {0.7f, 0.5f}};
  const Outline chord = {{0, 1}, {2, 2}, {-1, 3}, {0, 1}};   // its first edge runs through the big square
  const Outline dart = {{1, 3}, {2, 1.5f}, {3, 5}, {1, 3}};  // first edge enters the dropped square

  const DropCase cases[] = {
      {"side by side squares share an edge", {unit, unit}, {{0, 0}, kTray}, 1, {1, 0}, false, {}, {kAtOnce}},
      {"squares meet at a corner", {unit, unit}, {{0, 0}, kTray}, 1, {1, 1}, false, {}, {kAtOnce}},
      {"same cell as the other square", {unit, unit}, {{2, 2}, kTray}, 1, {2, 2}, true, {kInterior}, {}},
      {"crossing bars", {rect(3, 1), rect(1, 3)}, {kTray, {1, 0}}, 0, {0, 1}, true, {"intersected"}, {kAtOnce}},
      {"vertex inside the other square", {big, big}, {{0, 0}, kTray}, 1, {1, 1}, true, {kAtOnce}, {}},
      {"triangle vertex on an edge from outside", {big, vee}, {{0, 0}, kTray}, 1, {0, 2}, false, {}, {kAtOnce}},
      {"triangle vertex pushed in", {big, veeDeep}, {{0, 0}, kTray}, 1, {0, 2}, true, {kAtOnce}, {"intersected"}},
      {"short edges: the probe passes the touching vertex",
       {big, shortVee},
       {{0, 0}, kTray},
       1,
       {0, 2},
       true,
       {"isinsideTrue"},
       {kAtOnce}},
      {"vertex within the tolerance", {big, veeShallow}, {{0, 0}, kTray}, 1, {0, 2}, true, {"intersected"}, {kAtOnce}},
      {"edge from a vertex on the outline into it",
       {big, chord},
       {{0, 0}, kTray},
       1,
       {0, 0},
       true,
       {"isinsideTrue"},
       {}},
      {"other edge from its vertex into the dropped",
       {square(3), dart},
       {kTray, {0, 0}},
       0,
       {0, 0},
       true,
       {"isinsideTrue"},
       {}},
      {"own earlier cell is skipped", {big}, {{0, 0}}, 0, {0, 0}, false, {}, {}},
      {"own cell skipped, other piece still seen", {big, big}, {{0, 0}, {1, 1}}, 0, {0, 0}, true, {"intersected"}, {}},
      {"tray piece ignored whatever its y", {unit, rect(3, 3)}, {kTray, {-1, 0}}, 0, {0, 0}, false, {}, {}},
      {"a piece at x = -2 is on the board", {unit, rect(3, 3)}, {kTray, {-2, 0}}, 0, {0, 0}, true, {}, {}},
      {"dropped square covers a placed one", {square(4), unit}, {kTray, {1, 1}}, 0, {0, 0}, true, {kReverse}, {}},
      {"placed square far away", {square(4), unit}, {kTray, {6, 6}}, 0, {0, 0}, false, {}, {}},
      {"short placed list: missing entries are off the board", {unit, unit}, {kTray}, 0, {0, 0}, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Notes notes;
    EXPECT_EQ(checkIntersection(c.outlines, c.placed, c.myId, c.cell, notes.log), c.overlaps);
    for (const auto& line : c.mustLog) EXPECT_TRUE(notes.has(line)) << "missing log line " << line;
    for (const auto& line : c.mustNotLog) EXPECT_FALSE(notes.has(line)) << "unexpected log line " << line;
    EXPECT_TRUE(notes.errors.empty());
  }
}

TEST(CheckIntersection, LeavesItsInputsAlone) {
  const std::vector<Outline> outlines = {square(2), square(2)};
  const std::vector<Vec2> placed = {{0, 0}, kTray};
  const auto outlinesCopy = outlines;
  const auto placedCopy = placed;
  EXPECT_TRUE(checkIntersection(outlines, placed, 1, {1, 1}, {}));
  EXPECT_EQ(outlines, outlinesCopy);
  EXPECT_EQ(placed, placedCopy);
}

TEST(CheckIntersection, BadPieceIndexIsRefusedWithOneLine) {
  const std::vector<Outline> outlines = {square(1)};
  for (int id : {-1, 1, 7}) {
    SCOPED_TRACE(id);
    Notes notes;
    EXPECT_TRUE(checkIntersection(outlines, {kTray}, id, {0, 0}, notes.log));
    ASSERT_EQ(notes.errors.size(), 1u);
    EXPECT_NE(notes.errors[0].find("is not a piece of this level"), std::string::npos) << notes.errors[0];
    EXPECT_TRUE(notes.lines.empty());
  }
}

// A 4 x 2 board cut into two triangles, a square, an L and a triangle with a vertex on another's edge.
// Every order of placing them, each piece at its target, must be accepted.
TEST(CheckIntersection, ExactTilingAcceptedInEveryOrder) {
  const std::vector<Outline> outlines = {
      {{0, 0}, {2, 0}, {2, 2}, {0, 0}},                            // lower-right half of the left 2x2
      {{0, 0}, {2, 2}, {0, 2}, {0, 0}},                            // upper-left half of it
      {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},                    // unit square at (2, 0)
      {{0, 0}, {1, 0}, {1, 2}, {-1, 2}, {-1, 1}, {0, 1}, {0, 0}},  // L from (3,0) up and left to (2,2)
  };
  const std::vector<Vec2> targets = {{0, 0}, {0, 0}, {2, 0}, {3, 0}};
  std::vector<int> order(outlines.size());
  std::iota(order.begin(), order.end(), 0);
  int orders = 0;
  do {
    std::vector<Vec2> placed(outlines.size(), kTray);
    for (int id : order) {
      ASSERT_FALSE(checkIntersection(outlines, placed, id, targets[id], {}))
          << "piece " << id << " refused after " << orders << " orders";
      placed[id] = targets[id];
    }
    ++orders;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(orders, 24);
}

// Every piece of that tiling moved one cell off its target overlaps a neighbour.
TEST(CheckIntersection, TilingPieceMovedOffTargetIsRefused) {
  const std::vector<Outline> outlines = {
      {{0, 0}, {2, 0}, {2, 2}, {0, 0}},
      {{0, 0}, {2, 2}, {0, 2}, {0, 0}},
      {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
      {{0, 0}, {1, 0}, {1, 2}, {-1, 2}, {-1, 1}, {0, 1}, {0, 0}},
  };
  const std::vector<Vec2> targets = {{0, 0}, {0, 0}, {2, 0}, {3, 0}};
  // Every one-cell move along x that keeps the piece's box on the 4 x 2 board (wider moves are the
  // grid test's business): piece 0 and 1 are 2 wide, 2 is 1 wide, the L spans x -1 to 1 of its origin.
  const std::vector<std::pair<int, Vec2>> moves = {{0, {1, 0}}, {1, {1, 0}}, {2, {1, 0}}, {2, {3, 0}}, {3, {2, 0}}};
  for (const auto& [id, cell] : moves) {
    {
      std::vector<Vec2> placed = targets;
      SCOPED_TRACE(testing::Message() << "piece " << id << " to (" << cell.x << ", " << cell.y << ")");
      EXPECT_TRUE(checkIntersection(outlines, placed, id, cell, {}));
    }
  }
}

}  // namespace
}  // namespace Quorvel_tangram
