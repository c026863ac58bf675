// The icon: transparent where no piece lies, opaque inside the pieces, gaps between them, the same pixels
// every time.
#include <gtest/gtest.h>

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
