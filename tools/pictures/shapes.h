// Signed distances of the shapes the themes draw (negative inside), in unit coordinates.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace tangram_pictures {

/// A point in unit coordinates.
struct Vec2 {
  float x = 0.0f, y = 0.0f;
};

inline float length(float x, float y) { return std::sqrt(x * x + y * y); }

/// Disc of radius r around (cx, cy).
inline float sdCircle(float u, float v, float cx, float cy, float r) { return length(u - cx, v - cy) - r; }

/// Ellipse with half-axes rx, ry, rotated by angle (approximate distance, exact on the outline).
inline float sdEllipse(float u, float v, float cx, float cy, float rx, float ry, float angle = 0.0f) {
  float c = std::cos(angle), s = std::sin(angle);
  float x = (u - cx) * c + (v - cy) * s;
  float y = -(u - cx) * s + (v - cy) * c;
  float k = length(x / rx, y / ry);
  return (k - 1.0f) * std::min(rx, ry);
}

/// Box of half-size (hx, hy) around (cx, cy), rotated by angle, corners rounded by r.
inline float sdBox(float u, float v, float cx, float cy, float hx, float hy, float angle = 0.0f, float r = 0.0f) {
  float c = std::cos(angle), s = std::sin(angle);
  float x = std::fabs((u - cx) * c + (v - cy) * s) - hx + r;
  float y = std::fabs(-(u - cx) * s + (v - cy) * c) - hy + r;
  return length(std::max(x, 0.0f), std::max(y, 0.0f)) + std::min(std::max(x, y), 0.0f) - r;
}

/// Thick segment (capsule) from a to b with radius r.
inline float sdSegment(float u, float v, Vec2 a, Vec2 b, float r) {
  float px = u - a.x, py = v - a.y, bx = b.x - a.x, by = b.y - a.y;
  float h = std::clamp((px * bx + py * by) / std::max(bx * bx + by * by, 1e-12f), 0.0f, 1.0f);
  return length(px - bx * h, py - by * h) - r;
}

/// Any simple polygon (convex or not), by the winding rule.
inline float sdPolygon(float u, float v, const std::vector<Vec2>& pts) {
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    Vec2 a = pts[j], b = pts[i];
    float ex = b.x - a.x, ey = b.y - a.y, wx = u - a.x, wy = v - a.y;
    float h = std::clamp((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-12f), 0.0f, 1.0f);
    d = std::min(d, length(wx - ex * h, wy - ey * h));
    if (((a.y > v) != (b.y > v)) && (u < (b.x - a.x) * (v - a.y) / (b.y - a.y) + a.x)) inside = !inside;
  }
  return inside ? -d : d;
}

/// Bounding box of a polygon: {min.x, min.y, max.x, max.y}.
inline void polygonBounds(const std::vector<Vec2>& pts, float& u0, float& v0, float& u1, float& v1) {
  u0 = v0 = 1e9f;
  u1 = v1 = -1e9f;
  for (const Vec2& p : pts) {
    u0 = std::min(u0, p.x);
    v0 = std::min(v0, p.y);
    u1 = std::max(u1, p.x);
    v1 = std::max(v1, p.y);
  }
}

}  // namespace tangram_pictures
