// Ear-clipping triangulation of a simple polygon given as a point list.
#pragma once

#include <vector>

#include "core/rules/vec.h"

namespace Quorvel_tangram {

/// Triangulates one outline by ear clipping. Accepts either orientation and a list without a repeated
/// closing point; every triangle comes out wound clockwise (x right, y up).
class Triangulator {
 public:
  /// Keeps a copy of the outline points.
  explicit Triangulator(std::vector<Vec2> points);

  /// Flat list of indices into the points, three per triangle: n - 2 triangles for a simple polygon,
  /// none for fewer than 3 points, and the triangles found so far for an outline it cannot finish.
  std::vector<int> Triangulate() const;

 private:
  float signedArea() const;
  bool isEar(int u, int v, int w, const std::vector<int>& ring) const;

  std::vector<Vec2> points_;
};

}  // namespace Quorvel_tangram
