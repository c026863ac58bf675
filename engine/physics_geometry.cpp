// Separating-axis and slab tests behind the overlap query and the raycast.
#include "engine/physics_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

struct D3 {
  double x, y, z;
};

D3 d3(Vec3 v) { return {v.x, v.y, v.z}; }
D3 sub(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Relative size of the rounding error of a projection computed in double from float inputs; the
// bound is loose by a factor of about ten, which still keeps gaps of one float step (~6e-8) apart.
constexpr double kRelError = 1e-14;

// Does axis separate the triangle (vertices relative to the box centre) from the box?
// mag holds per component an upper bound of |axis| before rounding, for the error bound.
bool separates(D3 axis, D3 mag, const D3 v[3], D3 h, D3 vmax) {
  double p0 = axis.x * v[0].x + axis.y * v[0].y + axis.z * v[0].z;
  double p1 = axis.x * v[1].x + axis.y * v[1].y + axis.z * v[1].z;
  double p2 = axis.x * v[2].x + axis.y * v[2].y + axis.z * v[2].z;
  double r = h.x * std::fabs(axis.x) + h.y * std::fabs(axis.y) + h.z * std::fabs(axis.z);
  double lo = std::min({p0, p1, p2});
  double hi = std::max({p0, p1, p2});
  double tol = kRelError * (mag.x * (vmax.x + h.x) + mag.y * (vmax.y + h.y) + mag.z * (vmax.z + h.z));
  return lo > r + tol || hi < -r - tol;
}

}  // namespace

void Aabb::include(Vec3 p) {
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

Aabb Aabb::empty() {
  constexpr float inf = std::numeric_limits<float>::infinity();
  return {{inf, inf, inf}, {-inf, -inf, -inf}};
}

bool boxTriangleOverlap(Vec3 center, Vec3 half, Vec3 a, Vec3 b, Vec3 c) {
  // The box's own faces first: these are plain interval tests on the float values, exact.
  const Vec3 ah{std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
  const Vec3 lo = center - ah, hi = center + ah;
  if (std::max({a.x, b.x, c.x}) < lo.x || std::min({a.x, b.x, c.x}) > hi.x) return false;
  if (std::max({a.y, b.y, c.y}) < lo.y || std::min({a.y, b.y, c.y}) > hi.y) return false;
  if (std::max({a.z, b.z, c.z}) < lo.z || std::min({a.z, b.z, c.z}) > hi.z) return false;

  // A corner inside the box settles it at once (common for the small cells of the collider builder).
  auto inside = [&](Vec3 p) {
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  };
  if (inside(a) || inside(b) || inside(c)) return true;

  // The box is its float corners: centre and half size are taken from them (exactly, in double), so
  // every axis below sees the same box as the face tests above.
  const D3 cen = {(double(lo.x) + hi.x) / 2, (double(lo.y) + hi.y) / 2, (double(lo.z) + hi.z) / 2};
  const D3 h = {(double(hi.x) - lo.x) / 2, (double(hi.y) - lo.y) / 2, (double(hi.z) - lo.z) / 2};
  const D3 v[3] = {sub(d3(a), cen), sub(d3(b), cen), sub(d3(c), cen)};
  if (a.z == b.z && a.z == c.z) {
    // A triangle flat in z whose plane the box already spans (the face test above): the only axes
    // left are its in-plane edge normals, the crosses of z with the edges.
    for (int i = 0; i < 3; ++i) {
      const D3 e = sub(v[(i + 1) % 3], v[i]);
      const D3 vmax2 = {std::max({std::fabs(v[0].x), std::fabs(v[1].x), std::fabs(v[2].x)}),
                        std::max({std::fabs(v[0].y), std::fabs(v[1].y), std::fabs(v[2].y)}), 0};
      if (separates({-e.y, e.x, 0}, {std::fabs(e.y), std::fabs(e.x), 0}, v, h, vmax2)) return false;
    }
    return true;
  }
  const D3 vmax = {std::max({std::fabs(v[0].x), std::fabs(v[1].x), std::fabs(v[2].x)}),
                   std::max({std::fabs(v[0].y), std::fabs(v[1].y), std::fabs(v[2].y)}),
                   std::max({std::fabs(v[0].z), std::fabs(v[1].z), std::fabs(v[2].z)})};
  const D3 e[3] = {sub(v[1], v[0]), sub(v[2], v[1]), sub(v[0], v[2])};

  // The nine crosses of the box axes with the triangle edges. A zero axis (an edge parallel to a
  // box axis, or a degenerate edge) projects everything to 0 and separates nothing.
  for (const D3& ed : e) {
    if (separates({0, -ed.z, ed.y}, {0, std::fabs(ed.z), std::fabs(ed.y)}, v, h, vmax)) return false;
    if (separates({ed.z, 0, -ed.x}, {std::fabs(ed.z), 0, std::fabs(ed.x)}, v, h, vmax)) return false;
    if (separates({-ed.y, ed.x, 0}, {std::fabs(ed.y), std::fabs(ed.x), 0}, v, h, vmax)) return false;
  }

  // The triangle's plane.
  const D3 p = e[0], q = e[1];
  const D3 n = {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
  const D3 nmag = {std::fabs(p.y * q.z) + std::fabs(p.z * q.y), std::fabs(p.z * q.x) + std::fabs(p.x * q.z),
                   std::fabs(p.x * q.y) + std::fabs(p.y * q.x)};
  return !separates(n, nmag, v, h, vmax);
}

void sinCosDegrees(float degrees, double& s, double& c) {
  double turns = std::fmod(double(degrees), 360.0);
  if (turns < 0) turns += 360.0;
  if (turns == 0) {
    s = 0;
    c = 1;
    return;
  }
  if (turns == 90) {
    s = 1;
    c = 0;
    return;
  }
  if (turns == 180) {
    s = 0;
    c = -1;
    return;
  }
  if (turns == 270) {
    s = -1;
    c = 0;
    return;
  }
  const double r = turns * (3.14159265358979323846 / 180.0);
  s = std::sin(r);
  c = std::cos(r);
}

bool rotatedBoxAabbOverlap(Vec3 center, Vec3 half, float degrees, const Aabb& box) {
  double s, c;
  sinCosDegrees(degrees, s, c);
  const double hx = std::fabs(double(half.x)), hy = std::fabs(double(half.y)), hz = std::fabs(double(half.z));
  const double ax = (double(box.max.x) - box.min.x) / 2, ay = (double(box.max.y) - box.min.y) / 2;
  const double az = (double(box.max.z) - box.min.z) / 2;
  const double dx = center.x - (double(box.max.x) + box.min.x) / 2;
  const double dy = center.y - (double(box.max.y) + box.min.y) / 2;
  const double dz = center.z - (double(box.max.z) + box.min.z) / 2;
  const double as = std::fabs(s), ac = std::fabs(c);
  // Both boxes share the z axis, so the in-plane face normals of each box are the only other axes.
  if (std::fabs(dz) > az + hz) return false;
  if (std::fabs(dx) > ax + ac * hx + as * hy) return false;
  if (std::fabs(dy) > ay + as * hx + ac * hy) return false;
  if (std::fabs(c * dx + s * dy) > hx + ac * ax + as * ay) return false;
  if (std::fabs(-s * dx + c * dy) > hy + as * ax + ac * ay) return false;
  return true;
}

std::optional<float> rayAabb(Vec3 origin, Vec3 dir, const Aabb& box, float maxT) {
  double tNear = 0, tFar = maxT;
  const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
  const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) {
      if (o[i] < lo[i] || o[i] > hi[i]) return std::nullopt;
      continue;
    }
    double t1 = (double(lo[i]) - o[i]) / d[i], t2 = (double(hi[i]) - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    tNear = std::max(tNear, t1);
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return std::nullopt;
  }
  return float(tNear);
}

std::optional<float> rayTriangle(Vec3 origin, Vec3 dir, Vec3 a, Vec3 b, Vec3 c, float maxT) {
  const D3 o = d3(origin), d = d3(dir);
  const D3 e1 = sub(d3(b), d3(a)), e2 = sub(d3(c), d3(a));
  const D3 p = {d.y * e2.z - d.z * e2.y, d.z * e2.x - d.x * e2.z, d.x * e2.y - d.y * e2.x};
  const double det = e1.x * p.x + e1.y * p.y + e1.z * p.z;
  if (det == 0) return std::nullopt;  // the ray runs parallel to the triangle's plane
  const double inv = 1.0 / det;
  const D3 w = sub(o, d3(a));
  const double u = inv * (w.x * p.x + w.y * p.y + w.z * p.z);
  if (u < 0 || u > 1) return std::nullopt;
  const D3 q = {w.y * e1.z - w.z * e1.y, w.z * e1.x - w.x * e1.z, w.x * e1.y - w.y * e1.x};
  const double v = inv * (d.x * q.x + d.y * q.y + d.z * q.z);
  if (v < 0 || u + v > 1) return std::nullopt;
  const double t = inv * (e2.x * q.x + e2.y * q.y + e2.z * q.z);
  if (t < 0 || t > maxT) return std::nullopt;
  return float(t);
}

}  // namespace engine
