// Ray tests and the parity inside test over the triangle tree, at several tree depths.
#include "core/rules/triangle_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace Quorvel_tangram::compound {
namespace {

// A closed cube [0,2]^3 as 12 triangles.
void cube(std::vector<Vec3>& v, std::vector<int>& t) {
  v = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};
  t = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
}

TEST(RayHitsTriangle, MollerTrumbore) {
  const Tri tri({0, 0, 0}, {0, 2, 0}, {0, 0, 2});  // in the plane x = 0
  const Vec3 dir(1, 0, 0);
  EXPECT_TRUE(rayHitsTriangle({-1, 0.5f, 0.5f}, dir, tri));
  EXPECT_FALSE(rayHitsTriangle({1, 0.5f, 0.5f}, dir, tri));    // behind the origin
  EXPECT_FALSE(rayHitsTriangle({-1, 1.5f, 1.5f}, dir, tri));   // u + v > 1
  EXPECT_FALSE(rayHitsTriangle({-1, -0.1f, 0.5f}, dir, tri));  // u < 0
  EXPECT_FALSE(rayHitsTriangle({0, 0.5f, 0.5f}, dir, tri));    // distance 0 is not > 1e-6
  const Tri flat({0, 0, 0}, {2, 0, 0}, {0, 2, 0});             // parallel to the ray: det = 0
  EXPECT_FALSE(rayHitsTriangle({-1, 0.5f, 0}, dir, flat));
}

TEST(RayHitsBounds, SlabsAndNotANumber) {
  const BoundingBox box{{0, 1}, {0, 1}, {0, 1}};
  const Vec3 dir(1, 0, 0);
  EXPECT_TRUE(rayHitsBounds({-5, 0.5f, 0.5f}, dir, box));
  EXPECT_TRUE(rayHitsBounds({0.5f, 0.5f, 0.5f}, dir, box));  // from inside
  EXPECT_FALSE(rayHitsBounds({2, 0.5f, 0.5f}, dir, box));    // box behind: far < 0
  EXPECT_FALSE(rayHitsBounds({-5, 1.5f, 0.5f}, dir, box));   // passes above
  // Origin exactly on a face parallel to the ray: 0 * infinity is NaN, which counts as a hit.
  EXPECT_TRUE(rayHitsBounds({-5, 1.0f, 0.5f}, dir, box));
  EXPECT_TRUE(rayHitsBounds({-5, 7.0f, 0.0f}, dir, box));  // NaN on z outweighs the miss on y
}

TEST(BoundingBox, TouchingOverlaps) {
  const BoundingBox a{{0, 1}, {0, 1}, {0, 0}};
  EXPECT_TRUE(a.overlaps({{1, 2}, {0, 1}, {0, 0}}));
  EXPECT_FALSE(a.overlaps({{1.01f, 2}, {0, 1}, {0, 0}}));
  EXPECT_EQ(Interval(1, 3).Center, 2.0f);
}

TEST(SpatialBinaryTree, SplitsAlongAxesAndFindsTheSameTrianglesAtAnyDepth) {
  std::vector<Vec3> v;
  std::vector<int> t;
  cube(v, t);
  SpatialBinaryTree leaf(v, t, 0);
  EXPECT_TRUE(leaf.root->isLeaf());
  EXPECT_EQ(leaf.root->tris.size(), 12u);
  SpatialBinaryTree deep(v, t, 4);
  ASSERT_FALSE(deep.root->isLeaf());
  EXPECT_EQ(deep.root->boundsChildA.IntervalX.Max, 1.0f);  // level 0 splits x
  EXPECT_EQ(deep.root->boundsChildB.IntervalX.Min, 1.0f);
  ASSERT_TRUE(deep.root->childA);
  EXPECT_EQ(deep.root->childA->boundsChildA.IntervalY.Max, 1.0f);  // level 1 splits y

  const unsigned seed = 7u;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> coord(-0.5f, 2.5f);
  for (int depth : {0, 1, 3, 6}) {
    SCOPED_TRACE(depth);
    SpatialBinaryTree tree(v, t, depth);
    InsideTester tester(tree);
    for (int i = 0; i < 300; ++i) {
      const Vec3 p(coord(rng), coord(rng), coord(rng));
      // Stay clear of the faces, where a ray's parity is not well defined.
      auto clear = [](float c) { return std::abs(c) > 0.01f && std::abs(c - 2.0f) > 0.01f; };
      if (!clear(p.x) || !clear(p.y) || !clear(p.z)) continue;
      const bool expected = p.x > 0 && p.x < 2 && p.y > 0 && p.y < 2 && p.z > 0 && p.z < 2;
      ASSERT_EQ(tester.inside(p), expected) << p.x << " " << p.y << " " << p.z;
      ASSERT_EQ(tester.inside(p), expected);  // cached answer
    }
  }
}

TEST(SpatialBinaryTree, TrianglesInSeveralLeavesAreCountedOnce) {
  std::vector<Vec3> v;
  std::vector<int> t;
  cube(v, t);
  SpatialBinaryTree tree(v, t, 5);
  const auto& tris = tree.trianglesForRay({-1, 1, 1}, {1, 0, 0});
  std::set<const Tri*> distinct(tris.begin(), tris.end());
  EXPECT_EQ(distinct.size(), tris.size());
  EXPECT_GE(tris.size(), 4u);  // both x faces, two triangles each, share the centre line
}

TEST(SpatialBinaryTree, IndexTriplesAreCutToWholeTriangles) {
  const std::vector<Vec3> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  SpatialBinaryTree tree(v, {0, 1, 2, 0, 1}, 0);
  EXPECT_EQ(tree.triangleCount(), 1u);
}

}  // namespace
}  // namespace Quorvel_tangram::compound
