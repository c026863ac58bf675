// Exact shape tests for the physics queries: boxes, triangles and rays. Touching counts as overlapping.
#pragma once

#include "engine/math.h"

#include <optional>

namespace engine {

/// An axis-aligned box by its corners (min <= max on every axis; zero thickness allowed).
struct Aabb {
  /// Lowest corner.
  Vec3 min;
  /// Highest corner.
  Vec3 max;
  static Aabb fromCenterHalf(Vec3 c, Vec3 h) { return {c - h, c + h}; }
  /// Grows the box to hold p.
  void include(Vec3 p);
  /// The empty box that include() grows from.
  static Aabb empty();
};

/// A query box as given (centre and non-negative half extents) with its corners; the exact tests use
/// the given centre and extents, so no rounding of a recomputed centre moves the box.
struct QueryBox {
  /// Centre of the query box (world).
  Vec3 center;
  /// Half its size along each axis.
  Vec3 half;
  /// Its bounds, for the broad phase.
  Aabb aabb;
  static QueryBox make(Vec3 c, Vec3 h) { return {c, h, Aabb::fromCenterHalf(c, h)}; }
};

/// True when the closed boxes share at least one point.
inline bool aabbOverlap(const Aabb& a, const Aabb& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
         b.min.z <= a.max.z;
}

/// True when the closed box and the closed triangle abc share a point: the separating-axis test over
/// the box's three faces, the triangle's normal and the nine edge crosses. The box is
/// [center - |half|, center + |half|] with the corners rounded to float, as Aabb::fromCenterHalf makes
/// it. Flat boxes and flat (or degenerate) triangles work. Computed in double with an error bound, so
/// exact touching is kept and a gap of one float step stays a gap.
bool boxTriangleOverlap(Vec3 center, Vec3 half, Vec3 a, Vec3 b, Vec3 c);

/// True when a box rotated by degrees about z (centre, half extents in its own axes) and an
/// axis-aligned box share a point. Multiples of 90 degrees are handled exactly.
bool rotatedBoxAabbOverlap(Vec3 center, Vec3 half, float degrees, const Aabb& box);

/// Distance t >= 0 along origin + t * dir at which the ray enters the closed box, if within maxT
/// (0 when the origin lies inside).
std::optional<float> rayAabb(Vec3 origin, Vec3 dir, const Aabb& box, float maxT);

/// Distance t >= 0 at which the ray meets the triangle from either side, if within maxT.
std::optional<float> rayTriangle(Vec3 origin, Vec3 dir, Vec3 a, Vec3 b, Vec3 c, float maxT);

/// Exact sine and cosine for multiples of 90 degrees, the library's otherwise.
void sinCosDegrees(float degrees, double& s, double& c);

}  // namespace engine
