// Straight cuts: split the neediest piece along a grid or 45-degree line until there are k convex pieces.
#include <algorithm>
#include <cmath>

#include "tools/levels/partition.h"

namespace Quorvel_tangram::levels {
namespace {

// Six times the atom's centroid, in grid units: integers, never on a cut line.
IPoint centroid6(Atom a) {
  static constexpr IPoint kCorner[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  const IPoint v0 = kCorner[a.t], v1 = kCorner[(a.t + 1) % 4];
  return {6 * a.x + v0.x + v1.x + 1, 6 * a.y + v0.y + v1.y + 1};
}

// Side of atom a for line kind (0: x = c, 1: y = c, 2: x - y = c, 3: x + y = c).
bool below(Atom a, int kind, int c) {
  const IPoint m = centroid6(a);
  switch (kind) {
    case 0: return m.x < 6 * c;
    case 1: return m.y < 6 * c;
    case 2: return m.x - m.y < 6 * c;
    default: return m.x + m.y < 6 * c;
  }
}

// How bad one side of a cut looks, given how many pieces it is still to become; negative when refused.
double sideScore(const Shape& side, double target, const ShapeGoals& g) {
  const auto ring = outlineOf(side);
  if (!ring) return -1;
  const double a = 0.25 * static_cast<double>(side.size());
  const double parts = std::max(1.0, std::round(a / target));
  const double w = minWidth(*ring);
  const double elongation = a / (w * w * parts);
  if (elongation > g.maxElongation) return -1;
  IPoint lo, hi;
  cellBounds(side, lo, hi);
  const bool final = parts <= 1.0;
  if (final && (static_cast<int>(ring->size()) > g.maxCorners || hi.x - lo.x > g.maxSide || hi.y - lo.y > g.maxSide))
    return -1;
  return 0.15 * elongation + (final ? 0.05 * double(ring->size() - 3) : 0.0);
}

struct Cut {
  int kind, c;
  double score;
};

}  // namespace

bool cutRegions(Partition& part, Rng& rng, const ShapeGoals& g, double diagonalBias) {
  const int n = part.n(), k = part.k();
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      for (int t = 0; t < 4; ++t) part.set({x, y, t}, 0);
  const double target = double(n) * n / k;
  for (int pieces = 1; pieces < k; ++pieces) {
    // Cut the piece that most needs it: too wide or tall first, then the largest.
    int victim = 0;
    double worst = -1;
    for (int p = 0; p < pieces; ++p) {
      IPoint lo, hi;
      cellBounds(part.atomsOf(p), lo, hi);
      const double need = part.area(p) + (std::max(hi.x - lo.x, hi.y - lo.y) > g.maxSide ? 1000 : 0) + rng.unit() * 0.1;
      if (need > worst) worst = need, victim = p;
    }
    const Shape atoms = part.atomsOf(victim);
    const double a = 0.25 * static_cast<double>(atoms.size());
    const int parts = std::max(2, static_cast<int>(std::lround(a / target)));
    const double wanted = a * (parts / 2) / parts;  // the smaller side's ideal area
    std::vector<Cut> cuts;
    Shape left, right;
    for (int kind = 0; kind < 4; ++kind) {
      const int lo = kind == 2 ? -n : 0, hi = kind == 3 ? 2 * n : n;
      for (int c = lo; c <= hi; ++c) {
        left.clear();
        right.clear();
        for (const Atom& at : atoms) (below(at, kind, c) ? left : right).push_back(at);
        if (left.empty() || right.empty()) continue;
        const double side = 0.25 * static_cast<double>(left.size());
        const double err = std::min(std::fabs(side - wanted), std::fabs(a - side - wanted)) / a;
        if (err > 0.25) continue;
        const double s1 = sideScore(left, target, g), s2 = sideScore(right, target, g);
        if (s1 < 0 || s2 < 0) continue;
        const double bias = kind >= 2 ? diagonalBias : 1.0 - diagonalBias;
        cuts.push_back({kind, c, 2.0 * err + s1 + s2 - 0.3 * bias + 0.25 * rng.unit()});
      }
    }
    if (cuts.empty()) return false;
    const Cut best =
        *std::min_element(cuts.begin(), cuts.end(), [](const Cut& l, const Cut& r) { return l.score < r.score; });
    for (const Atom& at : atoms)
      if (below(at, best.kind, best.c)) part.set(at, pieces);
  }
  return part.allValid();
}

}  // namespace Quorvel_tangram::levels
