// Theme choice, seeding and rendering of one level's picture.
#include "tools/pictures/picture.h"

#include "tools/pictures/canvas.h"
#include "tools/pictures/rng.h"
#include "tools/pictures/themes.h"

namespace tangram_pictures {

// For difficulty 0, level 7 gives 7 (City) and level 8 gives (8 + 5) % 8 = 5 (Abstract). Both
// arguments must be non-negative, since a negative remainder would name no theme.
Theme themeFor(int difficulty, int level) {
  // Consecutive levels always differ; stepping by 3 per difficulty keeps the same level number of
  // adjacent difficulties apart, and the shift of 5 per round of themes breaks up the period.
  return Theme((level + 3 * difficulty + 5 * (level / kThemeCount)) % kThemeCount);
}

const char* themeName(Theme theme) {
  switch (theme) {
    case Theme::Landscape: return "landscape";
    case Theme::Geometric: return "geometric";
    case Theme::Night: return "night";
    case Theme::Flowers: return "flowers";
    case Theme::Mosaic: return "mosaic";
    case Theme::Abstract: return "abstract";
    case Theme::Underwater: return "underwater";
    case Theme::City: return "city";
  }
  // Reached only by a value cast from outside the enum. Having no default case lets the compiler
  // warn when a new theme lacks a name.
  return "unknown";
}

uint64_t pictureSeed(int difficulty, int level) {
  // The multiplier is far larger than any level number, so no two levels share an input, and
  // `mix64` is reversible, so their seeds differ too. Changing any constant here changes the
  // pictures.
  return mix64(0x7a6e6772616d0000ull + uint64_t(difficulty) * 1000003ull + uint64_t(level));
}

std::string pictureFileName(int difficulty, int level) {
  return "tex" + std::to_string(difficulty) + "_" + std::to_string(level) + ".jpg";
}

Picture downsample(const Picture& picture, int factor) {
  Picture out;
  out.size = picture.size / factor;
  out.rgb.resize(size_t(out.size) * size_t(out.size) * 3);
  for (int ty = 0; ty < out.size; ++ty) {
    for (int tx = 0; tx < out.size; ++tx) {
      unsigned sum[3] = {0, 0, 0};
      for (int y = 0; y < factor; ++y) {
        // Points at the first pixel of this block in source row `ty * factor + y`.
        const uint8_t* src = &picture.rgb[(size_t(ty * factor + y) * size_t(picture.size) + size_t(tx * factor)) * 3];
        // Samples are interleaved, so `x % 3` is the channel.
        for (int x = 0; x < factor * 3; ++x) sum[x % 3] += src[x];
      }
      uint8_t* dst = &out.rgb[(size_t(ty) * size_t(out.size) + size_t(tx)) * 3];
      // The division rounds down: samples 10, 11, 11 and 11 sum to 43 and give 10.
      for (int c = 0; c < 3; ++c) dst[c] = uint8_t(sum[c] / unsigned(factor * factor));
    }
  }
  return out;
}

Picture renderPicture(int difficulty, int level, int size) {
  Canvas canvas(size);
  // The painter draws all its random numbers from this one sequence, so adding or reordering a
  // draw inside a painter shifts every later one. The size does not enter the seed.
  Rng rng(pictureSeed(difficulty, level));
  switch (themeFor(difficulty, level)) {
    case Theme::Landscape: paintLandscape(canvas, rng); break;
    case Theme::Geometric: paintGeometric(canvas, rng); break;
    case Theme::Night: paintNight(canvas, rng); break;
    case Theme::Flowers: paintFlowers(canvas, rng); break;
    case Theme::Mosaic: paintMosaic(canvas, rng); break;
    case Theme::Abstract: paintAbstract(canvas, rng); break;
    case Theme::Underwater: paintUnderwater(canvas, rng); break;
    case Theme::City: paintCity(canvas, rng); break;
  }
  return Picture{size, canvas.toRgb8()};
}

}  // namespace tangram_pictures
