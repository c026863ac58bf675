// Level checks: exact tiling on atoms, the game's own grid-inside, overlap and tray rules, uniqueness.
#include "tools/levels/checker.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/overlap_check.h"
#include "core/rules/board_rules.h"
#include "tools/levels/exact_cover.h"
#include "tools/levels/grid.h"

namespace Quorvel_tangram::levels {
namespace {

constexpr int kMaxBoard = 16;        // the tiling search's limit
constexpr int kMaxPieces = 64;       // far beyond any tray, and keeps the pairwise tests short
constexpr double kMaxAreaRatio = 3;  // pieces of one level stay of comparable size

// Stream formatting keeps whole coordinates short: (3, 4) rather than the 3.000000 that
// std::to_string gives for a float.
std::string point(double x, double y) {
  std::ostringstream s;
  s << "(" << x << ", " << y << ")";
  return s.str();
}

// Below 1e6 a float still holds each integer exactly, so the later casts to int and the area
// products lose nothing. NaN and infinity fail the first test.
bool whole(float v) { return std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e6f; }

// Signed area of a closed ring: the last point must repeat the first, since no wrap-around edge is
// added. The sign follows the winding, so callers take the absolute value. For (0,0), (1,0),
// (0,1), (0,0) the sum is 1 and the area 0.5.
double shoelace(const std::vector<Vec2>& ring) {
  double sum = 0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i)
    sum += double(ring[i].x) * ring[i + 1].y - double(ring[i + 1].x) * ring[i].y;
  return sum / 2;
}

// Gathers the faults of one level in a single pass, so one run can report several. The steps share
// the members below and depend on their order: outline() fills what coverage(), uniqueness() and
// sizes() read. An instance is meant for one run, as faults and areas are only ever appended.
class LevelCheck {
 public:
  LevelCheck(const LoadedLevel& level, const SceneSizes& sizes, const std::string& file, int line)
      : lv_(level), sizes_(sizes), file_(file), line_(line) {}

  // The atom-based steps need every outline to be exact, so exact_ gates them; coverage() can
  // clear it too, which spares the search a level already known not to tile. The grid, overlap and
  // tray tests work on the raw outlines and run regardless.
  std::vector<LevelFault> run() {
    if (!board()) return faults_;
    for (int p = 0; p < k_; ++p) outline(p);
    if (exact_) coverage();
    gridInside();
    overlapPairs();
    if (exact_) uniqueness();
    tray();
    sizes();
    return faults_;
  }

 private:
  // Piece -1 marks a fault of the level as a whole.
  void fault(int piece, const std::string& message) { faults_.push_back({file_, line_, piece, message}); }

  // Returns false when the later steps could not run at all: they size their tables from n_ and k_
  // and index the outlines and targets in parallel.
  bool board() {
    n_ = lv_.gridSizeX;
    k_ = static_cast<int>(lv_.tangramPoints.size());
    if (lv_.gridSizeX != lv_.gridSizeY)
      fault(-1, "board is " + std::to_string(lv_.gridSizeX) + " x " + std::to_string(lv_.gridSizeY) + ", not square");
    if (n_ < 1 || n_ > kMaxBoard || lv_.gridSizeY != n_) {
      fault(-1, "board size " + std::to_string(n_) + " outside 1 .. " + std::to_string(kMaxBoard));
      return false;
    }
    if (k_ == 0 || k_ > kMaxPieces) {
      fault(-1, "level has " + std::to_string(k_) + " pieces, outside 1 .. " + std::to_string(kMaxPieces));
      return false;
    }
    if (static_cast<int>(lv_.tangramPositions.size()) != k_) {
      fault(-1, "outline and target counts differ");
      return false;
    }
    onBoard_.assign(k_, {});
    return true;
  }

  void outline(int p) {
    const std::vector<Vec2>& v = lv_.tangramPoints[p];
    const Vec2 o = lv_.tangramPositions[p];
    // The smallest closed ring is a triangle: three corners plus the repeated first point, hence
    // 4.
    if (v.size() < 4 || !(v.front() == v.back())) {
      fault(p, "outline is not a closed ring of at least three corners");
      exact_ = false;
      return;
    }
    if (!whole(o.x) || !whole(o.y)) {
      fault(p, "target " + point(o.x, o.y) + " is not a grid point");
      exact_ = false;
      return;
    }
    float minX = v[0].x, minY = v[0].y;
    for (const Vec2& q : v) {
      if (!whole(q.x) || !whole(q.y)) {
        fault(p, "vertex " + point(q.x, q.y) + " is not on a grid point");
        exact_ = false;
        return;
      }
      minX = std::min(minX, q.x);
      minY = std::min(minY, q.y);
    }
    if (minX != 0 || minY != 0)
      fault(p, "outline's bounding box starts at " + point(minX, minY) + ", not at the piece origin (0, 0)");
    const std::size_t m = v.size() - 1;
    for (std::size_t i = 0; i < m; ++i) {
      // c is the point after b. On the last edge b is the closing point, equal to v[0], so the
      // next corner is v[1]: with m = 3 and i = 2, i + 2 = 4 passes the end and wraps.
      const Vec2 a = v[i], b = v[i + 1], c = i + 2 <= m ? v[i + 2] : v[1];
      const float dx = b.x - a.x, dy = b.y - a.y;
      if (!(dx == 0 || dy == 0 || std::fabs(dx) == std::fabs(dy))) {
        fault(p,
              "edge " + point(a.x, a.y) + " - " + point(b.x, b.y) + " follows neither a grid line nor a cell diagonal");
        exact_ = false;
        return;
      }
      // Cross product of the two edges meeting at b; zero means they are parallel, or one has no
      // length. This leaves exact_ set, as a spare point does not change the area covered.
      const double cr = double(dx) * (c.y - b.y) - double(dy) * (c.x - b.x);
      if (cr == 0) fault(p, "redundant point " + point(b.x, b.y) + " on a straight edge");
    }
    std::vector<DPoint> ring;
    IPoint lo{1 << 20, 1 << 20}, hi{-(1 << 20), -(1 << 20)};
    for (const Vec2& q : v) {
      const int x = static_cast<int>(q.x + o.x), y = static_cast<int>(q.y + o.y);
      ring.push_back({double(x), double(y)});
      lo = {std::min(lo.x, x), std::min(lo.y, y)};
      hi = {std::max(hi.x, x), std::max(hi.y, y)};
    }
    if (lo.x < 0 || lo.y < 0 || hi.x > n_ || hi.y > n_) {
      fault(p, "sticks out of the board: its box at the target spans " + point(lo.x, lo.y) + " - " + point(hi.x, hi.y));
      exact_ = false;
      return;
    }
    // The atom lookup in coverage() is indexed by board cell, so atoms are taken only after the
    // box is known to lie on the board.
    const Shape atoms = atomsInsideRing(ring, lo, hi);
    const double area = std::fabs(shoelace(v));
    area_.push_back(area);
    // Each atom is a quarter of a cell, so a simple outline's area must equal a quarter of its
    // atom count: half a cell gives 0.5 and 2 atoms. Where a ring crosses itself, the shoelace sum
    // can cancel or double parts and the two disagree. The zero test catches a collapsed ring, for
    // which both could be 0.
    if (std::fabs(area - 0.25 * static_cast<double>(atoms.size())) > 1e-9 || area == 0) {
      fault(p, "outline crosses or touches itself");
      exact_ = false;
      return;
    }
    onBoard_[p] = atoms;
  }

  // Paints each piece's atoms into a table of the board, four per cell. An atom already painted is
  // an overlap, one left at -1 is a gap.
  void coverage() {
    std::vector<int> owner(4 * n_ * n_, -1);
    std::vector<std::vector<bool>> reported(k_, std::vector<bool>(k_, false));
    for (int p = 0; p < k_; ++p) {
      for (const Atom& a : onBoard_[p]) {
        int& o = owner[atomIndex(n_, a)];
        // One report per pair of pieces, however many atoms they share.
        if (o >= 0 && !reported[o][p]) {
          reported[o][p] = true;
          fault(p, "overlaps piece " + std::to_string(o) + " at cell " + point(a.x, a.y));
          exact_ = false;
        }
        o = p;
      }
    }
    int gaps = 0;
    Atom first{};
    for (int i = 0; i < 4 * n_ * n_; ++i)
      if (owner[i] < 0 && gaps++ == 0) first = atomAt(n_, i);
    if (gaps > 0) {
      // Name a piece beside the gap, so the report points at the outline to mend.
      int beside = -1;
      // The first two candidates are the adjoining atoms in the same cell, the third lies across
      // the cell's outer edge and may be off the board. If none has an owner, beside stays -1 and
      // the gap is reported for the whole level.
      for (const Atom& q : {Atom{first.x, first.y, (first.t + 1) % 4}, Atom{first.x, first.y, (first.t + 3) % 4},
                            outerNeighbour(first)})
        if (beside < 0 && q.x >= 0 && q.y >= 0 && q.x < n_ && q.y < n_) beside = owner[atomIndex(n_, q)];
      std::ostringstream cellsText;
      cellsText << gaps * 0.25;
      fault(beside, "gap of " + cellsText.str() + " cells beside it, first at cell " + point(first.x, first.y));
      exact_ = false;
    }
    double sum = 0;
    for (double a : area_) sum += a;
    // Exact comparison is sound here: corners are whole numbers, so areas are multiples of 0.5,
    // which a double holds exactly. An overlap and a gap of equal size leave this sum right, so it
    // does not replace the atom count.
    if (sum != double(n_) * n_) {
      std::ostringstream text;
      text << "pieces' areas sum to " << sum << ", the board holds " << n_ * n_;
      fault(-1, text.str());
    }
  }

  void gridInside() {
    for (int p = 0; p < k_; ++p) {
      const Vec2 ext = gridBoxExtent(outlineGridBox(lv_.tangramPoints[p]));
      if (!boxInsideGrid(lv_.tangramPositions[p], ext, lv_.gridSizeX, lv_.gridSizeY))
        fault(p, "its box does not pass the grid-inside test at its target " +
                     point(lv_.tangramPositions[p].x, lv_.tangramPositions[p].y));
    }
  }

  // Places one other piece at a time, with the rest at (-1, -1), so that a refusal names the pair
  // responsible. Each pair is tried in both orders, since either piece may be dropped first.
  void overlapPairs() {
    std::vector<Vec2> poses(k_, Vec2{-1, -1});
    for (int other = 0; other < k_; ++other) {
      poses[other] = lv_.tangramPositions[other];
      for (int p = 0; p < k_; ++p) {
        if (p == other) continue;
        if (checkIntersection(lv_.tangramPoints, poses, p, lv_.tangramPositions[p]))
          fault(p, "dropping it on its target is refused by the overlap test with piece " + std::to_string(other) +
                       " already placed");
      }
      poses[other] = Vec2{-1, -1};
    }
  }

  void uniqueness() {
    std::vector<Shape> shapes(k_);
    std::vector<IPoint> origins(k_);
    for (int p = 0; p < k_; ++p) shapes[p] = atOrigin(onBoard_[p], &origins[p]);
    // Equal shapes at the origin give a second solution by swapping. The break keeps it to one
    // report per piece, against the lowest-numbered match.
    for (int q = 1; q < k_; ++q)
      for (int p = 0; p < q; ++p)
        if (shapes[p] == shapes[q]) {
          fault(q, "is a translate of piece " + std::to_string(p) + ", so the two can swap");
          break;
        }
    // Two tilings are enough to decide: they differ from each other, so at most one can match the
    // level's own targets.
    const TilingCount tc = countTilings(n_, shapes, 2, 50'000'000);
    if (tc.aborted) {
      fault(-1, "uniqueness search gave up");
      return;
    }
    for (const Tiling& t : tc.tilings) {
      std::string moved;
      int firstMoved = -1;
      for (int p = 0; p < k_; ++p) {
        // A piece standing at its own target is not part of the difference; a tiling in which none
        // moved is the intended solution.
        if (t[p] == origins[p]) continue;
        if (firstMoved < 0) firstMoved = p;
        moved += (moved.empty() ? "" : ", ") + std::to_string(p) + " at " + point(t[p].x, t[p].y);
      }
      if (firstMoved >= 0) {
        fault(firstMoved, "a second tiling exists, with piece " + moved);
        return;
      }
    }
    if (tc.count == 0) fault(-1, "the tiling search finds no tiling");
  }

  // Lays the pieces out with the shared tray functions and tests the resulting rectangles. The
  // tray is centred on the origin, as only positions relative to one another matter.
  void tray() {
    const TrayLayout layout = trayLayout(k_, sizes_.trayWidth);
    const Vec2 traySize{sizes_.trayWidth, sizes_.trayHeight};
    const Vec3 centre{0, 0, 0};
    const float cell = sizes_.boardWidth / static_cast<float>(lv_.gridSizeX);
    std::vector<Rect> rects(k_);
    constexpr float eps = 1e-4f;
    for (int p = 0; p < k_; ++p) {
      const GridBox vb = outlineVertexBounds(lv_.tangramPoints[p]);
      // Outline units are cells, so they are scaled by the cell's size on the board and then by
      // the tray's shrink: 3 cells of size 2 at shrink 0.5 come to 3 wide.
      const Vec2 size = (vb.max - vb.min) * (cell * layout.shrink);
      rects[p] = trayPieceRect(layout, p, centre, traySize, size, vb.min * (cell * layout.shrink));
      const Rect slot = traySlotRect(layout, p, centre, traySize);
      const Rect& r = rects[p];
      // A piece too wide cannot fit sideways wherever it stands, so the else keeps the position
      // test from reporting the same cause twice. Height works alike.
      if (r.width > slot.width + eps)
        fault(p, "too wide for its tray slot: " + std::to_string(r.width) + " > " + std::to_string(slot.width));
      else if (r.x < slot.x - eps || r.x + r.width > slot.x + slot.width + eps)
        fault(p, "sticks out of its tray slot sideways");
      if (r.height > slot.height + eps)
        fault(p, "too tall for its tray slot: " + std::to_string(r.height) + " > " + std::to_string(slot.height));
      else if (r.y < slot.y - eps || r.y + r.height > slot.y + slot.height + eps)
        fault(p, "sticks out of its tray slot vertically");
    }
    for (int p = 0; p < k_; ++p)
      for (int q = 0; q < p; ++q) {
        const Rect &a = rects[p], &b = rects[q];
        // Here eps works the strict way: pieces need a gap above 1e-4 on at least one axis, so
        // rectangles that merely meet count as touching.
        const bool apart = a.x > b.x + b.width + eps || b.x > a.x + a.width + eps || a.y > b.y + b.height + eps ||
                           b.y > a.y + a.height + eps;
        if (!apart) fault(p, "touches piece " + std::to_string(q) + " in the tray");
      }
  }

  void sizes() {
    // area_ gets an entry only for outlines that reach the area step. With any missing, its
    // indexes would no longer be piece numbers, and the fault below would name the wrong piece.
    if (static_cast<int>(area_.size()) != k_) return;
    const auto [lo, hi] = std::minmax_element(area_.begin(), area_.end());
    // Areas 1 and 3 pass, 0.5 and 2 give a ratio of 4 and fail. The first test avoids dividing by
    // zero.
    if (*lo > 0 && *hi / *lo > kMaxAreaRatio)
      fault(static_cast<int>(lo - area_.begin()), "area " + std::to_string(*lo) + " is too small beside piece " +
                                                      std::to_string(hi - area_.begin()) + " of area " +
                                                      std::to_string(*hi));
  }

  // Held by reference, so the level must outlive the check.
  const LoadedLevel& lv_;
  SceneSizes sizes_;
  std::string file_;
  int line_;
  int n_ = 0;
  int k_ = 0;
  // True while every outline can be trusted as a set of atoms and no gap or overlap was found;
  // never set back once cleared.
  bool exact_ = true;
  // Each piece's atoms at its target, by piece number; empty for an outline that was rejected.
  std::vector<Shape> onBoard_;
  std::vector<double> area_;
  std::vector<LevelFault> faults_;
};

}  // namespace

std::vector<LevelFault> checkLevel(const LoadedLevel& level, const SceneSizes& sizes, const std::string& file,
                                   int line) {
  return LevelCheck(level, sizes, file, line).run();
}

// Formats a fault as file:line: message, with the piece number before the message unless the fault
// concerns the whole level.
std::string describe(const LevelFault& f) {
  std::string s = f.file + ":" + std::to_string(f.line) + ": ";
  if (f.piece >= 0) s += "piece " + std::to_string(f.piece) + ": ";
  return s + f.message;
}

}  // namespace Quorvel_tangram::levels
