// Geometric art: triangle grids, Bauhaus tiles, tumbling blocks and interfering rings.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/pictures/noise.h"
#include "tools/pictures/palettes.h"
#include "tools/pictures/shapes.h"
#include "tools/pictures/themes.h"

namespace tangram_pictures {

namespace {

// A square grid of cells, each cut into triangles along its diagonals; the colour follows a smooth
// field across the picture, so neighbouring triangles are related but distant ones differ.
void triangleGrid(Canvas& canvas, Rng& rng, const Palette5& pal) {
  int cells = rng.range(6, 11);
  uint32_t field = rng.seed();
  float gx = rng.uniform(-0.6f, 0.6f), gy = rng.uniform(-0.6f, 0.6f);
  std::vector<int> cut(size_t(cells * cells));
  std::vector<float> jitter(size_t(cells * cells * 4));
  for (int& c : cut) c = rng.range(0, 2);  // 0: "\" split, 1: "/" split, 2: four triangles
  for (float& j : jitter) j = rng.uniform(-0.12f, 0.12f);
  float gap = rng.uniform(0.0015f, 0.004f);
  Rgb line = pal[0] * 0.6f;
  canvas.shade([&](float u, float v) {
    float cu = u * float(cells), cv = v * float(cells);
    int ix = std::min(cells - 1, int(cu)), iy = std::min(cells - 1, int(cv));
    float fx = cu - float(ix), fy = cv - float(iy);
    int c = cut[size_t(iy * cells + ix)];
    int tri;
    float edge;  // distance to the nearest cut inside the cell, in cell units
    float dMain = (fx - fy) * 0.7071f, dAnti = (fx + fy - 1.0f) * 0.7071f;
    if (c == 0) {
      tri = dMain > 0 ? 0 : 1;
      edge = std::fabs(dMain);
    } else if (c == 1) {
      tri = dAnti > 0 ? 0 : 1;
      edge = std::fabs(dAnti);
    } else {
      tri = (dMain > 0 ? 1 : 0) + (dAnti > 0 ? 2 : 0);
      edge = std::min(std::fabs(dMain), std::fabs(dAnti));
    }
    edge = std::min({edge, fx, fy, 1.0f - fx, 1.0f - fy}) / float(cells);
    float centreU = (float(ix) + 0.5f) / float(cells), centreV = (float(iy) + 0.5f) / float(cells);
    float t = 0.6f * fbm(centreU * 2.0f, centreV * 2.0f, field, 3) +
              0.4f * clamp01(0.5f + gx * (centreU - 0.5f) + gy * (centreV - 0.5f) * 1.5f);
    t = clamp01(t + jitter[size_t((iy * cells + ix) * 4 + tri)] * 2.0f + 0.15f * float(tri % 2) - 0.05f);
    Rgb col = paletteRamp(pal, t);
    col = col * (0.92f + 0.16f * (1.0f - fx * 0.5f - fy * 0.5f));  // light from the top left
    return mix(line, col, clamp01((edge - gap) / canvas.pixel()));
  });
}

// Bauhaus tiles: each cell holds a quarter circle, half circle, disc, ring or diagonal in two colours.
void bauhausTiles(Canvas& canvas, Rng& rng, const Palette5& pal) {
  int cells = rng.range(5, 8);
  float s = 1.0f / float(cells);
  for (int iy = 0; iy < cells; ++iy) {
    for (int ix = 0; ix < cells; ++ix) {
      float u0 = float(ix) * s, v0 = float(iy) * s;
      int a = rng.range(0, 4), b = rng.range(0, 4);
      if (b == a) b = (a + 2) % 5;
      Rgb back = pal[size_t(a)], front = pal[size_t(b)];
      canvas.fill(
          u0, v0, u0 + s, v0 + s,
          [&](float u, float v) { return sdBox(u, v, u0 + s * 0.5f, v0 + s * 0.5f, s * 0.5f, s * 0.5f); }, back);
      int motif = rng.range(0, 5);
      int corner = rng.range(0, 3);
      float cu = u0 + ((corner & 1) ? s : 0.0f), cv = v0 + ((corner & 2) ? s : 0.0f);
      auto inCell = [&](float u, float v, float d) {
        return std::max(d, sdBox(u, v, u0 + s * 0.5f, v0 + s * 0.5f, s * 0.5f, s * 0.5f));
      };
      switch (motif) {
        case 0:  // quarter circle from a corner
          canvas.fill(
              u0, v0, u0 + s, v0 + s, [&](float u, float v) { return inCell(u, v, sdCircle(u, v, cu, cv, s)); }, front);
          break;
        case 1: {  // half circle on an edge
          float hu = u0 + s * 0.5f, hv = (corner & 2) ? v0 + s : v0;
          canvas.fill(
              u0, v0, u0 + s, v0 + s, [&](float u, float v) { return inCell(u, v, sdCircle(u, v, hu, hv, s * 0.5f)); },
              front);
          break;
        }
        case 2:  // disc with a dot
          canvas.fill(
              u0, v0, u0 + s, v0 + s,
              [&](float u, float v) { return sdCircle(u, v, u0 + s * 0.5f, v0 + s * 0.5f, s * 0.38f); }, front);
          canvas.fill(
              u0, v0, u0 + s, v0 + s,
              [&](float u, float v) { return sdCircle(u, v, u0 + s * 0.5f, v0 + s * 0.5f, s * 0.12f); }, back);
          break;
        case 3: {  // diagonal half
          std::vector<Vec2> tri = {{u0, v0}, {u0 + s, v0 + s}, (corner & 1) ? Vec2{u0 + s, v0} : Vec2{u0, v0 + s}};
          canvas.fill(
              u0, v0, u0 + s, v0 + s, [&](float u, float v) { return sdPolygon(u, v, tri); }, front);
          break;
        }
        case 4:  // concentric rings from a corner
          for (int r = 3; r >= 1; --r) {
            Rgb c = (r % 2) ? front : back;
            canvas.fill(
                u0, v0, u0 + s, v0 + s,
                [&](float u, float v) { return inCell(u, v, sdCircle(u, v, cu, cv, s * 0.33f * float(r))); }, c);
          }
          break;
        default: {  // stripes
          Rgb c = front;
          canvas.fill(
              u0, v0, u0 + s, v0 + s,
              [&](float u, float v) {
                float t = ((corner & 1) ? (u - u0) : (v - v0)) / s * 4.0f;
                return inCell(u, v, (std::fabs(t - std::floor(t) - 0.5f) - 0.25f) * s / 4.0f);
              },
              c);
        }
      }
    }
  }
  // Soft paper grain and a slow shading gradient so that equal tiles in different places differ.
  uint32_t grain = rng.seed();
  float gu = rng.uniform(0.0f, 1.0f), gv = rng.uniform(0.0f, 1.0f);
  canvas.modify([&](float u, float v, Rgb& c) {
    float shade = 0.88f + 0.2f * (1.0f - length(u - gu, v - gv));
    c = c * (shade * (0.96f + 0.08f * valueNoise(u * 300.0f, v * 300.0f, grain)));
  });
}

// Tumbling blocks: a hexagonal grid of cubes with three shaded faces; the hue drifts over the picture.
void tumblingBlocks(Canvas& canvas, Rng& rng, const Palette5& pal) {
  float r = 1.0f / float(rng.range(11, 17));  // hexagon radius
  uint32_t field = rng.seed();
  float w = r * std::sqrt(3.0f);
  canvas.shade([&](float u, float v) {
    // Axial coordinates of a pointy-top hex grid.
    float q = (u * std::sqrt(3.0f) / 3.0f - v / 3.0f) / r;
    float rr = (v * 2.0f / 3.0f) / r;
    float x = q, z = rr, y = -x - z;
    float rx = std::round(x), ry = std::round(y), rz = std::round(z);
    float dx = std::fabs(rx - x), dy = std::fabs(ry - y), dz = std::fabs(rz - z);
    if (dx > dy && dx > dz)
      rx = -ry - rz;
    else if (dy > dz)
      ry = -rx - rz;
    else
      rz = -rx - ry;
    float cu = w * (rx + rz * 0.5f), cv = r * 1.5f * rz;
    float lu = u - cu, lv = v - cv;
    // Three spokes (down, upper left, upper right) split the hexagon into the cube's faces.
    const Vec2 spokes[3] = {{0.0f, 1.0f}, {-0.8660254f, -0.5f}, {0.8660254f, -0.5f}};
    float ang = std::atan2(lv, lu);
    int face = (ang > -2.618f && ang < -0.5236f) ? 0 : (ang >= -0.5236f && ang < 1.5708f ? 2 : 1);
    float edge = 1.0f;
    for (const Vec2& d : spokes) {
      float along = lu * d.x + lv * d.y;
      edge = std::min(edge, along > 0.0f ? std::fabs(lu * d.y - lv * d.x) : length(lu, lv));
    }
    float apothem = r * 0.8660254f;
    float hexEdge = apothem - std::max({std::fabs(lu), std::fabs(lu * 0.5f + lv * 0.8660254f),
                                        std::fabs(lu * 0.5f - lv * 0.8660254f)});
    edge = std::min(edge, hexEdge);
    // The colour wanders over the picture: a broad diagonal ramp plus noise, and a few accent cubes.
    float t = 0.5f * fbm(cu * 2.5f, cv * 2.5f, field, 3) + 0.5f * clamp01(cu * 0.6f + cv * 0.5f);
    t = clamp01(t * 2.2f - 0.6f);
    if (hash01(int32_t(rx), int32_t(rz), field) > 0.88f) t = 1.0f - t;  // accent cubes
    Rgb base = paletteRamp(pal, t);
    float shade = face == 0 ? 1.18f : (face == 1 ? 0.62f : 0.9f);
    Rgb c = base * shade;
    return mix(pal[0] * 0.5f, c, clamp01(edge / canvas.pixel() - 0.5f));
  });
}

// Rings: concentric bands around a few centres, coloured by the sum of their band indices.
void interferingRings(Canvas& canvas, Rng& rng, const Palette5& pal) {
  int centres = rng.range(2, 4);
  std::vector<Vec2> c(static_cast<size_t>(centres));
  std::vector<float> freq(static_cast<size_t>(centres));
  for (int i = 0; i < centres; ++i) {
    c[size_t(i)] = {rng.uniform(0.0f, 1.0f), rng.uniform(0.0f, 1.0f)};
    freq[size_t(i)] = rng.uniform(9.0f, 18.0f);
  }
  uint32_t field = rng.seed();
  canvas.shade([&](float u, float v) {
    int sum = 0;
    float edge = 1.0f;
    for (int i = 0; i < centres; ++i) {
      float d = length(u - c[size_t(i)].x, v - c[size_t(i)].y) * freq[size_t(i)];
      sum += int(std::floor(d));
      edge = std::min(edge, std::fabs(d - std::round(d)) / freq[size_t(i)]);
    }
    float t = clamp01(0.15f + 0.7f * fbm(u * 1.5f, v * 1.5f, field, 3) + 0.2f * float(sum % 3) - 0.2f);
    Rgb col = (sum % 2) ? paletteRamp(pal, t) : paletteRamp(pal, 1.0f - t);
    return mix(col * 0.75f, col, clamp01(edge / (canvas.pixel() * 1.5f)));
  });
}

}  // namespace

void paintGeometric(Canvas& canvas, Rng& rng) {
  Palette5 pal = pickPalette(rng);
  switch (rng.range(0, 3)) {
    case 0: triangleGrid(canvas, rng, pal); break;
    case 1: bauhausTiles(canvas, rng, pal); break;
    case 2: tumblingBlocks(canvas, rng, pal); break;
    default: interferingRings(canvas, rng, pal); break;
  }
  // Broad light from one side: repeated motifs look different in different parts of the picture.
  float lu = rng.uniform(-0.2f, 1.2f), lv = rng.uniform(-0.2f, 0.5f);
  canvas.modify([&](float u, float v, Rgb& c) { c = c * (1.12f - 0.3f * clamp01(length(u - lu, v - lv) * 0.8f)); });
}

}  // namespace tangram_pictures
