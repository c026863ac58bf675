// Partition state, the look's cost of a piece, and annealing by half-cell moves.
#include "tools/levels/partition.h"

#include <algorithm>
#include <cmath>

namespace Quorvel_tangram::levels {

// Scores and reshapes a board whose quarter-cell atoms each carry a piece label. The flat label
// array is the whole lasting state; outlines, areas and costs are worked out from it afresh by
// scanning. Both anneal and perturb let propose draw a half cell and a receiving piece, relabel
// its two atoms, judge the result and put the labels back when it is refused; anneal judges by
// cost, perturb by the hard limits. Every atom needs a label from 0 to k-1 before anneal runs,
// because labels index its tables directly.
double minWidth(const std::vector<IPoint>& ring) {
  static constexpr int kDir[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
  double best = 1e9;
  for (const auto& d : kDir) {
    int lo = 1 << 30, hi = -(1 << 30);
    for (const IPoint& q : ring) {
      const int v = q.x * d[0] + q.y * d[1];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // The two diagonal projections are stretched by sqrt 2, so dividing by the direction's length
    // brings them back to cells: a 2 x 2 square spans 0 to 4 on (1, 1), 4 / 1.414 = 2.83, and the
    // axis width of 2 wins.
    best = std::min(best, (hi - lo) / std::hypot(double(d[0]), double(d[1])));
  }
  return best;
}

Partition::Partition(int n, int k) : n_(n), k_(k), labels_(4 * n * n, -1) {}

Shape Partition::atomsOf(int p) const {
  Shape s;
  for (int i = 0; i < static_cast<int>(labels_.size()); ++i)
    if (labels_[i] == p) s.push_back(atomAt(n_, i));
  return s;  // already in atomIndex order
}

double Partition::area(int p) const {
  return 0.25 * static_cast<double>(std::count(labels_.begin(), labels_.end(), p));
}

bool Partition::allValid() const {
  // The loop below asks only for labels 0 to k-1, so atoms still at -1 would slip through it.
  if (std::count(labels_.begin(), labels_.end(), -1) != 0) return false;
  for (int p = 0; p < k_; ++p)
    if (!outlineOf(atomsOf(p))) return false;
  return true;
}

double Partition::pieceCost(int p, const ShapeGoals& g) const {
  const Shape s = atomsOf(p);
  const auto ring = outlineOf(s);
  if (!ring) return 1e9;
  const double a = 0.25 * static_cast<double>(s.size());
  const double w = minWidth(*ring);
  // Too many corners or a strip: steep but finite, so annealing can still walk out of it.
  const double excess =
      std::max(0, static_cast<int>(ring->size()) - g.maxCorners) + std::max(0.0, a / (w * w) - g.maxElongation);
  double perimeter = 0;
  for (std::size_t i = 0; i < ring->size(); ++i) {
    const IPoint u = (*ring)[i], v = (*ring)[(i + 1) % ring->size()];
    perimeter += std::hypot(double(v.x - u.x), double(v.y - u.y));
  }
  IPoint lo, hi;
  cellBounds(s, lo, hi);
  const int over = std::max(0, hi.x - lo.x - g.maxSide) + std::max(0, hi.y - lo.y - g.maxSide);
  const double dev = (a - g.targetArea) / g.targetArea;
  // With the default goals a 2 x 2 square with four vertices costs 8 * 8 / 4 = 16 for its
  // perimeter plus 1.5 for the fourth corner, 17.5 in all; its area meets the target and no limit
  // is exceeded.
  return g.compactness * perimeter * perimeter / a + g.corners * double(ring->size() - 3) + g.balance * dev * dev +
         60.0 * over + 30.0 * excess;
}

bool Partition::acceptable(int p, const ShapeGoals& g) const {
  const Shape s = atomsOf(p);
  const auto ring = outlineOf(s);
  if (!ring || static_cast<int>(ring->size()) > g.maxCorners) return false;
  const double w = minWidth(*ring);
  IPoint lo, hi;
  cellBounds(s, lo, hi);
  return 0.25 * static_cast<double>(s.size()) / (w * w) <= g.maxElongation && hi.x - lo.x <= g.maxSide &&
         hi.y - lo.y <= g.maxSide;
}

double Partition::totalCost(const ShapeGoals& g) const {
  double sum = 0;
  for (int p = 0; p < k_; ++p) sum += pieceCost(p, g);
  return sum;
}

int Partition::oversize(const ShapeGoals& g) const {
  int count = 0;
  for (int p = 0; p < k_; ++p) {
    IPoint lo, hi;
    cellBounds(atomsOf(p), lo, hi);
    if (hi.x - lo.x > g.maxSide || hi.y - lo.y > g.maxSide) ++count;
  }
  return count;
}

bool Partition::propose(Rng& rng, Atom& h0, Atom& h1, int& from, int& to) const {
  const Atom a = atomAt(n_, rng.below(4 * n_ * n_));
  from = label(a);
  // A half cell is two neighbouring quarters {t, t+1}; it moves only when both belong to one piece,
  // which keeps every cell whole or cut along one diagonal.
  const int first = rng.below(2) ? a.t : (a.t + 3) % 4;
  // The drawn quarter pairs with the next or the previous one: a.t = 0 gives {0, 1} or, wrapping
  // round, {3, 0}.
  h0 = {a.x, a.y, first};
  h1 = {a.x, a.y, (first + 1) % 4};
  if (label(h0) != from || label(h1) != from) return false;
  int options[4];
  int count = 0;
  for (const Atom& q : {outerNeighbour(h0), outerNeighbour(h1), Atom{a.x, a.y, (first + 2) % 4}}) {
    if (!inside(q)) continue;
    const int l = label(q);
    // A piece bordering the half cell on two sides is listed twice and so is drawn twice as often.
    if (l != from && l >= 0) options[count++] = l;
  }
  if (count == 0) return false;
  to = options[rng.below(count)];
  return true;
}

void Partition::perturb(Rng& rng, const ShapeGoals& g, int moves, const std::vector<bool>& restrict) {
  for (int tries = 0; moves > 0 && tries < 200 * moves; ++tries) {
    Atom h0, h1;
    int from, to;
    if (!propose(rng, h0, h1, from, to)) continue;
    if (!restrict.empty() && !restrict[from] && !restrict[to]) continue;
    set(h0, to);
    set(h1, to);
    if (acceptable(from, g) && acceptable(to, g)) {
      --moves;
    } else {
      set(h0, from);
      set(h1, from);
    }
  }
}

void Partition::anneal(Rng& rng, const ShapeGoals& g, int steps, double t0, const std::vector<bool>& restrict) {
  std::vector<double> cost(k_);
  std::vector<Shape> look(k_);  // each piece moved to the origin, to spot translates
  for (int p = 0; p < k_; ++p) {
    cost[p] = pieceCost(p, g);
    look[p] = atOrigin(atomsOf(p));
  }
  // Two pieces of one shape always swap, so every such pair costs as much as a badly sized piece.
  auto twins = [&](int p, const Shape& s) {
    int count = 0;
    for (int q = 0; q < k_; ++q) count += q != p && look[q] == s;
    return count;
  };
  auto allowed = [&](int p) { return restrict.empty() || restrict[p]; };
  for (int step = 0; step < steps; ++step) {
    const double temp = t0 * (1.0 - double(step) / steps) + 1e-6;
    Atom h0, h1;
    int from, to;
    if (!propose(rng, h0, h1, from, to)) continue;
    if (!allowed(from) && !allowed(to)) continue;
    set(h0, to);
    set(h1, to);
    const double cFrom = pieceCost(from, g), cTo = pieceCost(to, g);
    // A match with a third piece adds 40, while a match between from and to is seen from both
    // sides and adds 80; the sum after the move counts the same way, so the difference stays
    // consistent.
    const double before = cost[from] + cost[to] + 40.0 * (twins(from, look[from]) + twins(to, look[to]));
    const Shape lookFrom = cFrom < 1e8 ? atOrigin(atomsOf(from)) : Shape{};
    const Shape lookTo = cTo < 1e8 ? atOrigin(atomsOf(to)) : Shape{};
    const Shape oldFrom = look[from], oldTo = look[to];
    // twins compares against look, so both new shapes must be stored before the new total is
    // taken.
    look[from] = lookFrom;
    look[to] = lookTo;
    const double after = cFrom + cTo + 40.0 * (twins(from, lookFrom) + twins(to, lookTo));
    const double delta = after - before;
    // A worsening of 2 at temperature 1 passes with probability exp(-2), about 0.14. The random
    // number is drawn only for valid moves that worsen the cost, so reordering these tests changes
    // the result for a given seed.
    if (cFrom < 1e8 && cTo < 1e8 && (delta <= 0 || rng.unit() < std::exp(-delta / temp))) {
      cost[from] = cFrom;
      cost[to] = cTo;
    } else {
      set(h0, from);
      set(h1, from);
      look[from] = oldFrom;
      look[to] = oldTo;
    }
  }
}

}  // namespace Quorvel_tangram::levels
