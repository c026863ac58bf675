// Under the sea: light rays through blue water, a rippled sand floor, seaweed, coral, fish and bubbles.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/pictures/noise.h"
#include "tools/pictures/shapes.h"
#include "tools/pictures/themes.h"

namespace tangram_pictures {

namespace {

void drawFish(Canvas& canvas, float u, float v, float len, bool right, Rgb body, Rgb stripe) {
  // Horizontal offsets are multiplied by dir, so one set of proportions serves fish facing either
  // way.
  float dir = right ? 1.0f : -1.0f;
  float h = len * 0.32f;
  // The tail's tip lies 0.42 of len behind the centre, inside the body's half length of 0.5, so
  // the body painted next hides the joint.
  std::vector<Vec2> tail = {
      {u - dir * len * 0.42f, v}, {u - dir * len * 0.75f, v - h * 0.9f}, {u - dir * len * 0.75f, v + h * 0.9f}};
  canvas.fill(
      u - len, v - h, u + len, v + h, [&](float x, float y) { return sdPolygon(x, y, tail); }, stripe);
  canvas.fill(
      u - len * 0.6f, v - h, u + len * 0.6f, v + h,
      [&](float x, float y) { return sdEllipse(x, y, u, v, len * 0.5f, h); },
      [&](float x, float y) {
        float t = (x - u) * dir / len;
        // t runs from -0.5 at the tail to 0.5 at the nose for both directions. Stripes fall where
        // the sine crosses zero, about 0.175 apart, and the limit of 0.25 keeps the head plain,
        // leaving four.
        bool band = std::fabs(std::sin(t * 18.0f)) < 0.3f && t < 0.25f;
        Rgb c = band ? stripe : body;
        return c * (1.1f - 0.4f * clamp01((y - v) / h + 0.5f));  // lit back, darker belly
      });
  float eu = u + dir * len * 0.3f, ev = v - h * 0.2f, er = len * 0.06f;
  canvas.fill(
      eu - er, ev - er, eu + er, ev + er, [&](float x, float y) { return sdCircle(x, y, eu, ev, er); }, hex(0xffffff));
  // The pupil must follow the white of the eye, which would cover it.
  canvas.fill(
      eu - er, ev - er, eu + er, ev + er, [&](float x, float y) { return sdCircle(x, y, eu, ev, er * 0.55f); },
      hex(0x101010));
}

}  // namespace

void paintUnderwater(Canvas& canvas, Rng& rng) {
  const uint32_t waters[][2] = {{0x5fd3e0, 0x0a2a5a}, {0x64c8b4, 0x08304a}, {0x7fb8ff, 0x1a1050},
                                {0x9be07a, 0x0a3a2a}, {0x4fa8d8, 0x02101f}, {0x8ad8d0, 0x2a2a6a}};
  // The bound is the last row of waters and is written by hand, so it must change with the table.
  // Each row holds the shallow colour, then the deep one.
  const auto& water = waters[rng.range(0, 5)];
  Rgb shallow = hex(water[0]);
  Rgb deep = hex(water[1]);
  float sunU = rng.uniform(0.2f, 0.8f);
  uint32_t rays = rng.seed(), caustic = rng.seed(), sandSeed = rng.seed();
  float floorV = rng.uniform(0.72f, 0.82f);
  canvas.shade([&](float u, float v) {
    Rgb c = mix(shallow, deep, std::pow(clamp01(v), 0.8f));
    // The angle is measured from a point 0.3 above the top edge. Noise that depends on this angle
    // alone gives beams that fan out from there.
    float a = std::atan2(u - sunU, v + 0.3f);
    float beam = smoothstep(0.55f, 0.85f, valueNoise(a * 14.0f, 0.5f, rays)) * (1.0f - clamp01(v * 1.2f));
    c = c + hex(0xcffaff) * (beam * 0.35f);
    // Bright lines appear where the noise crosses 0.5 and fade within a few hundredths to either
    // side. They are gone by half the picture's height.
    float cn = std::fabs(fbm(u * 8.0f, v * 8.0f, caustic, 4) - 0.5f);
    c = c + hex(0xe0ffff) * (0.25f * std::exp(-cn * 40.0f) * (1.0f - clamp01(v * 2.0f)));
    // The sand line waves by a scale of 0.04. Pebbles, starfish and shells start at least 0.05
    // below floorV so that they rest on sand.
    float floorAt = floorV + 0.04f * fbm1(u * 3.0f, sandSeed, 3);
    if (v > floorAt) {
      float ripple = std::sin(u * 60.0f + 8.0f * fbm(u * 3.0f, v * 6.0f, sandSeed + 1u, 3) + v * 90.0f);
      Rgb sand = mix(hex(0xe8d29a), hex(0xb89a5a), clamp01((v - floorAt) * 3.0f));
      sand = sand * (0.86f + 0.14f * ripple + 0.1f * valueNoise(u * 300.0f, v * 300.0f, sandSeed));
      c = mix(c, sand, smoothstep(floorAt, floorAt + 0.01f, v));
    }
    return c;
  });
  // The floor: pebbles, shells and starfish scattered over the sand, so it is not one even beige.
  int pebbles = rng.range(25, 45);
  for (int i = 0; i < pebbles; ++i) {
    // r uses the v declared just before it, so things lower in the picture, and thus nearer, come
    // out larger.
    float u = rng.unit(), v = rng.uniform(floorV + 0.05f, 1.0f), r = rng.uniform(0.006f, 0.018f) * (0.6f + v);
    Rgb stone = mix(hex(0x8a7f70), hex(0xd8d0c0), rng.unit());
    canvas.fill(
        u - r * 1.4f, v - r, u + r * 1.4f, v + r,
        [&](float x, float y) { return sdEllipse(x, y, u, v, r * 1.3f, r * 0.8f); },
        [&](float, float y) { return stone * (1.15f - 0.4f * clamp01((y - v + r) / (2.0f * r))); });
  }
  int stars = rng.range(2, 5);
  for (int i = 0; i < stars; ++i) {
    float u = rng.uniform(0.05f, 0.95f), v = rng.uniform(floorV + 0.08f, 0.95f), r = rng.uniform(0.025f, 0.045f);
    // A fifth of a turn covers the possible poses, because a five-armed star looks the same after
    // that.
    float turn = rng.uniform(0.0f, 1.2566f);
    std::vector<Vec2> star;
    for (int k = 0; k < 10; ++k) {
      float a = turn + 0.6283185f * float(k);
      // Ten corners 36 degrees apart alternate between tip and notch. Heights are then flattened
      // to 0.8 so the star seems to lie on the floor.
      float rr = (k % 2) ? r * 0.42f : r;
      star.push_back({u + std::cos(a) * rr, v + std::sin(a) * rr * 0.8f});
    }
    Rgb col = rng.chance(0.5f) ? hex(0xe8613c) : hex(0xb04ad0);
    canvas.fill(
        u - r, v - r, u + r, v + r, [&](float x, float y) { return sdPolygon(x, y, star) - r * 0.06f; },
        [&](float x, float y) { return col * (1.1f - 0.5f * length(x - u, y - v) / r); });
  }
  int shells = rng.range(3, 7);
  for (int i = 0; i < shells; ++i) {
    float u = rng.unit(), v = rng.uniform(floorV + 0.06f, 0.98f), r = rng.uniform(0.012f, 0.025f);
    // The larger of two distances keeps what lies in both shapes: the disc and the half plane
    // above v. That leaves a dome with its flat side down.
    canvas.fill(
        u - r, v - r, u + r, v + r * 0.3f, [&](float x, float y) { return std::max(sdCircle(x, y, u, v, r), y - v); },
        [&](float x, float y) {
          // v - y turns the angle upwards, so it runs from 0 to pi over the dome and the cosine
          // makes seven ribs.
          float a = std::atan2(v - y, x - u);
          float rib = 0.5f + 0.5f * std::cos(a * 14.0f);
          return mix(hex(0xfbe3d0), hex(0xe8a890), rib * 0.6f);
        });
  }

  // Seaweed: swaying ribbons rising from the floor.
  int weeds = rng.range(5, 10);
  for (int i = 0; i < weeds; ++i) {
    float base = rng.unit();
    float height = rng.uniform(0.25f, 0.55f);
    float width = rng.uniform(0.008f, 0.018f);
    float sway = rng.uniform(0.02f, 0.06f), phase = rng.uniform(0.0f, 6.283f);
    Rgb col = mix(hex(0x1f7a3a), hex(0x6bbf3a), rng.unit());
    float bottom = floorV + 0.05f, top = bottom - height;
    canvas.fill(
        base - 0.1f, top, base + 0.1f, bottom,
        [&](float x, float y) {
          float t = (bottom - y) / height;
          // Sway is multiplied by t, which is 0 at the root, so the root stays fixed while the tip
          // swings. At most 0.06 of sway plus 0.018 of width fits the box's 0.1 on either side;
          // larger values would need a wider box.
          float cx = base + sway * std::sin(t * 7.0f + phase) * t;
          return std::fabs(x - cx) - width * (1.0f - 0.7f * t);
        },
        [&](float x, float y) { return col * (0.8f + 0.3f * std::sin((x + y) * 300.0f)); });
  }
  // Corals: clusters of rounded branches in warm colours on the floor.
  int corals = rng.range(3, 6);
  for (int i = 0; i < corals; ++i) {
    float cu = rng.unit(), cv = floorV + rng.uniform(0.02f, 0.12f);
    Rgb col = rng.chance(0.5f) ? hex(0xff7f6a) : (rng.chance(0.5f) ? hex(0xf2b84b) : hex(0xd96bd9));
    int branches = rng.range(4, 8);
    for (int b = 0; b < branches; ++b) {
      // -1.5708 points straight up because v grows downwards; branches lean up to about 52 degrees
      // either way.
      float ang = -1.5708f + rng.uniform(-0.9f, 0.9f);
      float len = rng.uniform(0.05f, 0.12f);
      Vec2 a{cu, cv}, e{cu + std::cos(ang) * len, cv + std::sin(ang) * len};
      float r = rng.uniform(0.008f, 0.014f);
      // A branch may lean left or right, so the box is built from the smaller and larger ends,
      // widened by the radius.
      canvas.fill(
          std::min(a.x, e.x) - r, std::min(a.y, e.y) - r, std::max(a.x, e.x) + r, std::max(a.y, e.y) + r,
          [&](float x, float y) { return sdSegment(x, y, a, e, r); },
          [&](float, float y) { return col * (0.75f + 0.35f * clamp01((cv - y) / len)); });
      // A knob half as wide again as the branch rounds off its tip; it is painted after the branch
      // to cover the end.
      canvas.fill(
          e.x - r * 1.6f, e.y - r * 1.6f, e.x + r * 1.6f, e.y + r * 1.6f,
          [&](float x, float y) { return sdCircle(x, y, e.x, e.y, r * 1.5f); }, col * 1.15f);
    }
  }
  // Fish: a few schools of one kind each.
  int schools = rng.range(2, 4);
  const uint32_t bodies[] = {0xffa62b, 0xffd23f, 0x3bceac, 0xee4266, 0x7b2cbf, 0x4cc9f0};
  for (int s = 0; s < schools; ++s) {
    // Fish are placed up to 0.08 from the school's centre, so their own centres stay at least 0.02
    // above floorV.
    float su = rng.uniform(0.1f, 0.9f), sv = rng.uniform(0.1f, floorV - 0.1f);
    bool right = rng.chance(0.5f);
    // Colours and heading are drawn once per school; position and size vary per fish. The index
    // bound must match the length of bodies.
    Rgb body = hex(bodies[rng.range(0, 5)]);
    Rgb stripe = rng.chance(0.5f) ? hex(0xffffff) : hex(0x1b1b3a);
    int count = rng.range(2, 7);
    float len = rng.uniform(0.04f, 0.09f);
    for (int f = 0; f < count; ++f) {
      drawFish(canvas, su + rng.uniform(-0.15f, 0.15f), sv + rng.uniform(-0.08f, 0.08f), len * rng.uniform(0.8f, 1.2f),
               right, body, stripe);
    }
  }
  // Bubbles rising in a few columns.
  int columns = rng.range(2, 4);
  for (int c = 0; c < columns; ++c) {
    float bu = rng.unit();
    // A new gap is drawn after each bubble. It is at least 0.03, so the loop ends: from a floor at
    // 0.8 it makes between 10 and 27 bubbles.
    for (float v = floorV; v > 0.0f; v -= rng.uniform(0.03f, 0.08f)) {
      // Bubbles grow as they rise: the factor is 0.4 at v = 0.8 and nearly 1.2 at the surface.
      float u = bu + 0.02f * std::sin(v * 30.0f), r = rng.uniform(0.004f, 0.012f) * (1.2f - v);
      // The absolute distance to the circle, less 0.15 r, turns the disc into a hollow ring.
      canvas.fill(
          u - r, v - r, u + r, v + r, [&](float x, float y) { return std::fabs(sdCircle(x, y, u, v, r)) - r * 0.15f; },
          hex(0xe8ffff), 0.7f);
      canvas.fill(
          u - r, v - r, u, v, [&](float x, float y) { return sdCircle(x, y, u - r * 0.35f, v - r * 0.35f, r * 0.25f); },
          hex(0xffffff), 0.8f);
    }
  }
}

}  // namespace tangram_pictures
