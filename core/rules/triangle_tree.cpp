// Triangle tree, slab and Moller-Trumbore ray tests, and the cached parity inside test.
#include "core/rules/triangle_tree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace Quorvel_tangram::compound {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Minimum and maximum that pass a not-a-number on, so an undefined slab makes the whole test undefined.
float nanMin(float a, float b) { return (std::isnan(a) || std::isnan(b)) ? kNaN : std::min(a, b); }
// std::max alone returns its first argument when the comparison fails, so a not-a-number in the
// second would be lost.
float nanMax(float a, float b) { return (std::isnan(a) || std::isnan(b)) ? kNaN : std::max(a, b); }

// Building through the Interval constructor also sets Center, where lowerHalf and upperHalf split.
BoundingBox boxOf(Vec3 lo, Vec3 hi) { return {{lo.x, hi.x}, {lo.y, hi.y}, {lo.z, hi.z}}; }

}  // namespace

bool BoundingBox::overlaps(const BoundingBox& o) const {
  for (int a = 0; a < 3; ++a) {
    // The negated form makes a not-a-number bound count as no overlap.
    if (!(axis(a).Min <= o.axis(a).Max && o.axis(a).Min <= axis(a).Max)) return false;
  }
  return true;
}

// The bounds are not refreshed if A, B or C change after the first call.
const BoundingBox& Tri::Bounds() {
  if (!bounds) {
    bounds = boxOf({std::min({A.x, B.x, C.x}), std::min({A.y, B.y, C.y}), std::min({A.z, B.z, C.z})},
                   {std::max({A.x, B.x, C.x}), std::max({A.y, B.y, C.y}), std::max({A.z, B.z, C.z})});
  }
  return *bounds;
}

bool rayHitsBounds(Vec3 origin, Vec3 direction, const BoundingBox& box) {
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  float nearT = 0.0f, farT = 0.0f;
  for (int a = 0; a < 3; ++a) {
    // For a ray along x the y and z reciprocals are infinite: an origin between the planes gives
    // -inf to +inf and no limit, one outside gives two equal infinities and a miss, and one
    // exactly on a plane gives 0 * inf, not a number.
    const float reciprocal = 1.0f / d[a];
    const float t1 = (box.axis(a).Min - o[a]) * reciprocal;
    const float t2 = (box.axis(a).Max - o[a]) * reciprocal;
    const float lo = nanMin(t1, t2);
    const float hi = nanMax(t1, t2);
    nearT = a == 0 ? lo : nanMax(nearT, lo);
    farT = a == 0 ? hi : nanMin(farT, hi);
  }
  return !(farT < 0.0f || nearT > farT);
}

bool rayHitsTriangle(Vec3 origin, Vec3 direction, const Tri& tri) {
  constexpr float eps = 1e-6f;
  const Vec3 e1 = tri.B - tri.A;
  const Vec3 e2 = tri.C - tri.A;
  const Vec3 p = cross(direction, e2);
  const float det = dot(e1, p);
  // Only a determinant near zero is refused, so both faces count. With A (2,0,0), B (2,4,0), C
  // (2,0,4) and a ray from (0,1,1) along +x, det is -16, u and v are 0.25 and the distance is 2: a
  // hit.
  if (det > -eps && det < eps) return false;
  const float inv = 1.0f / det;
  const Vec3 w = origin - tri.A;
  const float u = inv * dot(w, p);
  if (u < 0.0f || u > 1.0f) return false;
  const Vec3 q = cross(w, e1);
  const float v = inv * dot(direction, q);
  if (v < 0.0f || u + v > 1.0f) return false;
  return inv * dot(e2, q) > eps;
}

SpatialBinaryTreeNode::SpatialBinaryTreeNode(int level_, int maxLevels_, BoundingBox bounds_)
    : level(level_), maxLevels(maxLevels_), bounds(bounds_), boundsChildA(bounds_), boundsChildB(bounds_) {
  if (!isLeaf()) {
    // The split axis cycles x, y, z with the level. An x interval of 0 to 8 becomes 0 to 4 and 4
    // to 8; the shared plane leaves no gap between the children.
    const int a = level % 3;
    boundsChildA.axis(a) = bounds.axis(a).lowerHalf();
    boundsChildB.axis(a) = bounds.axis(a).upperHalf();
  }
}

void SpatialBinaryTreeNode::add(Tri* tri) {
  if (isLeaf()) {
    tris.push_back(tri);
    return;
  }
  // The two tests are independent: a triangle whose bounds reach or touch the split plane goes
  // into both children, which is why collect can repeat it. Children are made on first need, so an
  // empty half stays null.
  if (boundsChildA.overlaps(tri->Bounds())) {
    if (!childA) childA = std::make_unique<SpatialBinaryTreeNode>(level + 1, maxLevels, boundsChildA);
    childA->add(tri);
  }
  if (boundsChildB.overlaps(tri->Bounds())) {
    if (!childB) childB = std::make_unique<SpatialBinaryTreeNode>(level + 1, maxLevels, boundsChildB);
    childB->add(tri);
  }
}

void SpatialBinaryTreeNode::collect(Vec3 origin, Vec3 direction, std::vector<Tri*>& out) const {
  if (!rayHitsBounds(origin, direction, bounds)) return;
  if (isLeaf()) {
    out.insert(out.end(), tris.begin(), tris.end());
    return;
  }
  if (childA) childA->collect(origin, direction, out);
  if (childB) childB->collect(origin, direction, out);
}

SpatialBinaryTree::SpatialBinaryTree(const std::vector<Vec3>& vertices, const std::vector<int>& triangles, int depth) {
  Vec3 lo, hi;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Vec3 v = vertices[i];
    if (i == 0) {
      // Starting from the first vertex keeps the origin out of the bounds of a mesh that lies away
      // from it.
      lo = hi = v;
    } else {
      lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
      hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
  }
  root = std::make_unique<SpatialBinaryTreeNode>(0, depth, boxOf(lo, hi));
  // Drops an incomplete last triple: 8 indices give 6.
  const std::size_t count = triangles.size() / 3 * 3;
  for (std::size_t t = 0; t < count; t += 3) {
    const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    const int n = static_cast<int>(vertices.size());
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // the mesh refuses such indices too
    // Each triangle has its own allocation, so the raw pointers held by the leaves stay valid
    // while storage_ grows.
    storage_.push_back(std::make_unique<Tri>(vertices[a], vertices[b], vertices[c]));
    root->add(storage_.back().get());
  }
}

const std::vector<Tri*>& SpatialBinaryTree::trianglesForRay(Vec3 origin, Vec3 direction) {
  scratch_.clear();
  result_.clear();
  root->collect(origin, direction, scratch_);
  // A new stamp per query marks the triangles already taken without clearing old marks. The
  // returned list is a member that the next call overwrites.
  ++stamp_;
  for (Tri* t : scratch_) {
    if (t->visitStamp == stamp_) continue;
    t->visitStamp = stamp_;
    result_.push_back(t);
  }
  return result_;
}

std::size_t InsideTester::KeyHash::operator()(const Vec3& v) const {
  const std::uint64_t h = (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v.x)) * 0x9E3779B97F4A7C15ull) ^
                          (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v.y)) * 0xC2B2AE3D27D4EB4Full) ^
                          (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v.z)) * 0x165667B19E3779F9ull);
  // Folds the high bits of the products into the low ones.
  return static_cast<std::size_t>(h ^ (h >> 29));
}

// The direction is fixed, so the point alone can be the cache key; answers are never dropped, so
// the tree must not change once queries begin. For a closed box, a ray from within crosses one
// face and gives odd parity, while one from outside that passes through crosses two and gives
// even.
bool InsideTester::inside(Vec3 p) {
  if (auto it = cache_.find(p); it != cache_.end()) return it->second;
  const Vec3 dir(1.0f, 0.0f, 0.0f);
  int hits = 0;
  // This count relies on trianglesForRay returning each triangle once, since a repeated hit would
  // flip the parity.
  for (const Tri* t : tree_.trianglesForRay(p, dir)) hits += rayHitsTriangle(p, dir, *t) ? 1 : 0;
  const bool in = hits % 2 == 1;
  cache_.emplace(p, in);
  return in;
}

}  // namespace Quorvel_tangram::compound
