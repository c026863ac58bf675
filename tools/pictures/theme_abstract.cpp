// Abstract colour fields: domain-warped marbling, wave stripes with discs, and stained glass.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/pictures/noise.h"
#include "tools/pictures/palettes.h"
#include "tools/pictures/shapes.h"
#include "tools/pictures/themes.h"
#include "tools/pictures/voronoi.h"

namespace tangram_pictures {

namespace {

// Marbling: noise warped by noise, mapped through a cosine palette with fine veins.
void marbling(Canvas& canvas, Rng& rng) {
  uint32_t s1 = rng.seed(), s2 = rng.seed(), s3 = rng.seed();
  float scale = rng.uniform(2.0f, 3.5f);
  Rgb a{rng.uniform(0.4f, 0.6f), rng.uniform(0.4f, 0.6f), rng.uniform(0.4f, 0.6f)};
  Rgb b{rng.uniform(0.35f, 0.5f), rng.uniform(0.35f, 0.5f), rng.uniform(0.35f, 0.5f)};
  Rgb c{1.0f, 1.0f, 1.0f};
  Rgb d{rng.unit(), rng.unit(), rng.unit()};
  canvas.shade([&](float u, float v) {
    float x = u * scale, y = v * scale;
    float qx = fbm(x, y, s1, 5), qy = fbm(x + 5.2f, y + 1.3f, s1, 5);
    float rx = fbm(x + 4.0f * qx + 1.7f, y + 4.0f * qy + 9.2f, s2, 5);
    float ry = fbm(x + 4.0f * qx + 8.3f, y + 4.0f * qy + 2.8f, s2, 5);
    float f = fbm(x + 4.0f * rx, y + 4.0f * ry, s3, 5);
    Rgb col = cosinePalette(f * 1.6f + qx * 0.6f, a, b, c, d);
    float vein = std::exp(-std::fabs(std::sin(f * 40.0f)) * 6.0f);
    return mix(col, col * 1.35f, vein * 0.5f) * (0.8f + 0.4f * rx);
  });
}

// Wave stripes: bands bent by noise, crossed by a few discs that invert the band colours.
void waveStripes(Canvas& canvas, Rng& rng) {
  Palette5 pal = pickPalette(rng);
  uint32_t bend = rng.seed();
  float freq = rng.uniform(12.0f, 22.0f);
  float angle = rng.uniform(0.0f, 3.1416f);
  float ca = std::cos(angle), sa = std::sin(angle);
  int discs = rng.range(3, 6);
  std::vector<Vec2> centre(static_cast<size_t>(discs));
  std::vector<float> radius(static_cast<size_t>(discs));
  for (int i = 0; i < discs; ++i) {
    centre[size_t(i)] = {rng.unit(), rng.unit()};
    radius[size_t(i)] = rng.uniform(0.08f, 0.22f);
  }
  float lightU = rng.unit(), lightV = rng.unit();
  canvas.shade([&](float u, float v) {
    float along = u * ca + v * sa;
    float w = along * freq + 3.0f * fbm(u * 2.5f, v * 2.5f, bend, 4);
    int inside = 0;
    for (int i = 0; i < discs; ++i) {
      if (length(u - centre[size_t(i)].x, v - centre[size_t(i)].y) < radius[size_t(i)]) ++inside;
    }
    if (inside % 2) w += 0.5f;
    float band = w - std::floor(w);
    // Across the stripes the colour order shifts in a few zones, so no two stretches look alike.
    float across = -u * sa + v * ca;
    int zone = int(std::floor(across * 3.0f + 1.5f * fbm(u * 1.5f, v * 1.5f, bend + 9u, 3)));
    int k = int(std::floor(w)) + zone * 2;
    Rgb c = pal[size_t(((k % 5) + 5) % 5)];
    // A soft fold at each band's edges gives the stripes a ribbon-like depth.
    float fold = 0.75f + 0.25f * std::sin(band * 3.14159f);
    return c * (fold * (0.8f + 0.35f * clamp01(1.0f - length(u - lightU, v - lightV))));
  });
}

// Stained glass: luminous cells in lead came, lit from behind by a warm window light.
void stainedGlass(Canvas& canvas, Rng& rng) {
  Palette5 pal = pickPalette(rng);
  int n = rng.range(9, 16);
  Voronoi cells(n, 0.9f, rng);
  std::vector<Rgb> glass(size_t(cells.count()));
  uint32_t field = rng.seed();
  for (int i = 0; i < cells.count(); ++i) {
    Vec2 s = cells.site(i);
    float t = fbm(s.x * 2.0f, s.y * 2.0f, field, 3);
    glass[size_t(i)] = paletteRamp(pal, clamp01(t * 1.6f - 0.3f + rng.uniform(-0.15f, 0.15f)));
  }
  float lu = rng.uniform(0.2f, 0.8f), lv = rng.uniform(0.1f, 0.5f);
  uint32_t ripple = rng.seed();
  float lead = rng.uniform(0.05f, 0.09f) / float(n);
  canvas.shade([&](float u, float v) {
    VoronoiHit hit = cells.at(u, v);
    float light = 0.65f + 0.6f * std::exp(-length(u - lu, v - lv) * 2.2f);
    float wav = 0.9f + 0.2f * fbm(u * 25.0f, v * 25.0f, ripple, 3);
    Rgb c = glass[size_t(hit.cell)] * (light * wav);
    c = c * (0.8f + 0.2f * smoothstep(0.0f, 0.02f, hit.edge));
    return mix(hex(0x1a1714), c, clamp01((hit.edge - lead) / canvas.pixel()));
  });
}

}  // namespace

void paintAbstract(Canvas& canvas, Rng& rng) {
  switch (rng.range(0, 2)) {
    case 0: marbling(canvas, rng); break;
    case 1: waveStripes(canvas, rng); break;
    default: stainedGlass(canvas, rng); break;
  }
}

}  // namespace tangram_pictures
