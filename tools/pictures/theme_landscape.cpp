// Landscapes by day or at sunset: sky, sun, clouds, mountains, layered hills, trees, houses, a lake.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/pictures/noise.h"
#include "tools/pictures/rng.h"
#include "tools/pictures/scenery.h"
#include "tools/pictures/shapes.h"
#include "tools/pictures/themes.h"

namespace tangram_pictures {

namespace {

// Paints a landscape from back to front on one canvas, using a randomly picked row of colours and
// switches. Sky, sun and birds come first, then mountains and hills, each layer hiding the lower
// part of what lies behind it. After that the picture takes one of two ways: a lake that mirrors
// the finished pixels above its shore line, with a near bank in front, or a meadow path laid over
// the hills. Crest functions shape the land and also tell where trees, houses and bank flowers
// stand, so objects follow the ground.
struct LandPalette {
  Rgb skyTop, skyHorizon, sun, glow, cloud, mountain, hillFar, hillNear, water, tree, treeLight;
  bool snow;
  float texture;  // strength of the ground's mottling
  bool flowers;
  Rgb speck[3];  // flower or fallen-leaf colours on the near ground
};

// Rows are filled by position, so their order must match the struct. The empty speck lists belong
// to rows with flowers off, whose flower counts become zero; a row with flowers on needs all three
// colours, as any of them may be picked.
const LandPalette kPalettes[] = {
    // clear day
    {hex(0x2f6fd0),
     hex(0xbfe3f5),
     hex(0xfff6d0),
     hex(0xfff0b0),
     hex(0xffffff),
     hex(0x7d8fb3),
     hex(0x7fb069),
     hex(0x2f6b2f),
     hex(0x2a6fa8),
     hex(0x1f4d24),
     hex(0x5c9e45),
     true,
     0.36f,
     true,
     {hex(0xffe066), hex(0xffffff), hex(0xe05a7a)}},
    // sunset
    {hex(0x3a2a6b),
     hex(0xff9a4d),
     hex(0xfff1b8),
     hex(0xff7a3d),
     hex(0xffb08a),
     hex(0x6b4a7a),
     hex(0x8a4f6b),
     hex(0x3b2346),
     hex(0x5a3f7a),
     hex(0x241531),
     hex(0x7a3f5a),
     false,
     0.3f,
     false,
     {}},
    // dawn pastels
    {hex(0x7aa6d9),
     hex(0xf7d6e0),
     hex(0xfffbea),
     hex(0xffd9c2),
     hex(0xfff4f4),
     hex(0x9aa3c7),
     hex(0xa7c98f),
     hex(0x4f8a5b),
     hex(0x7fa9d6),
     hex(0x2e5e3b),
     hex(0x8cc07a),
     true,
     0.3f,
     true,
     {hex(0xfff3a0), hex(0xf6c6ff), hex(0xffffff)}},
    // autumn afternoon
    {hex(0x3d7cc9),
     hex(0xf3e2b3),
     hex(0xfff4c4),
     hex(0xffd27a),
     hex(0xfffaf0),
     hex(0x8a7f9e),
     hex(0xd39a3a),
     hex(0x8a3b1c),
     hex(0x3b6f94),
     hex(0x6b2410),
     hex(0xe0852f),
     false,
     0.36f,
     true,
     {hex(0xe2711d), hex(0xc43c1a), hex(0xf2b233)}},
    // winter
    {hex(0x5b86b8),
     hex(0xe4eef5),
     hex(0xffffff),
     hex(0xe6f0ff),
     hex(0xffffff),
     hex(0x9fb0c8),
     hex(0xdfe8f0),
     hex(0xb9c8d8),
     hex(0x4f7696),
     hex(0x28463a),
     hex(0x507a66),
     true,
     0.08f,
     false,
     {}},
};

}  // namespace

void paintLandscape(Canvas& canvas, Rng& rng) {
  const LandPalette& pal = kPalettes[rng.range(0, int(std::size(kPalettes)) - 1)];
  const float horizon = rng.uniform(0.42f, 0.55f);
  const bool lake = rng.chance(0.7f);
  const float sunU = rng.uniform(0.15f, 0.85f);
  // Even the lowest horizon, 0.42, leaves a valid range of 0.1 to 0.24. The disc's lower edge
  // stays above the horizon too, as its radius is at most 0.075.
  const float sunV = rng.uniform(0.1f, horizon - 0.18f);
  const float sunR = rng.uniform(0.045f, 0.075f);
  const uint32_t cloudSeed = rng.seed();
  const float cloudCover = rng.uniform(0.45f, 0.62f);

  // Sky: a vertical ramp, a warm glow around the sun, and wind-stretched clouds.
  canvas.shade([&](float u, float v) {
    float t = std::pow(clamp01(v / horizon), 1.4f);
    Rgb c = mix(pal.skyTop, pal.skyHorizon, t);
    // Stretching the vertical distance by 1.2 makes the glow wider than it is high. Two falloffs
    // follow: a broad haze and a tight bright core.
    float d = length(u - sunU, (v - sunV) * 1.2f);
    c = c + pal.glow * (0.35f * std::exp(-d * 5.0f) + 0.4f * std::exp(-d * 22.0f));
    if (v > horizon) return c;  // hidden by the land
    float n = fbm(u * 3.5f, v * 9.0f, cloudSeed, 6);
    float cloud = smoothstep(cloudCover, cloudCover + 0.18f, n) * (1.0f - smoothstep(horizon - 0.12f, horizon, v));
    // Leaving here spares clear sky the second six-octave noise lookup below.
    if (cloud <= 0.0f) return c;
    float lit = fbm(u * 3.5f, (v - 0.012f) * 9.0f, cloudSeed, 6) - n;
    Rgb cc = mix(pal.cloud, pal.cloud * 0.72f + pal.skyTop * 0.2f, clamp01(0.5f - lit * 8.0f));
    return mix(c, cc, cloud * 0.9f);
  });
  canvas.fill(
      sunU - sunR, sunV - sunR, sunU + sunR, sunV + sunR,
      [&](float u, float v) { return sdCircle(u, v, sunU, sunV, sunR); }, pal.sun);

  // Birds are painted before the land, so a ridge can cover those that fly low.
  int birds = rng.range(2, 7);
  float flockU = rng.uniform(0.15f, 0.85f), flockV = rng.uniform(0.1f, horizon - 0.15f);
  for (int i = 0; i < birds; ++i) {
    drawBird(canvas, flockU + rng.uniform(-0.12f, 0.12f), flockV + rng.uniform(-0.06f, 0.06f),
             rng.uniform(0.015f, 0.03f), pal.tree * 0.6f);
  }

  // Far mountains, hazy and blue, with snow on the peaks in the cold palettes.
  Ridge mountains = mountainRidge(horizon, rng.uniform(0.14f, 0.26f), rng.uniform(1.8f, 3.2f), rng.seed());
  uint32_t rockSeed = rng.seed();
  int layers = rng.range(3, 4);
  float waterLine = horizon + rng.uniform(0.08f, 0.14f);
  // A lake leaves room for only two hill layers. The colour steps below still divide by layers -
  // 1, so these two keep the hues of distant hills: with three layers their depthT is 0 and 0.5,
  // never 1.
  int behindWater = lake ? 2 : layers;
  // Base heights for the crests. With a lake they are horizon + 0.03 and + 0.07, both above the
  // water line, which is at least horizon + 0.08. Without one they are spread 0.14 apart towards
  // the bottom.
  auto layerBase = [&](int k) {
    return lake ? horizon + 0.03f + 0.04f * float(k) : horizon + 0.04f + 0.14f * float(k);
  };
  // Each layer is painted down to just below where the next one is certain to cover it.
  auto layerBottom = [&](int k) {
    // The mountains call this with k = -1 and so end just below the base of hill 0. With a lake
    // and horizon 0.5, they stop at 0.54 and hill 0 at 0.58, while the last hill overlaps the
    // water by 0.01 and is repainted there.
    if (k + 1 < behindWater) return layerBase(k + 1) + 0.01f;
    return lake ? waterLine + 0.01f : 1.0f;
  };
  fillBelowRidge(canvas, mountains, layerBottom(-1), [&](float u, float v, float depth) {
    float rock = fbm(u * 18.0f, v * 30.0f, rockSeed, 4);
    Rgb c = mix(pal.mountain * 1.08f, pal.skyHorizon, 0.25f + 0.35f * clamp01((v - horizon + 0.2f) * 3.0f));
    c = c * (0.85f + 0.3f * rock);
    // The noise in the depth limit makes the lower edge of the snow ragged, and the test on v
    // keeps snow off the low ground near the horizon.
    if (pal.snow && depth < 0.02f + 0.05f * rock && v < horizon - 0.05f) c = mix(c, hex(0xf4f8ff), 0.85f);
    return c;
  });

  // Rolling hills, each nearer layer lower, darker and more saturated, with trees on the crest.
  for (int k = 0; k < behindWater; ++k) {
    float depthT = float(k) / float(std::max(1, layers - 1));
    float base = layerBase(k);
    Ridge ridge = hillRidge(base, rng.uniform(0.05f, 0.12f), rng.uniform(1.5f, 4.0f), rng.seed());
    // Far hills are blended towards the horizon colour for haze; the haze is gone and the near
    // colour complete when depthT reaches 1.
    Rgb hill = mix(mix(pal.hillFar, pal.skyHorizon, 0.3f * (1.0f - depthT)), pal.hillNear, depthT);
    uint32_t tex = rng.seed();
    bool fields = rng.chance(0.5f);
    fillBelowRidge(canvas, ridge, layerBottom(k), [&](float u, float v, float depth) {
      float n = fbm(u * 10.0f, v * 14.0f, tex, 4);
      Rgb c = hill * (1.0f - pal.texture * 0.5f + pal.texture * n);
      // The texture value doubles as a switch: only the winter row, at 0.08, is below 0.1. Raising
      // it past that would also remove the blue shade.
      if (pal.texture < 0.1f) c = mix(c, pal.water * 1.2f, 0.25f * smoothstep(0.02f, 0.12f, depth));  // blue snow shade
      c = mix(c * 1.15f, c, smoothstep(0.0f, 0.05f, depth));                                          // sunlit crest
      if (fields) {
        // Patchwork of fields: irregular strips in alternating crops.
        int patch = int(std::floor(u * 7.0f + 2.0f * fbm(u * 2.0f, v * 3.0f, tex + 5u, 3))) +
                    int(std::floor((v - base) * 30.0f + 1.5f * valueNoise(u * 3.0f, v * 3.0f, tex + 6u)));
        // One hash per patch and layer decides the crop: above 0.6 it is tinted yellow, below 0.3
        // darkened, and between them left as it is. The tint is scaled by the green channel, so it
        // follows the hill's brightness.
        float h = hash01(patch, k, tex);
        c = mix(c, mix(c * 1.15f, hex(0xd8c070) * c.g * 1.4f, 0.5f), h > 0.6f ? 0.5f : 0.0f) * (h < 0.3f ? 0.9f : 1.0f);
      }
      // Fine grass strokes, stronger on nearer layers.
      // Fine upright grass: noise stretched tall, so it reads as blades rather than blotches.
      float grass = valueNoise(u * 420.0f, v * 45.0f, tex + 2u) - 0.5f;
      c = c * (1.0f + pal.texture * (0.25f + 0.35f * depthT) * grass);
      return c;
    });
    int trees = rng.range(4, 12);
    Rgb tree = mix(pal.tree, pal.hillFar, 0.4f * (1.0f - depthT));
    Rgb treeLight = mix(pal.treeLight, pal.hillFar, 0.4f * (1.0f - depthT));
    float size = 0.03f + 0.03f * float(k);
    bool conifers = rng.chance(0.5f);
    // Trees are drawn inside the layer loop, so the next, nearer hill can cover them.
    for (int i = 0; i < trees; ++i) {
      float tu = rng.unit();
      // The crest function gives the ground height at tu; the small offset places the tree on the
      // slope just below the skyline.
      float tv = ridge(tu) + rng.uniform(0.005f, 0.03f);
      float h = size * rng.uniform(0.7f, 1.3f);
      if (conifers)
        drawConifer(canvas, tu, tv, h * 1.4f, tree, treeLight);
      else
        drawRoundTree(canvas, tu, tv, h, tree, treeLight, pal.tree * 0.5f);
    }
    // Houses stand only on the nearest hill layer, where no later hill can bury them. The last of
    // three lies at u = 0.95 at most.
    if (k == behindWater - 1 && rng.chance(0.7f)) {
      int houses = rng.range(1, 3);
      float hu = rng.uniform(0.1f, 0.8f);
      for (int i = 0; i < houses; ++i) {
        float u = hu + 0.06f * float(i) + rng.uniform(0.0f, 0.03f);
        drawHouse(canvas, u, ridge(u) + 0.035f, rng.uniform(0.035f, 0.05f), hex(0xf1e4c8) * 0.95f, hex(0xb0413e),
                  hex(0xffd37a));
      }
    }
  }

  if (lake) {
    // The lake mirrors what is painted above its shore line, rippled and tinted, with sun glitter.
    uint32_t rippleSeed = rng.seed();
    std::vector<Rgb> mirror;
    int n = canvas.size();
    int y0 = int(waterLine * float(n));
    for (int y = y0; y < n; ++y) {
      float v = (float(y) + 0.5f) / float(n);
      float below = v - waterLine;
      for (int x = 0; x < n; ++x) {
        float u = (float(x) + 0.5f) / float(n);
        float wob = (valueNoise(u * 8.0f, v * 90.0f, rippleSeed) - 0.5f) * 0.03f * (0.3f + below * 4.0f);
        // The source row lies above the water, so it is already finished and is not changed by
        // this loop. The clamp matters for a high shore: with waterLine 0.5 and below 0.48 the
        // mirrored row would be -0.028, so the top row is used.
        Rgb refl = canvas.sample(u + wob, std::max(0.0f, waterLine - below * 1.1f));
        float streak = fbm(u * 2.5f, v * 160.0f, rippleSeed + 7u, 3);
        // The water's own colour takes over with distance from the far shore, from a share of 0.35
        // at the line to 0.75 once below reaches 0.4.
        Rgb c = mix(refl * 0.8f, pal.water, 0.35f + 0.4f * clamp01(below * 2.5f));
        c = c * (0.9f + 0.25f * streak);
        // Glitter forms a column under the sun that widens towards the viewer, its falloff width
        // growing from 0.02 to 0.145 at below = 0.5. The streak noise breaks it into separate
        // glints.
        float glitter = std::exp(-std::fabs(u - sunU) / (0.02f + below * 0.25f)) * smoothstep(0.55f, 0.75f, streak);
        c = c + pal.sun * glitter * 0.8f;
        canvas.at(x, y) = c;
      }
    }
    // Near shore: a meadow rising on one side, with reeds and flowers.
    bool left = rng.chance(0.5f);
    float rise = rng.uniform(0.15f, 0.3f);
    uint32_t shoreSeed = rng.seed();
    Ridge shore = [=](float u) {
      float side = left ? 1.0f - u : u;
      // On the low side the bank starts at 1.02, near or beyond the bottom edge, so the water
      // stays open there. It climbs by rise towards the left edge when left is true, otherwise
      // towards the right.
      return 1.02f - rise * smoothstep(0.1f, 0.75f, side) - 0.04f * fbm1(u * 6.0f, shoreSeed, 3);
    };
    fillBelowRidge(canvas, shore, 1.0f, [&](float u, float v, float depth) {
      float g = fbm(u * 30.0f, v * 30.0f, shoreSeed + 3u, 4);
      Rgb c = pal.hillNear * (1.0f - pal.texture * 0.6f + pal.texture * 1.2f * g);
      float grass = valueNoise(u * 380.0f, v * 35.0f, shoreSeed + 4u) - 0.5f;
      c = c * (1.0f + pal.texture * 0.8f * grass);
      return mix(c * 1.2f, c * 0.8f, smoothstep(0.0f, 0.2f, depth));
    });
    int flowers = pal.flowers ? rng.range(30, 70) : 0;
    for (int i = 0; i < flowers; ++i) {
      float u = rng.unit();
      float top = shore(u);
      // Skips places with hardly any bank. It also keeps the next range valid, since 1 - top is
      // then at least 0.02, above the lower limit of 0.01.
      if (top > 0.98f) continue;
      float v = top + rng.uniform(0.01f, 1.0f - top);
      float r = 0.003f + 0.006f * (v - top) / (1.0f - top + 1e-3f);
      Rgb petal = pal.speck[rng.range(0, 2)];
      canvas.fill(
          u - r, v - r, u + r, v + r, [&](float x, float y) { return sdCircle(x, y, u, v, r); }, petal);
    }
    int trees = rng.range(1, 3);
    for (int i = 0; i < trees; ++i) {
      // Large foreground trees are kept to the raised side of the bank, where there is ground to
      // stand on.
      float u = left ? rng.uniform(0.0f, 0.25f) : rng.uniform(0.75f, 1.0f);
      drawRoundTree(canvas, u, shore(u) + 0.02f, rng.uniform(0.18f, 0.28f), pal.tree, pal.treeLight, pal.tree * 0.45f);
    }
  } else {
    // A meadow path winding to the front makes the lower half readable.
    uint32_t pathSeed = rng.seed();
    float pathU = rng.uniform(0.3f, 0.7f);
    canvas.modify([&](float u, float v, Rgb& c) {
      if (v < horizon + 0.25f) return;
      // The path widens towards the viewer. With horizon 0.5, spread grows from 0 at v = 0.75 to
      // 0.0625 at the bottom, giving a half width of about 0.022 there.
      float spread = (v - horizon - 0.25f) * 0.25f;
      float centre = pathU + 0.15f * (fbm1(v * 3.0f, pathSeed, 3) - 0.5f) + (v - 0.7f) * 0.2f;
      float d = std::fabs(u - centre) - spread * 0.35f;
      // Turns the signed distance into a soft edge 0.002 wide: full cover at d = -0.001, half at 0
      // and none at 0.001.
      float cover = clamp01(0.5f - d / 0.002f);
      c = mix(c, hex(0xd8c08a) * (0.85f + 0.2f * valueNoise(u * 80.0f, v * 80.0f, pathSeed)), cover * 0.9f);
    });
    int flowers = pal.flowers ? rng.range(40, 90) : 0;
    for (int i = 0; i < flowers; ++i) {
      float u = rng.unit();
      float v = rng.uniform(horizon + 0.3f, 1.0f);
      // Flowers grow with nearness: with horizon 0.5, the radius goes from 0.003 at v = 0.8 to
      // 0.005 at the bottom.
      float r = 0.003f + 0.01f * (v - horizon - 0.3f);
      Rgb petal = pal.speck[rng.range(0, 2)];
      canvas.fill(
          u - r, v - r, u + r, v + r, [&](float x, float y) { return sdCircle(x, y, u, v, r); }, petal);
    }
  }
}

}  // namespace tangram_pictures
