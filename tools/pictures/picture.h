// One level's picture: which theme, which seed, and the rendered pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tangram_pictures {

/// Bumped whenever any picture changes, so that builds regenerate the cached files.
constexpr int kGeneratorVersion = 7;
/// Levels per difficulty, in difficulty order.
constexpr std::array<int, 5> kLevelsPerDifficulty = {88, 72, 64, 48, 48};
/// Side of a generated picture in pixels.
constexpr int kPictureSize = 1024;

/// The picture themes, in the order levels cycle through them.
enum class Theme { Landscape, Geometric, Night, Flowers, Mosaic, Abstract, Underwater, City };
constexpr int kThemeCount = 8;

/// The theme of a level: neighbouring levels, and the same level of neighbouring difficulties, differ.
Theme themeFor(int difficulty, int level);
/// Readable theme name, for logs and the contact sheet.
const char* themeName(Theme theme);
/// The seed of a level's picture, fixed by difficulty and level alone.
uint64_t pictureSeed(int difficulty, int level);
/// File name of a level's picture: "tex<d>_<l>.jpg".
std::string pictureFileName(int difficulty, int level);

/// A rendered picture: size × size RGB pixels, rows top first.
struct Picture {
  int size = 0;
  std::vector<uint8_t> rgb;
};

/// Averages each factor × factor block of pixels into one (size must be a multiple of factor).
Picture downsample(const Picture& picture, int factor);

/// Renders one level's picture at `size` pixels (deterministic: same input, same pixels).
Picture renderPicture(int difficulty, int level, int size = kPictureSize);

}  // namespace tangram_pictures
