// Ear clipping: walk the ring counter-clockwise, cut off convex corners that hold no other vertex.
#include "core/rules/triangulator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Quorvel_tangram {

namespace {

float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Inside or on the edges of the counter-clockwise triangle abc.
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return cross(a, b, p) >= 0.0f && cross(b, c, p) >= 0.0f && cross(c, a, p) >= 0.0f;
}

}  // namespace

Triangulator::Triangulator(std::vector<Vec2> points) : points_(std::move(points)) {}

float Triangulator::signedArea() const {
  float area = 0.0f;
  const std::size_t n = points_.size();
  for (std::size_t p = n - 1, q = 0; q < n; p = q++) {
    area += points_[p].x * points_[q].y - points_[q].x * points_[p].y;
  }
  return area * 0.5f;
}

bool Triangulator::isEar(int u, int v, int w, const std::vector<int>& ring) const {
  const Vec2 a = points_[ring[u]];
  const Vec2 b = points_[ring[v]];
  const Vec2 c = points_[ring[w]];
  // A flat or reflex corner is no ear; the tolerance scales with the corner's size.
  const float scale =
      std::max({std::fabs(b.x - a.x), std::fabs(b.y - a.y), std::fabs(c.x - a.x), std::fabs(c.y - a.y)});
  if (cross(a, b, c) <= 1e-7f * scale * scale) return false;
  for (std::size_t p = 0; p < ring.size(); ++p) {
    const int idx = static_cast<int>(p);
    if (idx == u || idx == v || idx == w) continue;
    if (inTriangle(points_[ring[p]], a, b, c)) return false;
  }
  return true;
}

std::vector<int> Triangulator::Triangulate() const {
  std::vector<int> indices;
  const int n = static_cast<int>(points_.size());
  if (n < 3) return indices;

  // The working ring, counter-clockwise whatever the input orientation.
  const bool counterClockwise = signedArea() > 0.0f;
  std::vector<int> ring(n);
  for (int i = 0; i < n; ++i) ring[i] = counterClockwise ? i : n - 1 - i;
  indices.reserve(static_cast<std::size_t>(3 * (n - 2)));

  int nv = n;
  int guard = 2 * nv;  // a full pass twice over without an ear means the outline cannot be finished
  for (int v = nv - 1; nv > 2;) {
    if (guard-- <= 0) return indices;
    int u = v;
    if (u >= nv) u = 0;
    v = u + 1;
    if (v >= nv) v = 0;
    int w = v + 1;
    if (w >= nv) w = 0;
    if (!isEar(u, v, w, ring)) continue;
    // Counter-clockwise corner u, v, w written as u, w, v: clockwise.
    indices.push_back(ring[u]);
    indices.push_back(ring[w]);
    indices.push_back(ring[v]);
    ring.erase(ring.begin() + v);
    --nv;
    guard = 2 * nv;
  }
  return indices;
}

}  // namespace Quorvel_tangram
