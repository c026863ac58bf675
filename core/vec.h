// Plain 2D and 3D float vectors for the puzzle rules; no engine types, so tools can share them.
#pragma once

#include <cmath>

namespace Quorvel_tangram {

/// A pair of 32-bit floats: grid points, outline points, sizes.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  /// Exact comparison of both coordinates.
  constexpr bool operator==(const Vec2&) const = default;

  /// Squared length, in single precision.
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  /// Length, in single precision.
  float magnitude() const { return std::sqrt(x * x + y * y); }
};

/// Dot product in single precision.
constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

/// Squared distance below which two points count as the same point: 1e-5 squared, in single precision.
inline constexpr float kPointEqualitySqr = 9.9999994e-11f;

/// The usual equality test of 2D points: squared distance below kPointEqualitySqr.
constexpr bool samePoint(Vec2 a, Vec2 b) { return (a - b).sqrMagnitude() < kPointEqualitySqr; }

/// A triple of 32-bit floats.
struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vec3&) const = default;
};

/// Dot product in single precision.
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
/// Cross product in single precision.
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace Quorvel_tangram
