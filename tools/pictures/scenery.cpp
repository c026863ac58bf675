// Trees, houses, birds and ridge lines for the outdoor themes.
#include "tools/pictures/scenery.h"

#include <algorithm>
#include <cmath>

#include "tools/pictures/noise.h"
#include "tools/pictures/shapes.h"

namespace tangram_pictures {

// v grows downwards, so subtracting raises the hill: base 0.6, amp 0.2 and noise 0.5 put the ridge
// at 0.5. The lambda captures by value because it outlives this call.
Ridge hillRidge(float base, float amp, float freq, uint32_t seed) {
  return [=](float u) { return base - amp * fbm1(u * freq + 3.7f, seed, 4); };
}

Ridge mountainRidge(float base, float amp, float freq, uint32_t seed) {
  return [=](float u) {
    float r = ridged(u * freq + 1.3f, 0.71f, seed, 5);
    // The power flattens middling values more than the crests, leaving peaks above broad low
    // ground. A value of 0.5 drops to about 0.33, and the factor lifts that to 0.46 of `amp`;
    // values near 1 approach 1.4 times `amp`.
    return base - amp * std::pow(r, 1.6f) * 1.4f;
  };
}

// Works column by column, evaluating the ridge once per column. It blends over what is already on
// the canvas, so overlapping layers must be painted from back to front.
void fillBelowRidge(Canvas& canvas, const Ridge& ridge, float v1,
                    const std::function<Rgb(float, float, float)>& colour) {
  int n = canvas.size();
  float px = canvas.pixel();
  int yEnd = std::min(n - 1, int(std::ceil(v1 * float(n))));
  for (int x = 0; x < n; ++x) {
    float u = (float(x) + 0.5f) / float(n);
    float top = ridge(u);
    // Starts one row early so that pixels only partly covered by the edge are visited, and clamps
    // at 0 for ridges above the picture.
    int y0 = std::max(0, int(std::floor(top * float(n))) - 1);
    for (int y = y0; y <= yEnd; ++y) {
      float v = (float(y) + 0.5f) / float(n);
      // A pixel whose centre lies exactly on the ridge gets half cover, and the blend reaches full
      // strength half a `px` further down. This smooths the outline.
      float cover = clamp01((v - top) / px + 0.5f);
      if (v > v1) cover *= clamp01((v1 - v) / px + 0.5f);
      if (cover <= 0.0f) continue;
      Rgb& p = canvas.at(x, y);
      p = mix(p, colour(u, v, v - top), cover);
    }
  }
}

void drawConifer(Canvas& canvas, float u, float v, float height, Rgb colour, Rgb light) {
  float w = height * 0.42f;
  canvas.fill(
      u - w * 0.08f, v - height * 0.2f, u + w * 0.08f, v,
      [&](float x, float y) { return sdBox(x, y, u, v - height * 0.1f, w * 0.07f, height * 0.1f); }, colour * 0.6f);
  for (int tier = 0; tier < 3; ++tier) {
    // The tiers overlap, and each is painted over the one below. With height 1 they span 0.15 to
    // 0.65, 0.40 to 0.85 and 0.65 to 1.05 above the foot, so the tip ends slightly above `height`.
    float bottom = v - height * (0.15f + 0.25f * float(tier));
    float top = bottom - height * (0.5f - 0.05f * float(tier));
    float half = w * (1.0f - 0.22f * float(tier)) * 0.5f;
    std::vector<Vec2> tri = {{u - half, bottom}, {u + half, bottom}, {u, top}};
    canvas.fill(
        u - half, top, u + half, bottom, [&](float x, float y) { return sdPolygon(x, y, tri); },
        [&](float x, float y) {
          // Lit on the left flank, shaded on the right.
          float t = clamp01((x - (u - half)) / (2.0f * half));
          // The horizontal part contributes at most 0.9 and the vertical part 0.1, so the weight
          // stays within 0 to 1 inside the triangle.
          return mix(light, colour, smoothstep(0.2f, 0.7f, t) * 0.9f + 0.1f * (y - top) / (bottom - top));
        });
  }
}

void drawRoundTree(Canvas& canvas, float u, float v, float height, Rgb crown, Rgb light, Rgb trunk) {
  float r = height * 0.3f;
  // Places the main disc so that its top touches v - height. The trunk runs up to this centre and
  // is painted first, so the crown hides its upper end.
  float cy = v - height + r;
  canvas.fill(
      u - r * 0.2f, cy, u + r * 0.2f, v,
      [&](float x, float y) { return sdBox(x, y, u, (cy + v) * 0.5f, r * 0.1f, (v - cy) * 0.5f); }, trunk);
  auto blob = [&](float x, float y) {
    float d = sdCircle(x, y, u, cy, r);
    // The minimum of signed distances is the union of the shapes, so the three discs form one
    // crown with no seams.
    d = std::min(d, sdCircle(x, y, u - r * 0.55f, cy + r * 0.3f, r * 0.7f));
    d = std::min(d, sdCircle(x, y, u + r * 0.55f, cy + r * 0.35f, r * 0.68f));
    return d;
  };
  // The bounds must enclose the side discs too: the left one reaches 0.55r + 0.7r = 1.25r, within
  // the 1.3r given here.
  canvas.fill(u - r * 1.3f, cy - r, u + r * 1.3f, cy + r * 1.1f, blob, [&](float x, float y) {
    // Light falls from the upper left: t is 0.5 at the crown's centre and reaches 0 at 0.6r left
    // and 0.6r up.
    float t = clamp01(((x - u) + (y - cy)) / (2.4f * r) + 0.5f);
    return mix(light, crown, t);
  });
}

void drawHouse(Canvas& canvas, float u, float v, float width, Rgb wall, Rgb roof, Rgb window) {
  float h = width * 0.6f;
  float half = width * 0.5f;
  canvas.fill(
      u - half, v - h, u + half, v, [&](float x, float y) { return sdBox(x, y, u, v - h * 0.5f, half, h * 0.5f); },
      wall);
  // The eaves overhang the wall by a fifth of its half-width on each side. With width 1 the wall
  // is 0.6 high and the roof adds 0.45.
  std::vector<Vec2> roofPts = {{u - half * 1.2f, v - h}, {u + half * 1.2f, v - h}, {u, v - h - width * 0.45f}};
  canvas.fill(
      u - half * 1.2f, v - h - width * 0.45f, u + half * 1.2f, v - h,
      [&](float x, float y) { return sdPolygon(x, y, roofPts); }, roof);
  float ws = width * 0.14f;
  canvas.fill(
      u - half * 0.5f - ws, v - h * 0.7f - ws, u - half * 0.5f + ws, v - h * 0.7f + ws,
      [&](float x, float y) { return sdBox(x, y, u - half * 0.45f, v - h * 0.62f, ws, ws); }, window);
  // The centre sits one half-height above the foot, so this box stands on the ground line.
  canvas.fill(
      u + half * 0.2f, v - h * 0.6f, u + half * 0.7f, v,
      [&](float x, float y) { return sdBox(x, y, u + half * 0.42f, v - h * 0.28f, ws, h * 0.28f); }, roof * 0.8f);
}

void drawBird(Canvas& canvas, float u, float v, float size, Rgb colour) {
  float t = size * 0.06f;
  Vec2 mid{u, v};
  // The wing tips sit above the middle by slightly different amounts, 0.22 and 0.25 of the size,
  // so the bird is not perfectly symmetrical.
  Vec2 left{u - size * 0.5f, v - size * 0.22f};
  Vec2 right{u + size * 0.5f, v - size * 0.25f};
  canvas.fill(
      u - size, v - size, u + size, v + size,
      [&](float x, float y) { return std::min(sdSegment(x, y, mid, left, t), sdSegment(x, y, mid, right, t)); },
      colour);
}

}  // namespace tangram_pictures
