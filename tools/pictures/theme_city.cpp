// Town skylines at dusk: three rows of buildings with lit windows, reflected in a river.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/pictures/noise.h"
#include "tools/pictures/shapes.h"
#include "tools/pictures/themes.h"

namespace tangram_pictures {

namespace {

// Paints a town at dusk from back to front on one canvas, with v growing downwards. The sky and
// sun come first, then three rows of buildings that cover one another, then the river, which
// builds its picture by reading the pixels already painted above it. The quay and its lamps come
// last, since the river pass would overwrite them. Choices are drawn from the one rng in sequence,
// so adding or removing a draw changes what later steps receive.
struct DuskSky {
  Rgb top, horizon, sun;
};

const DuskSky kDusk[] = {
    {hex(0x1b1f4a), hex(0xff8c5a), hex(0xffe0a0)},
    {hex(0x10223a), hex(0xf2b880), hex(0xfff3c8)},
    {hex(0x2a1440), hex(0xff5f7e), hex(0xffd0a0)},
    {hex(0x0e1630), hex(0x6a7fd0), hex(0xf0f4ff)},
};

}  // namespace

void paintCity(Canvas& canvas, Rng& rng) {
  const DuskSky& sky = kDusk[rng.range(0, int(std::size(kDusk)) - 1)];
  float river = rng.uniform(0.68f, 0.76f);
  // The sun stays at least 0.2 above the river; with river at its lowest value, 0.68, the range is
  // still 0.35 to 0.48.
  float sunU = rng.uniform(0.15f, 0.85f), sunV = rng.uniform(0.35f, river - 0.2f);
  uint32_t cloudSeed = rng.seed();
  canvas.shade([&](float u, float v) {
    Rgb c = mix(sky.top, sky.horizon, std::pow(clamp01(v / river), 1.3f));
    float d = length(u - sunU, v - sunV);
    c = c + sky.sun * (0.3f * std::exp(-d * 3.5f) + 0.3f * std::exp(-d * 12.0f));
    // Streaks of cloud lit from below by the low sun, brighter towards it.
    float n = fbm(u * 3.0f, v * 12.0f, cloudSeed, 5);
    float cl = smoothstep(0.48f, 0.7f, n);
    // Two samples of the same noise, 0.01 apart in v, give its local slope. Both must share seed
    // and scales, or the difference would be unrelated to the cloud's shape.
    float lit = fbm(u * 3.0f, (v + 0.01f) * 12.0f, cloudSeed, 5) - n;
    Rgb cloud = mix(sky.top * 1.4f, sky.horizon * 1.1f + sky.sun * 0.2f,
                    clamp01(0.5f + lit * 10.0f + 0.5f * std::exp(-d * 3.0f)));
    return mix(c, cloud, cl * 0.85f * (1.0f - smoothstep(river - 0.3f, river, v)));
  });
  float sr = rng.uniform(0.04f, 0.07f);
  canvas.fill(
      sunU - sr, sunV - sr, sunU + sr, sunV + sr, [&](float u, float v) { return sdCircle(u, v, sunU, sunV, sr); },
      sky.sun);

  // Three rows of buildings, far to near: lower contrast far away, more windows lit near by.
  for (int row = 0; row < 3; ++row) {
    float depth = float(row) / 2.0f;
    Rgb facade = mix(mix(sky.top, sky.horizon, 0.5f) * 0.9f, hex(0x141420), depth);
    // Walls reach slightly past the river line so that no sky shows at their feet; the river pass
    // repaints the overlap.
    float base = river + 0.005f;
    // Starting at or left of the edge leaves no gap there. The loop ends because each building is
    // at least 0.04 wide, and the last may run past the right edge.
    float u = rng.uniform(-0.05f, 0.0f);
    while (u < 1.0f) {
      float w = rng.uniform(0.04f, 0.1f) * (1.0f + 0.3f * depth);
      // Nearer rows are lower, so far ones show above them: heights run from 0.17 to 0.45 in row 0
      // but only 0.11 to 0.25 in row 2.
      float h = rng.uniform(0.12f, 0.4f) * (1.0f - 0.25f * float(row)) + 0.05f;
      float top = base - h;
      Rgb wall = facade * rng.uniform(0.85f, 1.15f);
      float left = u, right = u + w;
      canvas.fill(
          left, top, right, base,
          [&](float x, float y) { return sdBox(x, y, (left + right) * 0.5f, (top + base) * 0.5f, w * 0.5f, h * 0.5f); },
          [&](float x, float y) { return wall * (0.9f + 0.2f * (x - left) / w + 0.05f * (y - top) / h); });
      int roof = rng.range(0, 3);
      if (roof == 1) {  // pointed roof
        std::vector<Vec2> tri = {{left, top}, {right, top}, {(left + right) * 0.5f, top - w * 0.5f}};
        canvas.fill(
            left, top - w * 0.5f, right, top, [&](float x, float y) { return sdPolygon(x, y, tri); }, wall * 0.8f);
      } else if (roof == 2) {  // antenna
        float au = (left + right) * 0.5f;
        canvas.fill(
            au - 0.002f, top - 0.06f, au + 0.002f, top,
            [&](float x, float y) { return sdBox(x, y, au, top - 0.03f, 0.0012f, 0.03f); }, wall * 0.7f);
        canvas.glow(au - 0.01f, top - 0.07f, au + 0.01f, top - 0.05f, hex(0xff3030),
                    [&](float x, float y) { return std::exp(-length(x - au, y - top + 0.06f) / 0.002f); });
      } else if (roof == 3) {  // dome
        // The dome is a circle centred on the wall's top edge; taking the max with y - top cuts
        // away its lower half.
        float cu = (left + right) * 0.5f;
        canvas.fill(
            left, top - w * 0.4f, right, top,
            [&](float x, float y) { return std::max(sdCircle(x, y, cu, top, w * 0.4f), y - top); }, wall * 0.85f);
      }
      // Windows on a grid; the lit share grows towards the front row.
      float ww = w / float(rng.range(3, 6));
      float wh = ww * rng.uniform(1.0f, 1.6f);
      float lit = 0.25f + 0.35f * depth;
      Rgb warm = rng.chance(0.7f) ? hex(0xffd27a) : hex(0xbfe4ff);
      for (float wy = top + wh * 0.8f; wy < base - wh; wy += wh * 1.6f) {
        // Columns start 0.6 ww in and repeat every 1.4 ww. A wall three ww wide gets two, at 0.6
        // and 2.0, as 3.4 fails the limit of 2.4.
        for (float wx = left + ww * 0.6f; wx < right - ww * 0.6f; wx += ww * 1.4f) {
          bool on = rng.chance(lit);
          Rgb c = on ? warm * rng.uniform(0.8f, 1.1f) : wall * 0.7f;
          float cx = wx + ww * 0.35f, cy = wy + wh * 0.4f;
          canvas.fill(
              wx, wy, wx + ww * 0.7f, wy + wh * 0.8f,
              [&](float x, float y) { return sdBox(x, y, cx, cy, ww * 0.35f, wh * 0.4f); }, c,
              1.0f - 0.3f * (1.0f - depth));
        }
      }
      u = right + rng.uniform(0.0f, 0.015f);
    }
  }
  // The river mirrors the town with horizontal ripples; lit windows smear into streaks.
  uint32_t rippleSeed = rng.seed();
  int n = canvas.size();
  for (int y = int(river * float(n)); y < n; ++y) {
    float v = (float(y) + 0.5f) / float(n);
    float below = v - river;
    for (int x = 0; x < n; ++x) {
      float u = (float(x) + 0.5f) / float(n);
      float wob = (valueNoise(u * 6.0f, v * 140.0f, rippleSeed) - 0.5f) * 0.02f * (0.5f + below * 6.0f);
      // Reading and writing the same canvas needs no copy, because the source lies above the
      // river. With river at 0.7, the bottom row reads from about v = 0.34.
      Rgb refl = canvas.sample(u + wob, std::max(0.0f, river - below * 1.2f));
      float streak = fbm(u * 4.0f, v * 220.0f, rippleSeed + 3u, 3);
      canvas.at(x, y) = mix(refl * (0.6f + 0.35f * streak), hex(0x0a1a30), clamp01(below * 1.5f));
    }
  }
  // Quay: a dark embankment line with lamps along the water.
  canvas.fill(
      0.0f, river - 0.006f, 1.0f, river + 0.006f,
      [&](float x, float y) { return sdBox(x, y, 0.5f, river, 0.6f, 0.004f); }, hex(0x101018));
  int lamps = rng.range(6, 12);
  for (int i = 0; i < lamps; ++i) {
    float lu = (float(i) + 0.5f) / float(lamps);
    canvas.glow(lu - 0.03f, river - 0.04f, lu + 0.03f, river + 0.2f, hex(0xffc060), [&](float x, float y) {
      float d = length(x - lu, y - river + 0.015f);
      // The reflection exists only below the river line and fades downwards, to about 0.04 at the
      // glow box's lower end.
      float trail = (y > river) ? std::exp(-std::fabs(x - lu) / 0.003f) * std::exp(-(y - river) / 0.08f) * 0.5f : 0.0f;
      return 0.8f * std::exp(-d / 0.004f) + trail;
    });
  }
}

}  // namespace tangram_pictures
