// Plane geometry of the overlap test: inside tests, on-outline tests and segment crossings, in grid units.
#pragma once

#include <cstdint>
#include <vector>

#include "core/rules/vec.h"

namespace Quorvel_tangram {

/// Static plane-geometry routines on 2D points in 32-bit floats. No engine types, no state.
class PositionAlgorithmHelper {
 public:
  /// Distance from an edge within which a point lies on an outline.
  static constexpr float kBoundaryTolerance = 0.1f;

  /// Even-odd test with a ray towards +x over the edges (point i-1, point i), the list closed from its
  /// last point back to its first. Horizontal edges never count; points on the outline may go either way.
  static bool IsInPolygon(Vec2 checkPoint, const std::vector<Vec2>& polygonPoints);

  /// True when p lies within 0.1 of one of the edges between consecutive entries of polygon.
  static bool pointOnBoundary(Vec2 p, const std::vector<Vec2>& polygon);

  /// True when pf lies within range of the segment p1-p2 (not beyond either end).
  static bool GetPointIsInLine(Vec2 pf, Vec2 p1, Vec2 p2, float range);

  /// Crossing of segments a-b and c-d: 0 parallel or degenerate (intersection untouched), -1 no crossing
  /// within both segments, 1 proper crossing, 2 crossing at an end of a-b, 3 at an end of c-d only.
  /// Writes the crossing point of the two lines into intersection whenever it is not 0.
  static std::int32_t GetIntersection(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Vec2& intersection);

  /// The point distance along the direction from a to b, starting at a (a itself for a zero direction).
  static Vec2 CalculatePoint(Vec2 a, Vec2 b, float distance);

  /// IsInPolygon true and pointOnBoundary false: the point lies in the interior, clear of the outline.
  static bool strictlyInside(Vec2 p, const std::vector<Vec2>& polygon);

  /// Even-odd test over the first nvert points of vert (classic pnpoly); false for nvert < 1.
  static bool PositionPnpoly(int nvert, const std::vector<Vec2>& vert, float testx, float testy);

  /// Even-odd test over edges (point i-1, point i mod n), i = 1..n, with a vertical-edge special case.
  static bool IsInPolygon2(Vec2 checkPoint, const std::vector<Vec2>& polygonPoints);

  /// Even-odd test over edges (point i, point i-1 wrapping), decided with one division per edge.
  static bool IsPointInPolygon(Vec2 point, const std::vector<Vec2>& polygon);

  /// For points in the plane y = 0: true when p3 and p4 lie on different sides of the line p1-p2.
  static bool IsPointsOnDifferentSides(Vec3 p1, Vec3 p2, Vec3 p3, Vec3 p4);

  /// Both segments separate each other's ends (plane y = 0).
  static bool AreLineSegmentsIntersectingDotProduct(Vec3 p1, Vec3 p2, Vec3 p3, Vec3 p4);
};

}  // namespace Quorvel_tangram
