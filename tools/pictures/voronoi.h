// Jittered-grid Voronoi cells with the distance to the nearest cell border, for mosaics and glass.
#pragma once

#include <vector>

#include "tools/pictures/rng.h"
#include "tools/pictures/shapes.h"

namespace tangram_pictures {

/// The cell a point falls in, that cell's site, and how far the point is from the cell's border.
struct VoronoiHit {
  int cell = 0;
  Vec2 site;
  float edge = 0.0f;  ///< distance to the nearest border, in unit coordinates
};

/// One site per cell of an n × n grid, moved by up to `jitter` of a cell inside it.
class Voronoi {
 public:
  /// Places the sites from the sequence.
  Voronoi(int n, float jitter, Rng& rng);
  /// The cell of (u, v).
  VoronoiHit at(float u, float v) const;
  /// Number of cells.
  int count() const { return n_ * n_; }
  /// Site of cell i.
  Vec2 site(int i) const { return sites_[size_t(i)]; }

 private:
  int n_;
  std::vector<Vec2> sites_;
};

}  // namespace tangram_pictures
