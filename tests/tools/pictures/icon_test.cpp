// The icon: transparent where no piece lies, opaque inside the pieces, gaps between them, the same pixels
// every time.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/scene_parts.h"
#include "tools/pictures/icon.h"

using namespace tangram_pictures;

namespace {
int alphaAt(const Icon& icon, float u, float v) {  // u right, v down, in [0, 1)
  int x = int(u * float(icon.size)), y = int(v * float(icon.size));
  return icon.rgba[(size_t(y) * size_t(icon.size) + size_t(x)) * 4 + 3];
}
}  // namespace

TEST(PictureIcon, PiecesAreOpaqueAndTheGapsAndCornersClear) {
  for (int size : {32, 64, 256}) {
    Icon icon = renderIcon(size);
    ASSERT_EQ(icon.size, size);
    ASSERT_EQ(icon.rgba.size(), size_t(size) * size_t(size) * 4);
    EXPECT_EQ(alphaAt(icon, 0.01f, 0.01f), 0) << size;  // margin
    EXPECT_EQ(alphaAt(icon, 0.2f, 0.5f), 255) << size;  // inside the left large triangle
    // Where four pieces meet at the cut's centre, only the anti-aliased edges of the gap may reach.
    EXPECT_LT(alphaAt(icon, 0.05f + 0.83f * 0.5f, 1.0f - 0.05f - 0.83f * 0.5f), 100) << size;
  }
  EXPECT_EQ(renderIcon(48).rgba, renderIcon(48).rgba);
  EXPECT_TRUE(renderIcon(0).rgba.empty());
}

// A launcher cuts the maskable icon to a circle, a squircle or a rounded square: the background must reach
// every edge, and the pieces must stay inside the central circle of 80 % of the side that all of them keep.
TEST(PictureIcon, MaskableIsOpaqueWithThePiecesInsideTheSafeCircle) {
  constexpr Rgb kBack = 0x212633;
  for (int size : {180, 192, 512}) {
    Icon icon = renderMaskableIcon(size, kBack);
    ASSERT_EQ(icon.size, size);
    ASSERT_EQ(icon.rgba.size(), size_t(size) * size_t(size) * 4);
    int piecePixels = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const uint8_t* p = &icon.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
        ASSERT_EQ(p[3], 255) << size << " at " << x << "," << y;
        const bool background = p[0] == 0x21 && p[1] == 0x26 && p[2] == 0x33;
        const float dx = float(x) + 0.5f - float(size) / 2, dy = float(y) + 0.5f - float(size) / 2;
        if (dx * dx + dy * dy > 0.16f * float(size) * float(size)) {
          ASSERT_TRUE(background) << size << ": a piece outside the safe circle at " << x << "," << y;
        }
        if (!background) ++piecePixels;
      }
    }
    // The pieces fill a good part of the safe zone, not a speck in its middle.
    EXPECT_GT(piecePixels, size * size / 8) << size;
  }
  EXPECT_EQ(renderMaskableIcon(192, kBack).rgba, renderMaskableIcon(192, kBack).rgba);
}

// The web page, its app's splash and the maskable icon take the build's page colour; the game draws its
// screens on the palette's background. A change to one alone would show as a seam between the two.
TEST(PictureIcon, PageColourIsTheGameBackground) {
  const auto channel = [](float c) { return uint32_t(std::lround(c * 255.0f)); };
  const auto& back = Quorvel_tangram::scenes::palette::kBackground;
  EXPECT_EQ((channel(back.r) << 16) | (channel(back.g) << 8) | channel(back.b), uint32_t(TANGRAM_PAGE_COLOUR));
}
