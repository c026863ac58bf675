// Night skies: stars, a milky way or an aurora, the moon, silhouetted hills and trees, sometimes a lake.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/pictures/noise.h"
#include "tools/pictures/scenery.h"
#include "tools/pictures/shapes.h"
#include "tools/pictures/themes.h"

namespace tangram_pictures {

namespace {

// One colour scheme for a whole night. band serves beyond the milky way: it also tints the
// nebulae, the rim of the far ridge and the moonlight on the ground.
struct NightPalette {
  Rgb top, horizon, band, hills, near;
};

// Rows are filled by position, so the colours must follow the field order of NightPalette. The
// pick in paintNight uses std::size, so a new row is included without further change.
const NightPalette kNight[] = {
    {hex(0x060a24), hex(0x2b3a7a), hex(0xb9a8e8), hex(0x1b2350), hex(0x0b0f22)},
    {hex(0x0a0618), hex(0x4a2a6a), hex(0xe8a8d8), hex(0x2a1840), hex(0x0e0818)},
    {hex(0x031418), hex(0x1f5a66), hex(0xa8e8e0), hex(0x0f2e38), hex(0x05131a)},
    {hex(0x0b0b1e), hex(0x5a3a4a), hex(0xf0c8a0), hex(0x2a1e30), hex(0x100a14)},
};

void drawStar(Canvas& canvas, float u, float v, float r, Rgb colour, bool spikes) {
  // The box has to reach far enough for the light to fade before it is cut. In both cases the
  // weight at the end of an axis is down to about 0.03.
  float reach = spikes ? r * 8.0f : r * 3.0f;
  canvas.glow(u - reach, v - reach, u + reach, v + reach, colour, [&](float x, float y) {
    float d = length(x - u, y - v);
    // A tight Gaussian core plus a slower exponential halo, together 1.25 at the centre; spikes
    // raise that to 2.25.
    float w = std::exp(-(d * d) / (r * r)) + 0.25f * std::exp(-d / (r * 1.5f));
    if (spikes) {
      float ax = std::fabs(x - u), ay = std::fabs(y - v);
      // Each term is narrow across one axis and long along the other, so the two add up to an
      // upright cross.
      w += 0.5f * std::exp(-ay / (r * 0.25f)) * std::exp(-ax / (r * 3.0f));
      w += 0.5f * std::exp(-ax / (r * 0.25f)) * std::exp(-ay / (r * 3.0f));
    }
    return w;
  });
}

}  // namespace

void paintNight(Canvas& canvas, Rng& rng) {
  const NightPalette& pal = kNight[rng.range(0, int(std::size(kNight)) - 1)];
  const float horizon = rng.uniform(0.6f, 0.72f);
  const bool aurora = rng.chance(0.4f);
  const bool lake = rng.chance(0.45f);
  // The milky way: a band through a random point at a random slope, mottled by dust lanes.
  const float bandAngle = rng.uniform(-1.1f, 1.1f);
  const float bandU = rng.uniform(0.3f, 0.7f), bandV = rng.uniform(0.2f, 0.45f);
  const float bandW = rng.uniform(0.08f, 0.14f);
  // The settings for both the milky way and the aurora are drawn whichever is shown, so that
  // choice does not shift the random values taken before the stars.
  const uint32_t bandSeed = rng.seed(), dustSeed = rng.seed(), auroraSeed = rng.seed();
  const float bx = std::cos(bandAngle), by = std::sin(bandAngle);
  const Rgb auroraA = rng.chance(0.6f) ? hex(0x3dff9a) : hex(0x4ad8ff);
  const Rgb auroraB = rng.chance(0.5f) ? hex(0xb04aff) : hex(0xff5a8a);

  // Faint nebulae over the whole sky and a twilight glow low on one side give every part of the
  // sky its own look.
  const uint32_t nebulaSeed = rng.seed();
  const float glowU = rng.chance(0.5f) ? rng.uniform(0.0f, 0.3f) : rng.uniform(0.7f, 1.0f);
  const Rgb nebulaA = pal.band, nebulaB = mix(pal.horizon, hex(0xff9ab0), 0.5f);
  auto bandStrength = [&](float u, float v) {
    // (bx, by) points along the band and (-by, bx) across it, so d is the signed distance from its
    // centre line. The strength is 1 on the line and about 0.37 at bandW.
    float d = (u - bandU) * (-by) + (v - bandV) * bx;
    return std::exp(-(d * d) / (bandW * bandW));
  };
  canvas.shade([&](float u, float v) {
    // The exponent holds the top colour longer: halfway down to the horizon t is only about 0.33.
    // Below the horizon the clamp keeps it at 1.
    float t = std::pow(clamp01(v / horizon), 1.6f);
    Rgb c = mix(pal.top, pal.horizon, t);
    float neb = fbm(u * 2.5f, v * 2.5f, nebulaSeed, 5);
    float hue = fbm(u * 1.5f + 7.0f, v * 1.5f, nebulaSeed + 3u, 3);
    c = c + mix(nebulaA, nebulaB, hue) * (0.35f * smoothstep(0.35f, 0.75f, neb));
    // Height counts about three times as much as width in this distance, so the glow lies flat
    // along the horizon.
    c = c + pal.horizon * (0.55f * std::exp(-length((u - glowU) * 0.8f, (v - horizon) * 2.5f) * 3.0f));
    if (aurora) {
      float curtain = 0.18f + 0.16f * fbm1(u * 2.2f, auroraSeed, 4);
      float above = curtain - v;
      // The second noise coordinate is fixed, so brightness changes with u alone and forms upright
      // rays; the inner noise makes their spacing uneven.
      float rays =
          0.55f + 0.45f * valueNoise(u * 60.0f + 8.0f * fbm1(u * 3.0f, auroraSeed + 1u, 3), 0.5f, auroraSeed + 2u);
      // The curtain has a sharp lower edge and a long upward fade: 0.05 above the edge the factor
      // is 0.64, 0.05 below it is 0.05.
      float glow = (above > 0.0f ? std::exp(-above * 9.0f) : std::exp(above * 60.0f)) * rays;
      float fade = 1.0f - smoothstep(curtain + 0.05f, horizon, v);
      Rgb col = mix(auroraA, auroraB, clamp01(above * 5.0f));
      c = c + col * (glow * 0.8f * fade);
    } else {
      float s = bandStrength(u, v);
      float cloud = fbm(u * 6.0f, v * 6.0f, bandSeed, 6);
      float dust = smoothstep(0.45f, 0.7f, fbm(u * 9.0f, v * 9.0f, dustSeed, 5));
      c = c + pal.band * (s * (0.15f + 0.5f * cloud) * (1.0f - 0.7f * dust));
    }
    return c;
  });

  // Stars: many faint, few bright; denser in the milky way.
  int stars = rng.range(900, 1500);
  int n = canvas.size();
  for (int i = 0; i < stars; ++i) {
    float u = rng.unit(), v = rng.uniform(0.0f, horizon);
    if (!aurora && rng.chance(0.4f)) {
      // The sum of two uniform values peaks in the middle, so the stars crowd towards the centre
      // line and stay within bandW of it. They use the same axes as bandStrength and so fall on
      // the painted band.
      float along = rng.uniform(-0.8f, 0.8f), across = (rng.unit() + rng.unit() - 1.0f) * bandW;
      u = bandU + bx * along - by * across;
      v = bandV + by * along + bx * across;
      // Band stars outside the sky are dropped, not drawn again, so fewer than `stars` may appear.
      if (u < 0.0f || u > 1.0f || v < 0.0f || v > horizon) continue;
    }
    // The sixth power makes bright stars rare: a draw of 0.5 gives 0.016. Spikes need mag above
    // 0.45, a draw above about 0.875, so roughly one star in eight has them.
    float mag = std::pow(rng.unit(), 6.0f);
    // n cancels out, leaving a radius in 1024ths of the picture, so stars keep their relative size
    // at any resolution.
    float r = (0.6f + 2.2f * mag) / float(n) * (float(n) / 1024.0f);
    Rgb tint = mix(hex(0xaac8ff), hex(0xfff0d0), rng.unit());
    drawStar(canvas, u, v, r, tint * (0.35f + 0.9f * mag), mag > 0.45f);
  }
  if (rng.chance(0.5f)) {  // a shooting star
    Vec2 a{rng.uniform(0.1f, 0.6f), rng.uniform(0.05f, 0.25f)};
    Vec2 b{a.x + rng.uniform(0.15f, 0.3f), a.y + rng.uniform(0.05f, 0.12f)};
    canvas.glow(a.x - 0.01f, a.y - 0.01f, b.x + 0.01f, b.y + 0.01f, hex(0xffffff), [&](float x, float y) {
      float d = sdSegment(x, y, a, b, 0.0f);
      // The position along the trail runs from 0 at a to 1 at b, which makes b the bright head. b
      // lies at least 0.15 to the right of a, so the divisor cannot be zero.
      float along = clamp01(((x - a.x) * (b.x - a.x) + (y - a.y) * (b.y - a.y)) /
                            ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)));
      return std::exp(-d / 0.0015f) * along * 0.9f;
    });
  }

  // The moon with its halo, maria and craters; sometimes a crescent.
  float mu = rng.uniform(0.15f, 0.85f), mv = rng.uniform(0.1f, horizon - 0.25f), mr = rng.uniform(0.05f, 0.09f);
  canvas.glow(mu - mr * 5, mv - mr * 5, mu + mr * 5, mv + mr * 5, hex(0xfff4d8), [&](float x, float y) {
    float d = length(x - mu, y - mv) / mr;
    // The halo is zero inside the disc, so it does not wash out the sky that a crescent shows
    // there; it starts at 0.35 on the rim.
    return d < 1.0f ? 0.0f : 0.35f * std::exp(-(d - 1.0f) * 1.3f);
  });
  uint32_t mariaSeed = rng.seed();
  std::vector<Vec2> craters;
  std::vector<float> craterR;
  for (int i = 0; i < 9; ++i) {
    // The square root spreads craters evenly over the area; a plain uniform radius would crowd
    // them at the centre.
    float a = rng.uniform(0.0f, 6.283f), rr = std::sqrt(rng.unit()) * mr * 0.85f;
    craters.push_back({mu + std::cos(a) * rr, mv + std::sin(a) * rr});
    craterR.push_back(mr * rng.uniform(0.06f, 0.18f));
  }
  bool crescent = rng.chance(0.45f);
  float shadowDx = rng.chance(0.5f) ? mr * 0.55f : -mr * 0.55f;
  canvas.fill(
      mu - mr, mv - mr, mu + mr, mv + mr, [&](float x, float y) { return sdCircle(x, y, mu, mv, mr); },
      [&](float x, float y) {
        float m = fbm((x - mu) / mr * 2.0f, (y - mv) / mr * 2.0f, mariaSeed, 4);
        Rgb c = mix(hex(0xfdf6e3), hex(0xb8b2a6), smoothstep(0.45f, 0.7f, m));
        for (size_t i = 0; i < craters.size(); ++i) {
          // Distance in crater radii: a bowl darkest in the middle at 0.82, then a thin bright lip
          // out to 1.2. Overlapping craters multiply.
          float d = length(x - craters[i].x, y - craters[i].y) / craterR[i];
          if (d < 1.0f)
            c = c * (0.82f + 0.18f * d);
          else if (d < 1.2f)
            c = c * 1.05f;
        }
        float limb = length(x - mu, y - mv) / mr;
        c = c * (1.0f - 0.25f * limb * limb);
        if (crescent) {
          float s = sdCircle(x, y, mu + shadowDx, mv - mr * 0.15f, mr * 0.95f);
          // The shadowed part reads back the sky painted earlier, so the moon must come after sky
          // and stars. A twentieth of the lit colour remains as a faint glow. Multiplying s by n
          // turns it into pixels, giving an edge two pixels wide.
          c = mix(c, canvas.sample(x, y) * 1.1f + c * 0.05f, clamp01(0.5f - s * float(n) / 2.0f));
        }
        return c;
      });

  // Silhouettes: distant mountains with a cold rim, then dark hills with pines, maybe a lit cabin.
  Ridge far = mountainRidge(horizon, rng.uniform(0.1f, 0.2f), rng.uniform(2.0f, 3.5f), rng.seed());
  uint32_t farTex = rng.seed();
  fillBelowRidge(canvas, far, 1.0f, [&](float u, float v, float depth) {
    // Moonlit crests and gullies on the slopes, and a pale mist lying at their foot.
    float crest = ridged(u * 14.0f, v * 10.0f, farTex + 3u, 4);
    float side = std::exp(-std::fabs(u - mu) * 1.5f);
    // crest is squared so that sharp ridges stand out, and side dims them with horizontal distance
    // from the moon.
    Rgb c = pal.hills * (0.7f + 0.3f * fbm(u * 12.0f, v * 20.0f, farTex, 4) + 0.5f * crest * crest * side);
    float mist =
        smoothstep(horizon - 0.05f, horizon + 0.02f, v) * (0.6f + 0.4f * fbm(u * 6.0f, v * 30.0f, farTex + 4u, 3));
    c = mix(c, pal.horizon * 1.3f, 0.35f * mist);
    return c + pal.band * (0.25f * std::exp(-depth / 0.006f));
  });
  float waterLine = horizon + rng.uniform(0.05f, 0.1f);
  if (lake) {
    uint32_t rippleSeed = rng.seed();
    // The lake copies what is already on the canvas, so it has to follow the moon and far
    // mountains and come before the near hill, which would otherwise be mirrored too.
    int y0 = int(waterLine * float(n));
    for (int y = y0; y < n; ++y) {
      float v = (float(y) + 0.5f) / float(n);
      float below = v - waterLine;
      for (int x = 0; x < n; ++x) {
        float u = (float(x) + 0.5f) / float(n);
        float wob = (valueNoise(u * 10.0f, v * 120.0f, rippleSeed) - 0.5f) * 0.02f * (0.3f + below * 5.0f);
        // The row is mirrored about the waterline, slightly stretched: with the line at 0.7, a
        // pixel at 0.8 reads from 0.595. Sources lie above the water, so rows already written are
        // not reflected again.
        Rgb refl = canvas.sample(u + wob, std::max(0.0f, waterLine - below * 1.05f));
        float streak = fbm(u * 3.0f, v * 200.0f, rippleSeed + 5u, 3);
        Rgb c = refl * (0.55f + 0.35f * streak) + pal.horizon * 0.12f;
        // The moon's path starts narrow below mu, widens towards the viewer and is broken up by
        // the streaks.
        float path = std::exp(-std::fabs(u - mu) / (0.02f + below * 0.3f)) * smoothstep(0.5f, 0.75f, streak);
        canvas.at(x, y) = c + hex(0xfff0c8) * (path * 0.6f);
      }
    }
  }
  bool left = rng.chance(0.5f);
  // With a lake the hill climbs on one side and sinks to about the bottom edge on the other,
  // leaving the water open. The seed is drawn once, when the lambda is made, so later calls for
  // rocks, pines and the cabin get the same outline.
  Ridge nearHill = lake ? Ridge([=, s = rng.seed()](float u) {
    float side = left ? 1.0f - u : u;
    return 1.03f - 0.3f * smoothstep(0.05f, 0.8f, side) - 0.05f * fbm1(u * 5.0f, s, 3);
  })
                        : hillRidge(horizon + 0.16f, 0.1f, rng.uniform(1.5f, 3.0f), rng.seed());
  uint32_t nearTex = rng.seed();
  // The near ground catches the moonlight: brighter towards the moon, mottled, with grass strokes.
  Rgb ground = mix(pal.near, pal.hills, 0.6f) * 1.2f;
  fillBelowRidge(canvas, nearHill, 1.0f, [&](float u, float v, float depth) {
    float mottle = fbm(u * 14.0f, v * 14.0f, nearTex, 4);
    float grass = valueNoise(u * 380.0f, v * 40.0f, nearTex + 1u);  // upright blades
    float moonlight = std::exp(-std::fabs(u - mu) * 2.0f) * (1.0f - smoothstep(0.0f, 0.4f, depth));
    Rgb c = ground * (0.55f + 0.7f * mottle) * (0.82f + 0.3f * grass);
    c = c + pal.band * (0.18f * moonlight);
    return c + pal.horizon * (0.3f * std::exp(-depth / 0.004f));
  });
  int rocks = rng.range(4, 10);
  for (int i = 0; i < rocks; ++i) {
    float u = rng.unit();
    float top = nearHill(u);
    // Where the ground is almost out of the picture there is no room for a rock. The check also
    // keeps the range below in order, as top + 0.03 is then at most 0.98.
    if (top > 0.95f) continue;
    float v = rng.uniform(top + 0.03f, 1.0f), r = rng.uniform(0.012f, 0.03f);
    canvas.fill(
        u - r * 1.5f, v - r, u + r * 1.5f, v + r,
        [&](float x, float y) { return sdEllipse(x, y, u, v, r * 1.4f, r * 0.8f); },
        [&](float x, float y) {
          return mix(ground * 1.6f + pal.band * 0.1f, ground * 0.6f, clamp01((y - v + r) / (2.0f * r))) *
                 (x > u ? 0.9f : 1.0f);
        });
  }
  int flies = rng.range(15, 40);
  for (int i = 0; i < flies; ++i) {
    // The lakeside ridge can fall below the picture, so the lower bound is capped at 1 to keep the
    // range from turning round.
    float u = rng.unit(), v = rng.uniform(std::min(nearHill(u) + 0.01f, 1.0f), 1.0f);
    canvas.glow(u - 0.02f, v - 0.02f, u + 0.02f, v + 0.02f, hex(0xfff27a),
                [&](float x, float y) { return 0.9f * std::exp(-length(x - u, y - v) / 0.0025f); });
  }
  int pines = rng.range(5, 14);
  for (int i = 0; i < pines; ++i) {
    float u = rng.unit();
    float top = nearHill(u);
    if (top > 0.97f) continue;
    // The foot is set 0.02 below the ridge so that the tree stands in the ground, not on its very
    // edge.
    drawConifer(canvas, u, top + 0.02f, rng.uniform(0.08f, 0.2f), pal.near * 0.7f, pal.hills * 0.9f);
  }
  if (rng.chance(0.6f)) {
    // The cabin goes on the side where the lakeside hill is high, so it does not end up in the
    // water.
    float u = left ? rng.uniform(0.1f, 0.3f) : rng.uniform(0.7f, 0.9f);
    float w = rng.uniform(0.06f, 0.09f);
    float foot = nearHill(u) + 0.06f;
    drawHouse(canvas, u, foot, w, pal.near * 1.6f, pal.near * 0.8f, hex(0xffc35a));
    canvas.glow(u - w * 2, foot - w * 2, u + w * 2, foot + w * 0.5f, hex(0xffa030), [&](float x, float y) {
      return 0.25f * std::exp(-length(x - u + w * 0.22f, y - foot + w * 0.37f) / (w * 0.4f));
    });
  }
}

}  // namespace tangram_pictures
