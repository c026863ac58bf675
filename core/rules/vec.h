// The puzzle's 2D and 3D float vectors: the engine's plain math types plus the few helpers the rules need.
#pragma once

#include <cmath>

#include "engine/math.h"

namespace Quorvel_tangram {

/// A pair of 32-bit floats: grid points, outline points, sizes.
using Vec2 = engine::Vec2;
/// A triple of 32-bit floats.
using Vec3 = engine::Vec3;

/// Dot product in single precision.
constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
/// Length in single precision.
inline float magnitude(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

/// Squared distance below which two points count as the same point: 1e-5 squared, in single precision.
inline constexpr float kPointEqualitySqr = 9.9999994e-11f;

/// The usual equality test of 2D points: squared distance below kPointEqualitySqr.
constexpr bool samePoint(Vec2 a, Vec2 b) { return (a - b).sqrMagnitude() < kPointEqualitySqr; }

/// Dot product in single precision.
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
/// Cross product in single precision.
constexpr Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

}  // namespace Quorvel_tangram
