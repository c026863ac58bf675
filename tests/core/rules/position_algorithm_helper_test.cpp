// Plane geometry of the overlap test: crossings, on-outline and inside tests, the alternative tests.
#include "core/rules/position_algorithm_helper.h"
#include "core/components/util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Quorvel_tangram {
namespace {

using Geo = PositionAlgorithmHelper;

// Returns a closed outline of five points, the first repeated at the end, so that walking
// consecutive pairs also covers the left edge.
std::vector<Vec2> square(float x0, float y0, float side) {
  return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}};
}

// An L of three unit cells: (0,0), (1,0) and (0,1).
const std::vector<Vec2> kL = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}};

// Expected result for segments a-b and c-d. When writes is false the output must stay as it was,
// and point is not looked at.
struct CrossingCase {
  const char* name;
  Vec2 a, b, c, d;
  int code;
  bool writes;
  Vec2 point;
};

// Code 0 means parallel, collinear or zero length, and 1 a crossing within both segments. With -1
// only the extended lines meet, 2 is a hit at an end of the first segment and 3 at an end of the
// second alone; 2 wins when both apply.
TEST(GetIntersection, CodesAndCrossingPoint) {
  const CrossingCase cases[] = {
      {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 0, false, {}},
      {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 0, false, {}},
      {"zero length first", {1, 1}, {1, 1}, {0, 0}, {2, 2}, 0, false, {}},
      {"proper crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, true, {1, 1}},
      {"lines cross beyond the segments", {0, 0}, {1, 1}, {4, 0}, {3, 1}, -1, true, {2, 2}},
      {"at end b of the first", {0, 0}, {1, 0}, {1, -1}, {1, 1}, 2, true, {1, 0}},
      {"at start a of the first", {0, 0}, {1, 0}, {0, -1}, {0, 1}, 2, true, {0, 0}},
      {"at end c of the second only", {0, 0}, {2, 0}, {1, 0}, {1, 1}, 3, true, {1, 0}},
      {"at end d of the second only", {0, 0}, {2, 0}, {1, 1}, {1, 0}, 3, true, {1, 0}},
      {"at ends of both gives 2", {0, 0}, {1, 0}, {1, 0}, {1, 1}, 2, true, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No listed crossing lies at this point, so any write on a code 0 result would show up. Code
    // -1 does write: the lines in that case meet at (2, 2), beyond both segments.
    const Vec2 untouched(-7.0f, -7.0f);
    Vec2 out = untouched;
    EXPECT_EQ(Geo::GetIntersection(c.a, c.b, c.c, c.d, out), c.code);
    if (c.writes) {
      EXPECT_NEAR(out.x, c.point.x, 1e-6f);
      EXPECT_NEAR(out.y, c.point.y, 1e-6f);
    } else {
      EXPECT_EQ(out, untouched);
    }
  }
}

TEST(GetIntersection, NotANumberCrossingIsNoCrossing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    Vec2 a1, a2, b1, b2;
  };
  // Segments that would cross at (0.5, 0.5), with one coordinate made NaN (or infinite), in each position.
  const Case cases[] = {
      {"NaN in the first segment's start", {nan, 0}, {1, 1}, {0, 1}, {1, 0}},
      {"NaN in the first segment's end", {0, 0}, {1, nan}, {0, 1}, {1, 0}},
      {"NaN in the second segment's start", {0, 0}, {1, 1}, {0, nan}, {1, 0}},
      {"NaN in the second segment's end", {0, 0}, {1, 1}, {0, 1}, {nan, 0}},
      {"an infinite end", {0, 0}, {inf, 1}, {0, 1}, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec2 out{7, 7};
    EXPECT_EQ(Geo::GetIntersection(c.a1, c.a2, c.b1, c.b2, out), -1);
    // The line crossing is written as computed: no finite point, and above all not the one left there.
    EXPECT_FALSE(std::isfinite(out.x) && std::isfinite(out.y)) << out.x << ", " << out.y;
  }
}

// The range is a distance sideways from the segment and includes its limit: 0.1 passes, 0.11 does
// not. It does not reach past the ends, so (1.05, 0) fails although it is only 0.05 from one. A
// zero-length segment accepts just its own point.
TEST(GetPointIsInLine, RangeEndsAndDegenerateSegments) {
  struct Case {
    const char* name;
    Vec2 pf, p1, p2;
    float range;
    bool on;
  } cases[] = {
      {"the first end exactly", {0, 0}, {0, 0}, {1, 0}, 0.1f, true},
      {"the second end exactly", {1, 0}, {0, 0}, {1, 0}, 0.1f, true},
      {"on the segment", {0.5f, 0}, {0, 0}, {1, 0}, 0.1f, true},
      {"at the range", {0.5f, 0.1f}, {0, 0}, {1, 0}, 0.1f, true},
      {"beyond the range", {0.5f, 0.11f}, {0, 0}, {1, 0}, 0.1f, false},
      {"just past the second end", {1.05f, 0}, {0, 0}, {1, 0}, 0.1f, false},
      {"just before the first end", {-0.01f, 0}, {0, 0}, {1, 0}, 0.1f, false},
      {"zero-length segment, other point", {0, 0.05f}, {0, 0}, {0, 0}, 0.1f, false},
      {"zero-length segment, its own point", {0, 0}, {0, 0}, {0, 0}, 0.1f, true},
      {"diagonal segment", {1.0f, 1.05f}, {0, 0}, {2, 2}, 0.1f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Geo::GetPointIsInLine(c.pf, c.p1, c.p2, c.range), c.on);
  }
}

TEST(PointOnBoundary, ToleranceAndShortLists) {
  const auto sq = square(0, 0, 2);
  EXPECT_TRUE(Geo::pointOnBoundary({1.0f, 0.05f}, sq));
  EXPECT_TRUE(Geo::pointOnBoundary({1.95f, 1.0f}, sq));
  EXPECT_TRUE(Geo::pointOnBoundary({0.0f, 1.0f}, sq));  // the closing edge is in the closed list
  EXPECT_FALSE(Geo::pointOnBoundary({1.0f, 1.0f}, sq));
  EXPECT_FALSE(Geo::pointOnBoundary({1.0f, 2.2f}, sq));
  // A single point forms no edge, so even that very point is not on the boundary.
  EXPECT_FALSE(Geo::pointOnBoundary({0, 0}, std::vector<Vec2>{{0, 0}}));
  EXPECT_FALSE(Geo::pointOnBoundary({0, 0}, std::vector<Vec2>{}));
}

struct InsideCase {
  const char* name;
  Vec2 p;
  bool inside;
};

// Points clear of the outline, where every even-odd variant must agree.
const InsideCase kLPoints[] = {
    {"first cell", {0.5f, 0.5f}, true}, {"second cell", {1.5f, 0.5f}, true},  {"third cell", {0.5f, 1.5f}, true},
    {"the notch", {1.5f, 1.5f}, false}, {"left of it", {-0.5f, 0.5f}, false}, {"right of it", {2.5f, 0.5f}, false},
    {"below", {0.5f, -0.5f}, false},    {"above", {0.5f, 2.5f}, false},
};

// The notch at (1.5, 1.5) lies within the L's bounding box but outside its outline, so a plain box
// test would fail here. The listed points are at least 0.5 from the outline, which lets
// strictlyInside agree with the others despite its tolerance.
TEST(InsideTests, EveryVariantAgreesOnAConcaveOutline) {
  for (const auto& c : kLPoints) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Geo::IsInPolygon(c.p, kL), c.inside);
    EXPECT_EQ(Geo::IsInPolygon2(c.p, kL), c.inside);
    EXPECT_EQ(Geo::IsPointInPolygon(c.p, kL), c.inside);
    EXPECT_EQ(Geo::PositionPnpoly(static_cast<int>(kL.size()), kL, c.p.x, c.p.y), c.inside);
    EXPECT_EQ(Geo::strictlyInside(c.p, kL), c.inside);
  }
}

// An empty outline contains nothing, and a zero or negative point count is answered with false
// even though the list itself has points.
TEST(InsideTests, EmptyAndShortInputs) {
  EXPECT_FALSE(Geo::IsInPolygon({0, 0}, {}));
  EXPECT_FALSE(Geo::PositionPnpoly(0, kL, 0.5f, 0.5f));
  EXPECT_FALSE(Geo::PositionPnpoly(-3, kL, 0.5f, 0.5f));
  // Only the first nvert points count: the first three points of the L make the triangle (0,0) (2,0) (2,1).
  EXPECT_TRUE(Geo::PositionPnpoly(3, kL, 1.8f, 0.5f));
  // At x 0.5 the triangle's slanted side is at y 0.25, so this point is outside it, although it is
  // inside the full L.
  EXPECT_FALSE(Geo::PositionPnpoly(3, kL, 0.5f, 0.9f));
}

// A point 0.05 below the top edge is in the polygon but counts as on its boundary, so
// strictlyInside refuses it; at 0.2 it is accepted.
TEST(InsideTests, StrictlyInsideExcludesTheToleranceBand) {
  const auto sq = square(0, 0, 2);
  EXPECT_TRUE(Geo::IsInPolygon({1.0f, 1.95f}, sq));
  EXPECT_FALSE(Geo::strictlyInside({1.0f, 1.95f}, sq));
  EXPECT_TRUE(Geo::strictlyInside({1.0f, 1.8f}, sq));
}

// The direction (3, 4) has length 5, so one unit along it adds (0.6, 0.8) to the start.
TEST(CalculatePoint, DistanceAlongDirectionAndZeroDirection) {
  const Vec2 p = Geo::CalculatePoint({1, 1}, {4, 5}, 1.0f);
  EXPECT_NEAR(p.x, 1.6f, 1e-6f);
  EXPECT_NEAR(p.y, 1.8f, 1e-6f);
  const Vec2 far = Geo::CalculatePoint({0, 0}, {0, 0.5f}, 2.0f);  // past b: the distance is not cut
  EXPECT_NEAR(far.y, 2.0f, 1e-6f);
  // Points this close give no usable direction, so the start comes back unchanged and is not moved
  // by 5.
  EXPECT_EQ(Geo::CalculatePoint({2, 3}, {2, 3.000001f}, 5.0f), Vec2(2, 3));
}

// The line runs along the x axis, so the sign of z decides the side. A point on the line belongs
// to neither side.
TEST(SidesOfALine, PlaneYZero) {
  const Vec3 p1(0, 0, 0), p2(2, 0, 0);
  EXPECT_TRUE(Geo::IsPointsOnDifferentSides(p1, p2, {1, 0, 1}, {1, 0, -1}));
  EXPECT_FALSE(Geo::IsPointsOnDifferentSides(p1, p2, {1, 0, 1}, {1, 0, 2}));
  EXPECT_FALSE(Geo::IsPointsOnDifferentSides(p1, p2, {1, 0, 0}, {1, 0, -1}));  // on the line
  EXPECT_TRUE(Geo::AreLineSegmentsIntersectingDotProduct(p1, p2, {1, 0, 1}, {1, 0, -1}));
  // These points are on opposite sides of the line, but at x 3 they are past p2, so the segments
  // do not meet.
  EXPECT_FALSE(Geo::AreLineSegmentsIntersectingDotProduct(p1, p2, {3, 0, 1}, {3, 0, -1}));
}

// This variant works in x and z: the y of 5 on the first segment has no effect, and the output's y
// is 0. Meeting at an end gives plain 1, where the plane version would give 2 or 3.
TEST(UtilGetIntersection, XZPlaneCodes) {
  Vec3 out(9, 9, 9);
  EXPECT_EQ(Util::GetIntersection({0, 5, 0}, {2, 5, 2}, {0, 0, 2}, {2, 0, 0}, out), 1);
  EXPECT_NEAR(out.x, 1.0f, 1e-6f);
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_NEAR(out.z, 1.0f, 1e-6f);

  EXPECT_EQ(Util::GetIntersection({0, 0, 0}, {1, 0, 1}, {4, 0, 0}, {3, 0, 1}, out), -1);
  EXPECT_NEAR(out.x, 2.0f, 1e-6f);
  EXPECT_NEAR(out.z, 2.0f, 1e-6f);

  // The output is refilled before each code 0 case because this variant clears it to zero, whereas
  // the plane version leaves it untouched.
  out = Vec3(9, 9, 9);
  EXPECT_EQ(Util::GetIntersection({1, 0, 1}, {1, 3, 1}, {0, 0, 0}, {2, 0, 2}, out), 0);  // no x-z extent
  EXPECT_EQ(out, Vec3(0, 0, 0));
  out = Vec3(9, 9, 9);
  EXPECT_EQ(Util::GetIntersection({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, out), 0);  // parallel
  EXPECT_EQ(out, Vec3(0, 0, 0));
  // An end on the other segment is still within: no end-point codes here.
  EXPECT_EQ(Util::GetIntersection({0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {1, 0, 1}, out), 1);
}

}  // namespace
}  // namespace Quorvel_tangram
