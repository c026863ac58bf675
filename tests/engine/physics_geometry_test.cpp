// Exact shape tests: touching counts, one float step apart does not, flat boxes and triangles work.
#include "engine/physics_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vec3;

float up(float v) { return std::nextafter(v, 1e30f); }
float down(float v) { return std::nextafter(v, -1e30f); }

struct TriCase {
  const char* what;
  Vec3 center, half;
  Vec3 a, b, c;
  bool overlap;
};

TEST(BoxTriangle, TableOfTouchingAndSeparatedCases) {
  const Vec3 flat{0.5f, 0.5f, 0.0f};
  const TriCase cases[] = {
      // The triangle's edge x = 0 against a flat box whose face is at x = 0.
      {"edge on face", {-0.5f, 0.5f, 0}, flat, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true},
      {"one step left of the edge", {down(-0.5f), 0.5f, 0}, flat, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},
      {"vertex on corner", {-0.5f, -0.5f, 0}, flat, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true},
      {"box inside triangle", {0.2f, 0.2f, 0}, {0.05f, 0.05f, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true},
      {"triangle inside box", {0, 0, 0}, {5, 5, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true},
      {"flat box one step above the flat triangle",
       {0.2f, 0.2f, up(0.0f)},
       flat,
       {0, 0, 0},
       {1, 0, 0},
       {0, 1, 0},
       false},
      {"flat box 1e-3 in front", {0.2f, 0.2f, -1e-3f}, flat, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},
      // Only an edge cross separates: the hypotenuse x + y = 2 passes the box corner (1, 1).
      {"hypotenuse through the corner", {0.5f, 0.5f, 0}, flat, {1.5f, 0.5f, 0}, {0.5f, 1.5f, 0}, {1.5f, 1.5f, 0}, true},
      {"hypotenuse one step beyond the corner",
       {0.5f, 0.5f, 0},
       flat,
       {up(1.5f), 0.5f, 0},
       {up(0.5f), 1.5f, 0},
       {up(1.5f), 1.5f, 0},
       false},
      {"hypotenuse clearly beyond", {0.5f, 0.5f, 0}, flat, {1.6f, 0.5f, 0}, {0.6f, 1.5f, 0}, {1.6f, 1.5f, 0}, false},
      // A standing triangle crossing a flat box's plane, and one that only reaches it.
      {"triangle crosses the flat box", {0, 0, 0}, {1, 1, 0}, {0, 0, -1}, {0.5f, 0, 1}, {0, 0.5f, 1}, true},
      {"triangle reaches the flat plane at a vertex",
       {0, 0, 0},
       {1, 1, 0},
       {0, 0, 0},
       {0.5f, 0, 1},
       {0, 0.5f, 1},
       true},
      {"triangle stops short of the plane", {0, 0, 0}, {1, 1, 0}, {0, 0, 1e-4f}, {0.5f, 0, 1}, {0, 0.5f, 1}, false},
      // A solid box and a tilted triangle whose plane misses the box though its bounds overlap.
      {"tilted plane misses the box corner", {0, 0, 0}, {1, 1, 1}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3.2f}, false},
      {"tilted plane cuts the box", {0, 0, 0}, {1, 1, 1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, true},
      // Degenerate triangles are segments.
      {"segment through the box", {0, 0, 0}, flat, {-1, 0, 0}, {1, 0, 0}, {1, 0, 0}, true},
      {"segment beside the box", {0, 0, 0}, flat, {-1, 2, 0}, {1, 2, 0}, {1, 2, 0}, false},
      // A zero-size box is a point.
      {"point on the edge", {0.5f, 0.5f, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true},
      {"point just off the edge", {0.5f, up(0.5f), 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},
  };
  for (const TriCase& c : cases) {
    EXPECT_EQ(engine::boxTriangleOverlap(c.center, c.half, c.a, c.b, c.c), c.overlap) << c.what;
    // Vertex order and winding do not matter.
    EXPECT_EQ(engine::boxTriangleOverlap(c.center, c.half, c.c, c.a, c.b), c.overlap) << c.what << " (rotated)";
    EXPECT_EQ(engine::boxTriangleOverlap(c.center, c.half, c.b, c.a, c.c), c.overlap) << c.what << " (flipped)";
  }
}

TEST(BoxBox, TouchingFacesOverlapAndAStepApartDoNot) {
  const engine::Aabb a{{0, 0, 0}, {1, 1, 0}};
  EXPECT_TRUE(engine::aabbOverlap(a, {{1, 0, 0}, {2, 1, 0}}));
  EXPECT_FALSE(engine::aabbOverlap(a, {{up(1.0f), 0, 0}, {2, 1, 0}}));
  EXPECT_TRUE(engine::aabbOverlap(a, {{1, 1, 0}, {2, 2, 0}})) << "corner to corner";
  EXPECT_FALSE(engine::aabbOverlap(a, {{0, 0, up(0.0f)}, {1, 1, up(0.0f)}})) << "parallel flat boxes";
}

TEST(RotatedBox, QuarterTurnsAreExactAndOtherAnglesUseTheirAxes) {
  // Half size (2, 0.5) turned 90 degrees covers x in [-0.5, 0.5], y in [-2, 2].
  const Vec3 c{0, 0, 0}, h{2, 0.5f, 0};
  EXPECT_TRUE(engine::rotatedBoxAabbOverlap(c, h, 90, {{0.5f, 1.5f, 0}, {1, 2, 0}}));
  EXPECT_FALSE(engine::rotatedBoxAabbOverlap(c, h, 90, {{up(0.5f), 1.5f, 0}, {1, 2, 0}}));
  EXPECT_TRUE(engine::rotatedBoxAabbOverlap(c, h, -270, {{0.5f, 1.5f, 0}, {1, 2, 0}}));
  EXPECT_FALSE(engine::rotatedBoxAabbOverlap(c, h, 0, {{0.5f, 1.5f, 0}, {1, 2, 0}})) << "unturned it is wide, low";
  // A unit square turned 45 degrees reaches x = sqrt(2)/2 only at its tip on the x axis.
  const Vec3 hs{0.5f, 0.5f, 0};
  EXPECT_TRUE(engine::rotatedBoxAabbOverlap(c, hs, 45, {{0.70f, -0.01f, 0}, {1, 0.01f, 0}}));
  EXPECT_FALSE(engine::rotatedBoxAabbOverlap(c, hs, 45, {{0.6f, 0.6f, 0}, {1, 1, 0}})) << "beside the tip";
  EXPECT_TRUE(engine::rotatedBoxAabbOverlap(c, hs, 0, {{0.5f, 0.5f, 0}, {1, 1, 0}}));
}

TEST(Rays, SlabsAndTrianglesFromEitherSide) {
  const engine::Aabb flat{{-1, -1, 0}, {1, 1, 0}};
  auto t = engine::rayAabb({0, 0, -10}, {0, 0, 1}, flat, 100);
  ASSERT_TRUE(t);
  EXPECT_FLOAT_EQ(*t, 10);
  EXPECT_FALSE(engine::rayAabb({0, 0, -10}, {0, 0, 1}, flat, 9.5f)) << "beyond max distance";
  EXPECT_TRUE(engine::rayAabb({1, 1, -10}, {0, 0, 1}, flat, 100)) << "along the edge";
  EXPECT_FALSE(engine::rayAabb({up(1.0f), 0, -10}, {0, 0, 1}, flat, 100));
  EXPECT_FALSE(engine::rayAabb({0, 0, 1}, {0, 0, 1}, flat, 100)) << "behind the origin";
  auto inside = engine::rayAabb({0, 0, 0}, {1, 0, 0}, {{-1, -1, -1}, {1, 1, 1}}, 100);
  ASSERT_TRUE(inside);
  EXPECT_EQ(*inside, 0.0f);

  const Vec3 a{0, 0, 2}, b{1, 0, 2}, c{0, 1, 2};
  auto front = engine::rayTriangle({0.25f, 0.25f, 0}, {0, 0, 1}, a, b, c, 100);
  auto back = engine::rayTriangle({0.25f, 0.25f, 4}, {0, 0, -1}, a, b, c, 100);
  ASSERT_TRUE(front && back);
  EXPECT_FLOAT_EQ(*front, 2);
  EXPECT_FLOAT_EQ(*back, 2);
  EXPECT_TRUE(engine::rayTriangle({0.5f, 0.5f, 0}, {0, 0, 1}, a, b, c, 100)) << "on the hypotenuse";
  EXPECT_FALSE(engine::rayTriangle({0.6f, 0.6f, 0}, {0, 0, 1}, a, b, c, 100));
  EXPECT_FALSE(engine::rayTriangle({0, 0, 0}, {1, 0, 0}, a, b, c, 100)) << "parallel";
}

}  // namespace
