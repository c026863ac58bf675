// Mesh data with bounds kept up to date.
#include "engine/mesh.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

// Setters reach this only after storing their data. Refused triangles return earlier, so version()
// stays put and caches keyed on it remain valid.
void Mesh::changed() {
  ++version_;
  markRedraw();
}

void Mesh::setVertices(std::vector<Vec3> v) {
  vertices_ = std::move(v);
  recalculateBounds();
  changed();
}

void Mesh::setTriangles(std::vector<int> t) {
  if (t.size() % 3 != 0) {
    logWarning("Mesh '" + name + "': " + std::to_string(t.size()) +
               " triangle indices is not a multiple of 3; refused");
    return;
  }
  // Indices are checked against the vertices stored now, so set the vertices first. With 4
  // vertices, index 3 passes, while index 4 refuses the whole array and keeps the old triangles.
  for (int i : t) {
    if (i < 0 || i >= static_cast<int>(vertices_.size())) {
      logWarning("Mesh '" + name + "': triangle index " + std::to_string(i) + " is outside the " +
                 std::to_string(vertices_.size()) + " vertices; refused");
      return;
    }
  }
  triangles_ = std::move(t);
  changed();
}

void Mesh::setUV(std::vector<Vec2> uv) {
  uv_ = std::move(uv);
  changed();
}

void Mesh::clear() {
  vertices_.clear();
  triangles_.clear();
  uv_.clear();
  bounds_ = {};
  changed();
}

void Mesh::recalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex instead of zero keeps the origin out of the box: x values 2 and 6
  // give centre 4 and extent 2.
  Vec3 lo = vertices_[0], hi = vertices_[0];
  for (const Vec3& p : vertices_) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  bounds_ = Bounds::fromMinMax(lo, hi);
}

}  // namespace engine
