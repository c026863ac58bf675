// Flower fields: overlapping blossoms of many shapes and leaves over a soft, bokeh-lit background.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/pictures/noise.h"
#include "tools/pictures/shapes.h"
#include "tools/pictures/themes.h"

namespace tangram_pictures {

namespace {

struct FlowerColours {
  Rgb petalIn, petalOut, centre;
};

const FlowerColours kBlossoms[] = {
    {hex(0xfff3b0), hex(0xf5b700), hex(0x8a4b08)},  // sunflower
    {hex(0xffffff), hex(0xf2f2f2), hex(0xf6c343)},  // daisy
    {hex(0xffd1e3), hex(0xe0457b), hex(0xffe28a)},  // pink
    {hex(0xe4d4ff), hex(0x7a4bd6), hex(0xfff1a8)},  // violet
    {hex(0xffe0cc), hex(0xff6b35), hex(0x6b2e0e)},  // orange
    {hex(0xd8f0ff), hex(0x3a86ff), hex(0xffd166)},  // blue
    {hex(0xffc2c2), hex(0xd00000), hex(0x2b0a0a)},  // poppy
};

struct Backdrop {
  Rgb top, bottom, bokeh;
};

const Backdrop kBackdrops[] = {
    {hex(0x1f4d3a), hex(0x76b852), hex(0xe8ffb0)},
    {hex(0x0d3b4f), hex(0x3fa7a0), hex(0xc8fff4)},
    {hex(0x3a1f4d), hex(0xb06ab3), hex(0xffd8f8)},
    {hex(0x4d3a1f), hex(0xd9a441), hex(0xfff2c0)},
};

void drawLeaf(Canvas& canvas, float u, float v, float len, float angle, Rgb colour) {
  float cu = u + std::cos(angle) * len * 0.5f, cv = v + std::sin(angle) * len * 0.5f;
  float wid = len * 0.22f;
  float ext = len * 0.6f;
  canvas.fill(
      cu - ext, cv - ext, cu + ext, cv + ext,
      [&](float x, float y) { return sdEllipse(x, y, cu, cv, len * 0.5f, wid, angle); },
      [&](float x, float y) {
        // The midrib: a lighter line along the leaf's long axis.
        float across = std::fabs(-(x - cu) * std::sin(angle) + (y - cv) * std::cos(angle)) / wid;
        float side = ((x - cu) * -std::sin(angle) + (y - cv) * std::cos(angle)) > 0 ? 0.85f : 1.0f;
        return colour * (side * (0.8f + 0.3f * across)) + hex(0xd8ffb0) * (0.3f * std::exp(-across * 25.0f));
      });
}

void drawBlossom(Canvas& canvas, Rng& rng, float u, float v, float radius, const FlowerColours& col) {
  int petals = rng.range(5, 13);
  float pointy = rng.uniform(0.5f, 3.0f);
  float turn = rng.uniform(0.0f, 6.283f);
  int rings = rng.chance(0.4f) ? 2 : 1;
  for (int ring = 0; ring < rings; ++ring) {
    float rr = radius * (ring == 0 ? 1.0f : 0.65f);
    float off = turn + (ring == 0 ? 0.0f : 3.14159f / float(petals));
    auto shape = [&](float x, float y) {
      float dx = x - u, dy = y - v;
      float a = std::atan2(dy, dx) + off;
      float edge = rr * (0.35f + 0.65f * std::pow(std::fabs(std::cos(a * float(petals) * 0.5f)), 1.0f / pointy));
      return (length(dx, dy) - edge) * 0.7f;
    };
    Rgb inner = ring == 0 ? col.petalOut : mix(col.petalOut, col.petalIn, 0.5f);
    canvas.fill(u - rr, v - rr, u + rr, v + rr, shape, [&](float x, float y) {
      float dx = x - u, dy = y - v;
      float t = clamp01(length(dx, dy) / rr);
      float a = std::atan2(dy, dx) + off;
      // Veins: each petal darkens towards its edges.
      float vein = std::fabs(std::sin(a * float(petals) * 0.5f));
      Rgb c = mix(col.petalIn, inner, smoothstep(0.1f, 0.9f, t));
      return c * (1.0f - 0.18f * vein * t);
    });
  }
  float cr = radius * rng.uniform(0.16f, 0.3f);
  canvas.fill(
      u - cr, v - cr, u + cr, v + cr, [&](float x, float y) { return sdCircle(x, y, u, v, cr); },
      [&](float x, float y) {
        // Seeds in a sunflower spiral: a golden-angle dot pattern.
        float dx = (x - u) / cr, dy = (y - v) / cr;
        float r = length(dx, dy);
        float a = std::atan2(dy, dx);
        float k = r * r * 40.0f;
        float phase = a / 2.39996f - k;
        float dots = 0.5f + 0.5f * std::cos(6.2831853f * (phase - std::floor(phase)));
        return col.centre * (0.75f + 0.4f * dots * (1.0f - r * 0.5f));
      });
}

}  // namespace

void paintFlowers(Canvas& canvas, Rng& rng) {
  const Backdrop& bg = kBackdrops[rng.range(0, int(std::size(kBackdrops)) - 1)];
  uint32_t tex = rng.seed();
  float lightU = rng.uniform(0.0f, 1.0f);
  canvas.shade([&](float u, float v) {
    Rgb c = mix(bg.top, bg.bottom, clamp01(v * 0.8f + 0.3f * fbm(u * 2.0f, v * 2.0f, tex, 4)));
    return c * (0.85f + 0.3f * std::exp(-std::fabs(u - lightU) * 2.0f));
  });
  int bokeh = rng.range(25, 45);
  for (int i = 0; i < bokeh; ++i) {
    float u = rng.unit(), v = rng.unit(), r = rng.uniform(0.015f, 0.06f);
    canvas.fill(
        u - r, v - r, u + r, v + r, [&](float x, float y) { return sdCircle(x, y, u, v, r); }, bg.bokeh,
        rng.uniform(0.08f, 0.22f), r * 0.25f);
  }
  // Pick two or three kinds of blossom so that a picture has a character of its own.
  // Two or three distinct kinds, each growing mostly in its own part of the picture, so that the
  // colour of a blossom hints at where it sits.
  int kinds = rng.range(2, 3);
  int kind[3];
  int count = int(std::size(kBlossoms));
  kind[0] = rng.range(0, count - 1);
  kind[1] = (kind[0] + rng.range(1, count - 1)) % count;
  do kind[2] = rng.range(0, count - 1);
  while (kind[2] == kind[0] || kind[2] == kind[1]);
  uint32_t zoneSeed = rng.seed();
  auto kindAt = [&](float u, float v) {
    float z = fbm(u * 1.6f, v * 1.6f, zoneSeed, 3) * 1.6f - 0.3f + rng.uniform(-0.15f, 0.15f);
    return kind[std::clamp(int(z * float(kinds)), 0, kinds - 1)];
  };
  Rgb leaf = mix(hex(0x2d6a2e), bg.bottom, 0.2f);
  // Back to front: small blossoms and leaves first, big ones later, spread over a jittered grid so
  // that every part of the picture holds something.
  int grid = rng.range(5, 7);
  for (int layer = 0; layer < 3; ++layer) {
    float size = (0.05f + 0.035f * float(layer)) * 7.0f / float(grid);
    for (int gy = 0; gy < grid; ++gy) {
      for (int gx = 0; gx < grid; ++gx) {
        if (!rng.chance(layer == 2 ? 0.45f : 0.8f)) continue;
        float u = (float(gx) + rng.unit()) / float(grid), v = (float(gy) + rng.unit()) / float(grid);
        int leaves = rng.range(1, 3);
        for (int i = 0; i < leaves; ++i) {
          Rgb tint = mix(leaf, hex(0x8fbf3a), clamp01(v * 0.8f + rng.uniform(-0.2f, 0.2f)));  // yellower below
          drawLeaf(canvas, u, v, size * rng.uniform(1.3f, 2.2f), rng.uniform(0.0f, 6.283f),
                   tint * rng.uniform(0.7f, 1.2f));
        }
        const FlowerColours& col = kBlossoms[size_t(kindAt(u, v))];
        drawBlossom(canvas, rng, u, v, size * rng.uniform(0.8f, 1.3f), col);
      }
    }
  }
}

}  // namespace tangram_pictures
