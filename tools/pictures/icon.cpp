// Icon painting: each pixel's coverage by the gapped tangram pieces, coloured from the level's picture.
#include "tools/pictures/icon.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/pictures/picture.h"

namespace tangram_pictures {

namespace {

struct Point {
  float x, y;  // unit square, y up
};

struct Piece {
  std::vector<Point> corners;  // convex, counter-clockwise
  Point offset;                // where the piece is drawn relative to where it belongs
};

// The classic cut of a square into two large, one medium and two small triangles, a square and a
// parallelogram; the top-right small triangle is slid out of place.
const std::array<Piece, 7>& pieces() {
  static const std::array<Piece, 7> cut = {{
      {{{0, 0}, {0.5f, 0.5f}, {0, 1}}, {0, 0}},
      {{{0, 1}, {0.5f, 0.5f}, {1, 1}}, {0, 0}},
      {{{0.5f, 0}, {1, 0}, {1, 0.5f}}, {0, 0}},
      {{{0.25f, 0.25f}, {0.75f, 0.25f}, {0.5f, 0.5f}}, {0, 0}},
      {{{0.5f, 0.5f}, {0.75f, 0.25f}, {1, 0.5f}, {0.75f, 0.75f}}, {0, 0}},
      {{{0.75f, 0.75f}, {1, 0.5f}, {1, 1}}, {0.07f, 0.07f}},
      {{{0, 0}, {0.5f, 0}, {0.75f, 0.25f}, {0.25f, 0.25f}}, {0, 0}},
  }};
  return cut;
}

// True when p lies inside the convex polygon by at least `inset` from every edge.
bool insideBy(const std::vector<Point>& corners, Point p, float inset) {
  for (size_t i = 0; i < corners.size(); ++i) {
    Point a = corners[i], b = corners[(i + 1) % corners.size()];
    float ex = b.x - a.x, ey = b.y - a.y;
    float cross = ex * (p.y - a.y) - ey * (p.x - a.x);
    if (cross / std::sqrt(ex * ex + ey * ey) < inset) return false;
  }
  return true;
}

// Level 1's tumbling blocks are bold enough to read at 32 pixels.
constexpr int kIconDifficulty = 0;
constexpr int kIconLevel = 1;
constexpr int kSamples = 4;
// The cut square fills the icon but for a margin that leaves room for the slid piece.
constexpr float kMargin = 0.05f;
constexpr float kSquare = 1.0f - 2.0f * kMargin - 0.07f;
constexpr float kGap = 0.018f;  // half the gap between two pieces, in units of the cut square

}  // namespace

Icon renderIcon(int size) {
  Icon icon;
  if (size <= 0) return icon;
  icon.size = size;
  icon.rgba.assign(size_t(size) * size_t(size) * 4, 0);
  const int fine = size * kSamples;
  Picture art = renderPicture(kIconDifficulty, kIconLevel, fine);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      float sum[3] = {0, 0, 0};
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // The sample in the cut square's units, y up; the square sits at the bottom left.
          float u = (float(px * kSamples + sx) + 0.5f) / float(fine);
          float v = 1.0f - (float(py * kSamples + sy) + 0.5f) / float(fine);
          Point p{(u - kMargin) / kSquare, (v - kMargin) / kSquare};
          for (const Piece& piece : pieces()) {
            Point home{p.x - piece.offset.x, p.y - piece.offset.y};
            if (!insideBy(piece.corners, home, kGap)) continue;
            // Colour from where the piece belongs, so a slid piece carries its part of the picture.
            int ax = std::clamp(int(home.x * float(fine)), 0, fine - 1);
            int ay = std::clamp(int((1.0f - home.y) * float(fine)), 0, fine - 1);
            const uint8_t* c = &art.rgb[(size_t(ay) * size_t(fine) + size_t(ax)) * 3];
            for (int k = 0; k < 3; ++k) sum[k] += float(c[k]);
            ++covered;
            break;
          }
        }
      }
      if (covered == 0) continue;
      uint8_t* out = &icon.rgba[(size_t(py) * size_t(size) + size_t(px)) * 4];
      for (int k = 0; k < 3; ++k) out[k] = uint8_t(std::lround(sum[k] / float(covered)));
      out[3] = uint8_t(std::lround(255.0f * float(covered) / float(kSamples * kSamples)));
    }
  }
  return icon;
}

Icon renderMaskableIcon(int size, Rgb background) {
  Icon icon;
  if (size <= 0) return icon;
  icon.size = size;
  icon.rgba.resize(size_t(size) * size_t(size) * 4);
  const float back[3] = {float((background >> 16) & 0xff), float((background >> 8) & 0xff), float(background & 0xff)};
  // The inner icon is square: its corners must stay inside the safe circle of radius 0.4 × size, so
  // its side is at most 0.8 / sqrt(2) = 0.566 of the size.
  const int inner = std::max(1, int(float(size) * 0.56f));
  const int at = (size - inner) / 2;
  Icon art = renderIcon(inner);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      uint8_t* out = &icon.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
      float a = 0;
      const uint8_t* c = nullptr;
      if (x >= at && x < at + inner && y >= at && y < at + inner) {
        c = &art.rgba[(size_t(y - at) * size_t(inner) + size_t(x - at)) * 4];
        a = float(c[3]) / 255.0f;
      }
      for (int k = 0; k < 3; ++k) out[k] = uint8_t(std::lround(c ? float(c[k]) * a + back[k] * (1.0f - a) : back[k]));
      out[3] = 255;
    }
  }
  return icon;
}

}  // namespace tangram_pictures
