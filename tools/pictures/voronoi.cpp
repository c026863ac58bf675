// Two-pass Voronoi query: nearest site, then the distance to each neighbouring bisector.
#include "tools/pictures/voronoi.h"

#include <algorithm>
#include <cmath>

namespace tangram_pictures {

// Splits the unit square into cells around jittered grid sites and tells which cell a point lies
// in and how far away its border is. The constructor draws two numbers per site, row by row, so
// the order of the draws fixes the layout for a given sequence. The query in at() reads the stored
// sites in two passes, and the second pass needs the winner of the first.
Voronoi::Voronoi(int n, float jitter, Rng& rng) : n_(n), sites_(size_t(n) * size_t(n)) {
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      float jx = 0.5f + jitter * (rng.unit() - 0.5f);
      float jy = 0.5f + jitter * (rng.unit() - 0.5f);
      sites_[size_t(y * n + x)] = {(float(x) + jx) / float(n), (float(y) + jy) / float(n)};
    }
  }
}

VoronoiHit Voronoi::at(float u, float v) const {
  // At u = 1 the product is n_, one past the last column, so it is clamped to n_ - 1.
  int cx = std::clamp(int(u * float(n_)), 0, n_ - 1);
  int cy = std::clamp(int(v * float(n_)), 0, n_ - 1);
  VoronoiHit hit;
  float best = 1e9f;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      int x = cx + dx, y = cy + dy;
      if (x < 0 || y < 0 || x >= n_ || y >= n_) continue;
      Vec2 s = sites_[size_t(y * n_ + x)];
      float d = (s.x - u) * (s.x - u) + (s.y - v) * (s.y - v);
      if (d < best) {
        best = d;
        hit.cell = y * n_ + x;
        hit.site = s;
      }
    }
  }
  // The distance to a bisector is the vector from the point to the midpoint, projected on the line
  // between the two sites. With sites at x = 0.25 and 0.75 and a point at 0.4 on that line, it is
  // 0.5 - 0.4 = 0.1.
  float edge = 1e9f;
  int hx = hit.cell % n_, hy = hit.cell / n_;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      int x = hx + dx, y = hy + dy;
      if ((dx == 0 && dy == 0) || x < 0 || y < 0 || x >= n_ || y >= n_) continue;
      Vec2 s = sites_[size_t(y * n_ + x)];
      float mx = (s.x + hit.site.x) * 0.5f, my = (s.y + hit.site.y) * 0.5f;
      float ex = s.x - hit.site.x, ey = s.y - hit.site.y;
      float len = std::sqrt(ex * ex + ey * ey);
      if (len < 1e-9f) continue;
      edge = std::min(edge, ((mx - u) * ex + (my - v) * ey) / len);
    }
  }
  hit.edge = edge;
  return hit;
}

}  // namespace tangram_pictures
