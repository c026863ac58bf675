// The triangle tree and ray tests behind the compound collider builder's inside test.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/rules/vec.h"

namespace Quorvel_tangram::compound {

/// A closed interval with its centre, set when the interval is made.
struct Interval {
  float Min = 0.0f;
  float Max = 0.0f;
  float Center = 0.0f;
  Interval() = default;
  Interval(float min, float max) : Min(min), Max(max), Center((min + max) / 2.0f) {}
  Interval lowerHalf() const { return {Min, Center}; }
  Interval upperHalf() const { return {Center, Max}; }
};

/// An axis-aligned box as three intervals.
struct BoundingBox {
  Interval IntervalX;
  Interval IntervalY;
  Interval IntervalZ;
  /// Interval of axis 0 (x), 1 (y) or 2 (z).
  const Interval& axis(int a) const { return a == 0 ? IntervalX : a == 1 ? IntervalY : IntervalZ; }
  Interval& axis(int a) { return a == 0 ? IntervalX : a == 1 ? IntervalY : IntervalZ; }
  /// On every axis each minimum is at most the other's maximum: touching counts.
  bool overlaps(const BoundingBox& o) const;
};

/// A triangle with its bounds cached on first use.
struct Tri {
  std::optional<BoundingBox> bounds;
  Vec3 A, B, C;
  Tri(Vec3 a, Vec3 b, Vec3 c) : A(a), B(b), C(c) {}
  const BoundingBox& Bounds();
  std::uint32_t visitStamp = 0;  ///< de-duplicates a triangle that sits in several leaves
};

/// The slab test: false when far < 0 or near > far. Not-a-number slabs count as a hit.
bool rayHitsBounds(Vec3 origin, Vec3 direction, const BoundingBox& box);

/// Moller-Trumbore with epsilon 1e-6: a hit at distance > 1e-6 in front of the origin.
bool rayHitsTriangle(Vec3 origin, Vec3 direction, const Tri& tri);

/// One node of the tree; a node at level >= maxLevels is a leaf holding its triangles.
class SpatialBinaryTreeNode {
 public:
  SpatialBinaryTreeNode(int level, int maxLevels, BoundingBox bounds);
  int level;
  int maxLevels;
  std::unique_ptr<SpatialBinaryTreeNode> childA;
  std::unique_ptr<SpatialBinaryTreeNode> childB;
  std::vector<Tri*> tris;
  BoundingBox bounds;
  BoundingBox boundsChildA;  ///< lower half along axis level mod 3
  BoundingBox boundsChildB;  ///< upper half along it

  bool isLeaf() const { return level >= maxLevels; }
  /// In a leaf, appends; otherwise adds to each child whose bounds overlap the triangle's.
  void add(Tri* tri);
  /// Appends the triangles of the leaves the ray passes (maybe repeated).
  void collect(Vec3 origin, Vec3 direction, std::vector<Tri*>& out) const;
};

/// The triangles of a mesh in a binary tree of the given depth (0 = one leaf with every triangle).
class SpatialBinaryTree {
 public:
  SpatialBinaryTree(const std::vector<Vec3>& vertices, const std::vector<int>& triangles, int depth);
  std::unique_ptr<SpatialBinaryTreeNode> root;

  /// The distinct triangles of the leaves that a ray passes.
  const std::vector<Tri*>& trianglesForRay(Vec3 origin, Vec3 direction);
  std::size_t triangleCount() const { return storage_.size(); }

 private:
  std::vector<std::unique_ptr<Tri>> storage_;
  std::vector<Tri*> scratch_;
  std::vector<Tri*> result_;
  std::uint32_t stamp_ = 0;
};

/// Inside test of points by the parity of hits of a ray towards +x, answers cached per point.
class InsideTester {
 public:
  explicit InsideTester(SpatialBinaryTree& tree) : tree_(tree) {}
  bool inside(Vec3 p);

 private:
  struct KeyHash {
    std::size_t operator()(const Vec3& v) const;
  };
  SpatialBinaryTree& tree_;
  std::unordered_map<Vec3, bool, KeyHash> cache_;
};

}  // namespace Quorvel_tangram::compound
