// Plane geometry of the overlap test, kept in single precision step by step.
#include "core/rules/position_algorithm_helper.h"

#include <algorithm>
#include <cmath>

namespace Quorvel_tangram {

// Both sides are cross-multiplied, so nothing is divided, and the comparison flips with the edge's
// direction because the sign of r.y - q.y does. For the square (0,0), (4,0), (4,4), (0,4) and the
// point (1,2), the right edge gives 0 < 12 and toggles, the left edge fails 0 > 4, so the point is
// inside.
bool PositionAlgorithmHelper::IsInPolygon(Vec2 checkPoint, const std::vector<Vec2>& polygonPoints) {
  const std::size_t n = polygonPoints.size();
  if (n == 0) return false;
  const Vec2 p = checkPoint;
  bool inside = false;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 q = polygonPoints[i];
    const Vec2 r = polygonPoints[i == 0 ? n - 1 : i - 1];
    const float lhs = (p.y - q.y) * (r.x - q.x);
    const float rhs = (p.x - q.x) * (r.y - q.y);
    // An end level with the point counts as below it, so a ray through a vertex toggles once where
    // the outline passes across its height.
    if (r.y > p.y && q.y <= p.y) {
      if (lhs > rhs) inside = !inside;
    } else if (r.y <= p.y && q.y > p.y) {
      if (lhs < rhs) inside = !inside;
    }
  }
  return inside;
}

// Unlike IsInPolygon, this does not join the last point to the first: the outline must repeat its
// first point for the closing edge to count.
bool PositionAlgorithmHelper::pointOnBoundary(Vec2 p, const std::vector<Vec2>& polygon) {
  for (std::size_t i = 1; i < polygon.size(); ++i) {
    if (GetPointIsInLine(p, polygon[i - 1], polygon[i], kBoundaryTolerance)) return true;
  }
  return false;
}

bool PositionAlgorithmHelper::GetPointIsInLine(Vec2 pf, Vec2 p1, Vec2 p2, float range) {
  if (pf == p1 || pf == p2) return true;
  const Vec2 d = p2 - p1;
  const float t = dot(pf - p1, d);
  if (t < 0.0f) return false;
  const float dd = dot(d, d);
  // t is the projection scaled by the squared length, so 0 to dd spans the segment. A point just
  // past an end is refused even within range: on (0,0)-(4,0), the point (4.05,0) gives 16.2 > 16.
  if (t > dd) return false;
  const Vec2 q = p1 + d * (t / dd);
  const float dist = magnitude(pf - q);
  return dist <= range;  // a NaN distance (zero-length segment) compares false
}

std::int32_t PositionAlgorithmHelper::GetIntersection(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Vec2& intersection) {
  const Vec2 eab = b - a;
  const Vec2 edc = c - d;
  const float den = eab.y * edc.x - eab.x * edc.y;
  // Collinear segments that overlap also end here, so two pieces sharing an edge get no crossing
  // from that pair.
  if (den == 0.0f) return 0;

  Vec2 i;
  i.x = (eab.x * edc.x * (c.y - a.y) - c.x * eab.x * edc.y + a.x * eab.y * edc.x) / den;
  i.y = (eab.y * edc.y * (c.x - a.x) - c.y * eab.y * edc.x + a.y * eab.x * edc.y) / -den;
  intersection = i;

  // "!(p <= 0)" also refuses a NaN product.
  if (!((i.x - a.x) * (i.x - b.x) <= 0.0f) || !((i.x - c.x) * (i.x - d.x) <= 0.0f) ||
      !((i.y - a.y) * (i.y - b.y) <= 0.0f) || !((i.y - c.y) * (i.y - d.y) <= 0.0f)) {
    return -1;
  }
  // Ends of a-b are tested first, so a crossing at ends of both segments gives 2, and
  // checkIntersection then probes along a-b rather than c-d.
  if ((i - a).sqrMagnitude() < kPointEqualitySqr || (i - b).sqrMagnitude() < kPointEqualitySqr) return 2;
  if ((i - c).sqrMagnitude() < kPointEqualitySqr || (i - d).sqrMagnitude() < kPointEqualitySqr) return 3;
  return 1;
}

Vec2 PositionAlgorithmHelper::CalculatePoint(Vec2 a, Vec2 b, float distance) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  // The threshold keeps a nearly zero length out of the division.
  const Vec2 dir = len > 1e-5f ? Vec2(dx / len, dy / len) : Vec2(0.0f, 0.0f);
  return a + dir * distance;
}

bool PositionAlgorithmHelper::strictlyInside(Vec2 p, const std::vector<Vec2>& polygon) {
  return IsInPolygon(p, polygon) && !pointOnBoundary(p, polygon);
}

bool PositionAlgorithmHelper::PositionPnpoly(int nvert, const std::vector<Vec2>& vert, float testx, float testy) {
  if (nvert < 1) return false;
  // The clamp keeps the indices inside vert; an empty list gives 0 and the loop does not run.
  nvert = std::min<int>(nvert, static_cast<int>(vert.size()));
  bool c = false;
  for (int i = 0, j = nvert - 1; i < nvert; j = i++) {
    const Vec2 vi = vert[i];
    const Vec2 vj = vert[j];
    if (((vi.y > testy) != (vj.y > testy)) && (testx < (vj.x - vi.x) * (testy - vi.y) / (vj.y - vi.y) + vi.x)) {
      c = !c;
    }
  }
  return c;
}

bool PositionAlgorithmHelper::IsInPolygon2(Vec2 checkPoint, const std::vector<Vec2>& polygonPoints) {
  const std::size_t n = polygonPoints.size();
  bool inside = false;
  for (std::size_t i = 1; i <= n; ++i) {
    const Vec2 p1 = polygonPoints[i - 1];
    const Vec2 p2 = polygonPoints[i % n];
    // The lower end is excluded and the upper included, the reverse of IsInPolygon, so the two can
    // differ for points on the outline.
    if (checkPoint.y > std::min(p1.y, p2.y) && checkPoint.y <= std::max(p1.y, p2.y) &&
        checkPoint.x <= std::max(p1.x, p2.x) && p1.y != p2.y) {
      const float xAtY = (checkPoint.y - p1.y) * (p2.x - p1.x) / (p2.y - p1.y) + p1.x;
      if (p1.x == p2.x || checkPoint.x <= xAtY) inside = !inside;
    }
  }
  return inside;
}

bool PositionAlgorithmHelper::IsPointInPolygon(Vec2 point, const std::vector<Vec2>& polygon) {
  const std::size_t n = polygon.size();
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2 pi = polygon[i];
    const Vec2 pj = polygon[j];
    // The differing y tests come first and rule out a zero divisor.
    if ((pi.y > point.y) != (pj.y > point.y) && point.x - pi.x < (point.y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y)) {
      inside = !inside;
    }
  }
  return inside;
}

bool PositionAlgorithmHelper::IsPointsOnDifferentSides(Vec3 p1, Vec3 p2, Vec3 p3, Vec3 p4) {
  const Vec3 u = p2 - p1;
  const Vec3 v = p3 - p1;
  const Vec3 w = p4 - p1;
  const float sideV = u.x * v.z + u.y * v.y - v.x * u.z;
  const float sideW = u.x * w.z + u.y * w.y - w.x * u.z;
  // With y = 0 each side value is the x-z cross product with u. A point on the line gives 0 and so
  // false, which means segments that only touch do not count as intersecting.
  return sideV * sideW < 0.0f;
}

bool PositionAlgorithmHelper::AreLineSegmentsIntersectingDotProduct(Vec3 p1, Vec3 p2, Vec3 p3, Vec3 p4) {
  return IsPointsOnDifferentSides(p1, p2, p3, p4) && IsPointsOnDifferentSides(p3, p4, p1, p2);
}

}  // namespace Quorvel_tangram
