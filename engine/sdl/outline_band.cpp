// The outline band: boundary edges found by counting each triangle edge, then strips and corner bevels.
#include "engine/sdl/outline_band.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

SDL_Vertex moved(const SDL_Vertex& v, float dx, float dy) {
  SDL_Vertex m = v;
  m.position.x += dx;
  m.position.y += dy;
  return m;
}

}  // namespace

SDL_Vertex OutlineBand::outer(const SDL_Vertex& v, float dx, float dy, const Edge& e) const {
  SDL_Vertex m = placed(v, dx, dy, e);
  // The picture goes on across the edge as it does inside the triangle (a band whose texture collapsed
  // onto the edge's line made SDL's software renderer show a light line along some edges).
  const float sx = m.position.x - v.position.x, sy = m.position.y - v.position.y;
  m.tex_coord = {std::clamp(v.tex_coord.x + e.du[0] * sx + e.du[1] * sy, 0.0f, 1.0f),
                 std::clamp(v.tex_coord.y + e.dv[0] * sx + e.dv[1] * sy, 0.0f, 1.0f)};
  return m;
}

SDL_Vertex OutlineBand::placed(const SDL_Vertex& v, float dx, float dy, const Edge& e) const {
  SDL_Vertex m = moved(v, dx, dy);
  if (!wholePixels_) return m;
  // On whole pixels a band narrower than half a pixel would mostly round away to nothing: its outer
  // corner then steps one pixel out, along the normal's larger axis or else its smaller one, as long as
  // it stays within a pixel of where the corner truly is (so the band's pixels do too).
  const float rx = std::round(v.position.x), ry = std::round(v.position.y);
  m.position = {std::round(m.position.x), std::round(m.position.y)};
  if (m.position.x != rx || m.position.y != ry) return m;
  const SDL_FPoint xStep{rx + (e.nx > 0 ? 1.0f : -1.0f), ry}, yStep{rx, ry + (e.ny > 0 ? 1.0f : -1.0f)};
  const bool xFirst = std::fabs(e.nx) >= std::fabs(e.ny);
  for (const SDL_FPoint& p : {xFirst ? xStep : yStep, xFirst ? yStep : xStep})
    if ((p.x - rx) * e.nx + (p.y - ry) * e.ny > 0 && std::hypot(p.x - v.position.x, p.y - v.position.y) <= 1.0f) {
      m.position = p;
      break;
    }
  return m;
}

void OutlineBand::append(const std::vector<SDL_Vertex>& vertices, const int* indices, int count, float pixels,
                         std::vector<SDL_Vertex>& out) {
  keys_.clear();
  candidates_.clear();
  outline_.clear();
  const int n = int(vertices.size());
  for (int t = 0; t + 2 < count; t += 3) {
    const int* k = indices + t;
    if (std::any_of(k, k + 3, [n](int v) { return v < 0 || v >= n; })) continue;
    const SDL_FPoint p[3] = {vertices[std::size_t(k[0])].position, vertices[std::size_t(k[1])].position,
                             vertices[std::size_t(k[2])].position};
    const float area2 = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    // How the texture coordinates change per pixel across the triangle (kept flat for a sliver, whose
    // gradient would be noise).
    float du[2] = {0, 0}, dv[2] = {0, 0};
    if (std::fabs(area2) >= 1.0f) {
      const SDL_FPoint t[3] = {vertices[std::size_t(k[0])].tex_coord, vertices[std::size_t(k[1])].tex_coord,
                               vertices[std::size_t(k[2])].tex_coord};
      const float x1 = p[1].x - p[0].x, y1 = p[1].y - p[0].y, x2 = p[2].x - p[0].x, y2 = p[2].y - p[0].y;
      du[0] = ((t[1].x - t[0].x) * y2 - (t[2].x - t[0].x) * y1) / area2;
      du[1] = ((t[2].x - t[0].x) * x1 - (t[1].x - t[0].x) * x2) / area2;
      dv[0] = ((t[1].y - t[0].y) * y2 - (t[2].y - t[0].y) * y1) / area2;
      dv[1] = ((t[2].y - t[0].y) * x1 - (t[1].y - t[0].y) * x2) / area2;
    }
    for (int e = 0; e < 3; ++e) {
      const int a = k[e], b = k[(e + 1) % 3];
      const SDL_FPoint pa = p[e], pb = p[(e + 1) % 3];
      const float dx = pb.x - pa.x, dy = pb.y - pa.y, len = std::hypot(dx, dy);
      // A sliver's edges have no trustworthy outside; it covers (almost) nothing either.
      Edge edge{a, b, 0, 0, {du[0], du[1]}, {dv[0], dv[1]}};
      if (len > 1e-6f && std::fabs(area2) > 1e-6f) {
        // Away from the third vertex: the left normal for a triangle turning right, else the right one.
        const float s = area2 < 0 ? 1.0f : -1.0f;
        edge.nx = -dy / len * s;
        edge.ny = dx / len * s;
      }
      const std::uint64_t key = (std::uint64_t(std::uint32_t(std::min(a, b))) << 32) | std::uint32_t(std::max(a, b));
      keys_.emplace_back(key, int(candidates_.size()));
      candidates_.push_back(edge);
    }
  }
  std::sort(keys_.begin(), keys_.end());
  for (std::size_t i = 0; i < keys_.size();) {
    std::size_t j = i + 1;
    while (j < keys_.size() && keys_[j].first == keys_[i].first) ++j;
    const Edge& e = candidates_[std::size_t(keys_[i].second)];
    if (j == i + 1 && (e.nx != 0 || e.ny != 0)) outline_.push_back(e);
    i = j;
  }

  for (std::size_t i = 0; i < outline_.size(); ++i) {
    const Edge& e = outline_[i];
    const SDL_Vertex& a = vertices[std::size_t(e.a)];
    const SDL_Vertex& b = vertices[std::size_t(e.b)];
    const float dx = e.nx * pixels, dy = e.ny * pixels;
    const SDL_Vertex a2 = outer(a, dx, dy, e), b2 = outer(b, dx, dy, e);
    out.insert(out.end(), {a, b, b2, a, b2, a2});
    // Where two outline edges meet, the triangle between their strips' ends closes the corner. It lies
    // within the band's width of the corner, so even the sharpest corner grows no spike.
    for (std::size_t j = i + 1; j < outline_.size(); ++j) {
      const Edge& f = outline_[j];
      const int corner = (f.a == e.a || f.b == e.a) ? e.a : (f.a == e.b || f.b == e.b) ? e.b : -1;
      if (corner < 0) continue;
      const SDL_Vertex& c = vertices[std::size_t(corner)];
      out.insert(out.end(), {c, outer(c, dx, dy, e), outer(c, f.nx * pixels, f.ny * pixels, f)});
    }
  }
}

}  // namespace engine::sdl
