// Tile mosaics: a bold motif laid in small stone tiles with grout between them.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/pictures/noise.h"
#include "tools/pictures/palettes.h"
#include "tools/pictures/shapes.h"
#include "tools/pictures/themes.h"
#include "tools/pictures/voronoi.h"

namespace tangram_pictures {

namespace {

using Motif = std::function<Rgb(float, float)>;

// A sun with rays over rolling waves.
Motif sunOverSea(Rng& rng, const Palette5& pal) {
  // The drawn values and pal are captured by copy, so the returned motif outlives both arguments
  // and gives the same colour for the same point.
  float su = rng.uniform(0.25f, 0.75f), sv = rng.uniform(0.2f, 0.35f), sr = rng.uniform(0.1f, 0.16f);
  float sea = rng.uniform(0.5f, 0.62f);
  int rays = rng.range(10, 18);
  return [=](float u, float v) {
    if (v > sea + 0.03f * std::sin(u * 12.0f)) {
      float band = (v - sea) * 14.0f + 0.6f * std::sin(u * 9.0f + v * 20.0f);
      // Just above the mean sea line band can dip below zero; -1 % 2 is -1, which still counts as
      // odd, so the stripes keep alternating.
      int k = int(std::floor(band));
      return (k % 2) ? mix(pal[0], pal[1], clamp01((v - sea) * 2.0f)) : mix(pal[1], pal[2], 0.4f);
    }
    float d = length(u - su, v - sv);
    if (d < sr) return (d < sr * 0.6f) ? pal[4] : mix(pal[4], pal[3], 0.5f);
    // One turn spans `rays` units, so lying within 0.22 of a whole number marks a ray. With 12
    // rays a sector is 30 degrees and the ray fills about 13 of them.
    float a = std::atan2(v - sv, u - su) * float(rays) / 6.2831853f;
    bool ray = std::fabs(a - std::round(a)) < 0.22f && d < sr * 2.6f;
    if (ray) return pal[3];
    return mix(pal[2], pal[3], clamp01(v / sea) * 0.6f);
  };
}

// A whirl of coloured arms turning out from a centre.
Motif whirl(Rng& rng, const Palette5& pal) {
  float cu = rng.uniform(0.35f, 0.65f), cv = rng.uniform(0.35f, 0.65f);
  int arms = rng.range(3, 7);
  float twist = rng.uniform(3.0f, 7.0f) * (rng.chance(0.5f) ? 1.0f : -1.0f);
  return [=](float u, float v) {
    float r = length(u - cu, v - cv);
    float a = std::atan2(v - cv, u - cu) / 6.2831853f;
    // Adding the logarithm of the radius bends straight sectors into spirals; the 0.02 keeps it
    // finite at the centre.
    float t = a * float(arms) + std::log(r + 0.02f) * twist / 6.2831853f * float(arms);
    int k = int(std::floor(t));
    // k is often negative and % keeps the sign, so 5 is added before the second %: k = -7 gives
    // -2, then 3, a valid palette index.
    int idx = ((k % 5) + 5) % 5;
    return mix(pal[size_t(idx)], pal[size_t((idx + 1) % 5)], clamp01(r * 0.8f));
  };
}

// A large rosette with petals in rings, over a checkered field.
Motif rosette(Rng& rng, const Palette5& pal) {
  float cu = rng.uniform(0.4f, 0.6f), cv = rng.uniform(0.4f, 0.6f);
  int petals = rng.range(6, 12);
  float size = rng.uniform(0.32f, 0.42f);
  return [=](float u, float v) {
    float r = length(u - cu, v - cv);
    float a = std::atan2(v - cv, u - cu);
    float petal = size * (0.55f + 0.45f * std::fabs(std::cos(a * float(petals) * 0.5f)));
    // The tests run from the centre outwards and the first match wins, so their order matters.
    // Even between petals, petal * 0.65 is about 0.36 of size, beyond the 0.3 ring.
    if (r < size * 0.18f) return pal[4];
    if (r < size * 0.3f) return pal[3];
    if (r < petal * 0.65f) return mix(pal[2], pal[4], 0.3f);
    if (r < petal) return pal[1];
    // Around the rosette: rings of alternating colour that shift hue towards the corners.
    int ring = int(std::floor(r * 14.0f));
    float corner = clamp01((u + v) * 0.5f);
    Rgb ca = mix(pal[0], pal[1], corner), cb = mix(pal[2], pal[3], 1.0f - corner);
    return (ring % 2) ? ca : mix(ca, cb, 0.55f);
  };
}

// Stylised mountains under a striped sky.
Motif peaks(Rng& rng, const Palette5& pal) {
  float p1 = rng.uniform(0.15f, 0.4f), p2 = rng.uniform(0.55f, 0.85f);
  float h1 = rng.uniform(0.3f, 0.45f), h2 = rng.uniform(0.35f, 0.5f);
  float mu = rng.uniform(0.2f, 0.8f);
  return [=](float u, float v) {
    float m1 = 0.85f - h1 * std::max(0.0f, 1.0f - std::fabs(u - p1) * 2.2f);
    float m2 = 0.9f - h2 * std::max(0.0f, 1.0f - std::fabs(u - p2) * 2.0f);
    // Tested front to back: ground, second mountain, first mountain, disc, sky. Since v grows
    // downwards, a point lies on a mountain when v exceeds its outline.
    if (v > 0.85f) return (int(std::floor(u * 10.0f + v * 6.0f)) % 2) ? pal[1] : pal[0];
    if (v > m2) return (v < m2 + 0.05f && h2 > 0.4f) ? hex(0xf6f6f6) : mix(pal[1], pal[0], (v - m2) * 3.0f);
    if (v > m1) return (v < m1 + 0.05f) ? hex(0xf6f6f6) : mix(pal[2], pal[1], (v - m1) * 3.0f);
    if (length(u - mu, v - 0.2f) < 0.09f) return pal[4];
    return (int(std::floor(v * 9.0f)) % 2) ? mix(pal[3], pal[2], v) : mix(pal[3], pal[4], 0.3f + v * 0.3f);
  };
}

}  // namespace

void paintMosaic(Canvas& canvas, Rng& rng) {
  Palette5 pal = pickPalette(rng);
  Motif motif;
  switch (rng.range(0, 3)) {
    case 0: motif = sunOverSea(rng, pal); break;
    case 1: motif = whirl(rng, pal); break;
    case 2: motif = rosette(rng, pal); break;
    // The default also catches the value 3, so motif is never left empty; calling an empty
    // std::function would throw.
    default: motif = peaks(rng, pal); break;
  }
  int n = rng.range(26, 40);
  Voronoi cells(n, 0.85f, rng);
  std::vector<Rgb> tile(size_t(cells.count()));
  for (int i = 0; i < cells.count(); ++i) {
    Vec2 s = cells.site(i);
    float j = rng.uniform(0.85f, 1.12f);
    // The motif is sampled once per tile, at its site, so a tile has one flat colour and the
    // picture's outlines follow the tile borders.
    tile[size_t(i)] = motif(s.x, s.y) * j;
  }
  Rgb grout = rng.chance(0.5f) ? hex(0xd9d2c5) : hex(0x2a2622);
  // Dividing by n keeps the grout the same share of a tile at any tile count; n = 30 gives 0.004
  // to 0.0067.
  float groutW = rng.uniform(0.12f, 0.2f) / float(n);
  uint32_t stone = rng.seed();
  canvas.shade([&](float u, float v) {
    VoronoiHit hit = cells.at(u, v);
    Rgb c = tile[size_t(hit.cell)];
    // A gentle bevel: lit towards the top left of each tile, darker at its rim.
    float lu = u - hit.site.x, lv = v - hit.site.y;
    // Scaled by n so the bevel is equally strong at any tile size: half a tile up and left gives
    // 0.5, the opposite corner -0.5.
    float lit = -(lu + lv) * float(n) * 0.5f;
    c = c * (0.95f + 0.12f * lit) * (0.9f + 0.15f * valueNoise(u * 200.0f, v * 200.0f, stone));
    c = c * (0.85f + 0.15f * smoothstep(0.0f, groutW * 2.0f, hit.edge - groutW * 0.5f));
    float g = grout.r * (0.9f + 0.2f * valueNoise(u * 400.0f, v * 400.0f, stone + 1u));
    // Dividing the mottled red by the plain red recovers the noise factor, so the three channels
    // scale together and the hue stays put.
    Rgb gc = grout * (g / std::max(grout.r, 1e-3f));
    // Half the width is taken from either side of a border, and the change from grout to stone is
    // spread over one pixel.
    return mix(gc, c, clamp01((hit.edge - groutW * 0.5f) / canvas.pixel()));
  });
}

}  // namespace tangram_pictures
