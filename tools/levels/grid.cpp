// Outline tracing of atom sets and the small shape helpers the generator and checker share.
#include "tools/levels/grid.h"

#include <algorithm>
#include <map>

namespace Quorvel_tangram::levels {
namespace {

// Cell corners in counter-clockwise order, doubled units relative to the cell's lower-left corner.
constexpr IPoint kCorner[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
constexpr IPoint kOuterStep[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

long long cross(IPoint a, IPoint b) { return static_cast<long long>(a.x) * b.y - static_cast<long long>(a.y) * b.x; }

}  // namespace

Atom outerNeighbour(Atom a) { return {a.x + kOuterStep[a.t].x, a.y + kOuterStep[a.t].y, (a.t + 2) % 4}; }

void normalizeOrder(Shape& s) {
  std::sort(s.begin(), s.end(), [](const Atom& a, const Atom& b) {
    if (a.y != b.y) return a.y < b.y;
    if (a.x != b.x) return a.x < b.x;
    return a.t < b.t;
  });
  s.erase(std::unique(s.begin(), s.end()), s.end());
}

void cellBounds(const Shape& s, IPoint& lo, IPoint& hi) {
  lo = {0, 0};
  hi = {0, 0};
  if (s.empty()) return;
  lo = {s[0].x, s[0].y};
  hi = {s[0].x + 1, s[0].y + 1};
  for (const Atom& a : s) {
    lo.x = std::min(lo.x, a.x);
    lo.y = std::min(lo.y, a.y);
    hi.x = std::max(hi.x, a.x + 1);
    hi.y = std::max(hi.y, a.y + 1);
  }
}

Shape translated(const Shape& s, int dx, int dy) {
  Shape out = s;
  for (Atom& a : out) {
    a.x += dx;
    a.y += dy;
  }
  return out;
}

Shape atOrigin(const Shape& s, IPoint* shift) {
  IPoint lo, hi;
  cellBounds(s, lo, hi);
  if (shift) *shift = lo;
  Shape out = translated(s, -lo.x, -lo.y);
  normalizeOrder(out);
  return out;
}

std::optional<std::vector<IPoint>> outlineOf(const Shape& shape) {
  if (shape.empty()) return std::nullopt;
  Shape s = shape;
  normalizeOrder(s);
  auto has = [&](Atom a) {
    return std::binary_search(s.begin(), s.end(), a, [](const Atom& l, const Atom& r) {
      if (l.y != r.y) return l.y < r.y;
      if (l.x != r.x) return l.x < r.x;
      return l.t < r.t;
    });
  };
  // Directed boundary edges in doubled units; each atom is a counter-clockwise triangle
  // corner t -> corner t+1 -> centre, and an edge is on the boundary when its neighbour is absent.
  std::multimap<IPoint, IPoint> next;
  std::size_t edges = 0;
  for (const Atom& a : s) {
    const IPoint base{2 * a.x, 2 * a.y};
    const IPoint v0{base.x + kCorner[a.t].x, base.y + kCorner[a.t].y};
    const IPoint v1{base.x + kCorner[(a.t + 1) % 4].x, base.y + kCorner[(a.t + 1) % 4].y};
    const IPoint c{base.x + 1, base.y + 1};
    if (!has(outerNeighbour(a))) next.emplace(v0, v1), ++edges;
    if (!has(Atom{a.x, a.y, (a.t + 1) % 4})) next.emplace(v1, c), ++edges;
    if (!has(Atom{a.x, a.y, (a.t + 3) % 4})) next.emplace(c, v0), ++edges;
  }
  // A vertex left by two boundary edges is a pinch: the piece would touch itself.
  for (auto it = next.begin(); it != next.end();) {
    if (next.count(it->first) != 1) return std::nullopt;
    it = next.upper_bound(it->first);
  }
  std::vector<IPoint> ring;
  IPoint start = next.begin()->first;
  IPoint p = start;
  do {
    ring.push_back(p);
    auto it = next.find(p);
    if (it == next.end()) return std::nullopt;
    p = it->second;
    if (ring.size() > edges) return std::nullopt;
  } while (!(p == start));
  if (ring.size() != edges) return std::nullopt;  // a second ring: a hole or a second part

  std::vector<IPoint> corners;
  const std::size_t m = ring.size();
  for (std::size_t i = 0; i < m; ++i) {
    const IPoint a = ring[(i + m - 1) % m], b = ring[i], c = ring[(i + 1) % m];
    if (cross({b.x - a.x, b.y - a.y}, {c.x - b.x, c.y - b.y}) != 0) corners.push_back(b);
  }
  if (corners.size() < 3) return std::nullopt;
  for (IPoint& q : corners) {
    if (q.x % 2 != 0 || q.y % 2 != 0) return std::nullopt;  // a corner at a cell centre
    q = {q.x / 2, q.y / 2};
  }
  auto first = std::min_element(corners.begin(), corners.end(),
                                [](IPoint a, IPoint b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  std::rotate(corners.begin(), first, corners.end());
  return corners;
}

Shape atomsInsideRing(const std::vector<DPoint>& ring, IPoint lo, IPoint hi) {
  static constexpr double kCx[4] = {0.5, 5.0 / 6.0, 0.5, 1.0 / 6.0};
  static constexpr double kCy[4] = {1.0 / 6.0, 0.5, 5.0 / 6.0, 0.5};
  Shape out;
  const std::size_t m = ring.size();
  for (int y = lo.y; y < hi.y; ++y)
    for (int x = lo.x; x < hi.x; ++x)
      for (int t = 0; t < 4; ++t) {
        const double px = x + kCx[t], py = y + kCy[t];
        bool in = false;
        for (std::size_t i = 0, j = m - 1; i < m; j = i++) {
          const DPoint a = ring[i], b = ring[j];
          if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        if (in) out.push_back({x, y, t});
      }
  return out;
}

long long twiceArea(const std::vector<IPoint>& ring) {
  long long sum = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) sum += cross(ring[i], ring[(i + 1) % ring.size()]);
  return sum;
}

}  // namespace Quorvel_tangram::levels
