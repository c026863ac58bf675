// Partition state, the look's cost of a piece, and annealing by half-cell moves.
#include "tools/levels/partition.h"

#include <algorithm>
#include <cmath>

namespace Quorvel_tangram::levels {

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
  if (std::count(labels_.begin(), labels_.end(), -1) != 0) return false;
  for (int p = 0; p < k_; ++p)
    if (!outlineOf(atomsOf(p))) return false;
  return true;
}

double Partition::pieceCost(int p, const ShapeGoals& g) const {
  const Shape s = atomsOf(p);
  const auto ring = outlineOf(s);
  if (!ring || static_cast<int>(ring->size()) > g.maxCorners) return 1e9;
  const double a = 0.25 * static_cast<double>(s.size());
  const double w = minWidth(*ring);
  if (a / (w * w) > g.maxElongation) return 1e9;
  double perimeter = 0;
  for (std::size_t i = 0; i < ring->size(); ++i) {
    const IPoint u = (*ring)[i], v = (*ring)[(i + 1) % ring->size()];
    perimeter += std::hypot(double(v.x - u.x), double(v.y - u.y));
  }
  IPoint lo, hi;
  cellBounds(s, lo, hi);
  const int over = std::max(0, hi.x - lo.x - g.maxSide) + std::max(0, hi.y - lo.y - g.maxSide);
  const double dev = (a - g.targetArea) / g.targetArea;
  return g.compactness * perimeter * perimeter / a + g.corners * double(ring->size() - 3) + g.balance * dev * dev +
         60.0 * over;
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

void Partition::anneal(Rng& rng, const ShapeGoals& g, int steps, double t0, const std::vector<bool>& restrict) {
  std::vector<double> cost(k_);
  for (int p = 0; p < k_; ++p) cost[p] = pieceCost(p, g);
  auto allowed = [&](int p) { return restrict.empty() || restrict[p]; };
  for (int step = 0; step < steps; ++step) {
    const double temp = t0 * (1.0 - double(step) / steps) + 1e-6;
    const Atom a = atomAt(n_, rng.below(4 * n_ * n_));
    const int from = label(a);
    // A half cell is two neighbouring quarters {t, t+1}; it moves only when both belong to one piece,
    // which keeps every cell whole or cut along one diagonal.
    const int first = rng.below(2) ? a.t : (a.t + 3) % 4;
    const Atom h0{a.x, a.y, first}, h1{a.x, a.y, (first + 1) % 4};
    if (label(h0) != from || label(h1) != from) continue;
    int options[4];
    int count = 0;
    for (const Atom& q : {outerNeighbour(h0), outerNeighbour(h1), Atom{a.x, a.y, (first + 2) % 4}}) {
      if (!inside(q)) continue;
      const int l = label(q);
      if (l != from && l >= 0) options[count++] = l;
    }
    if (count == 0) continue;
    const int to = options[rng.below(count)];
    if (!allowed(from) && !allowed(to)) continue;
    set(h0, to);
    set(h1, to);
    const double cFrom = pieceCost(from, g), cTo = pieceCost(to, g);
    const double delta = cFrom + cTo - cost[from] - cost[to];
    if (cFrom < 1e8 && cTo < 1e8 && (delta <= 0 || rng.unit() < std::exp(-delta / temp))) {
      cost[from] = cFrom;
      cost[to] = cTo;
    } else {
      set(h0, from);
      set(h1, from);
    }
  }
}

}  // namespace Quorvel_tangram::levels
