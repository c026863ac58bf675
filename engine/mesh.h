// Triangle meshes as data: vertices, triangle indices, texture coordinates, and their bounds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

/// A mesh in its object's local units. Whole-array setters; bounds are recomputed from the vertices.
class Mesh {
 public:
  /// Name for logs and tests.
  std::string name;

  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }
  const std::vector<Vec2>& uv() const { return uv_; }
  /// Sets the vertex positions (local units).
  void setVertices(std::vector<Vec3> v);
  /// Indices, three per triangle; indices outside the vertex array are refused with a log line.
  void setTriangles(std::vector<int> t);
  /// Sets one texture coordinate per vertex.
  void setUV(std::vector<Vec2> uv);
  /// Drops vertices, triangles and texture coordinates.
  void clear();
  /// Box around the vertices (zero box when empty).
  Bounds bounds() const { return bounds_; }
  /// Recomputes bounds() from the vertices.
  void recalculateBounds();
  /// Increases on every change (backends cache by it).
  std::uint64_t version() const { return version_; }

 private:
  void changed();
  std::vector<Vec3> vertices_;
  std::vector<int> triangles_;
  std::vector<Vec2> uv_;
  Bounds bounds_;
  std::uint64_t version_ = 0;
};

/// Meshes are shared between filters and colliders.
using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
