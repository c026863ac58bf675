// Pattern palettes: bold sets that stay distinct in thumbnails and on small pieces.
#include "tools/pictures/palettes.h"

#include <cmath>

namespace tangram_pictures {

namespace {
const uint32_t kSets[][5] = {
    {0x264653, 0x2a9d8f, 0xe9c46a, 0xf4a261, 0xe76f51},  // desert teal
    {0x1d3557, 0x457b9d, 0xa8dadc, 0xf1faee, 0xe63946},  // harbour
    {0x3d1a5b, 0x8e3b8e, 0xe05d8c, 0xf9a03f, 0xfbe870},  // sunset
    {0x0b3954, 0x087e8b, 0xbfd7ea, 0xff5a5f, 0xc81d25},  // coast
    {0x2b2d42, 0x5c4d7d, 0x8d99ae, 0xedf2f4, 0xef233c},  // slate
    {0x283618, 0x606c38, 0xdda15e, 0xfefae0, 0xbc6c25},  // olive
    {0x22223b, 0x4a4e69, 0x9a8c98, 0xc9ada7, 0xf2e9e4},  // dusk
    {0x03071e, 0x6a040f, 0xd00000, 0xf48c06, 0xffba08},  // fire
    {0x012a4a, 0x2c7da0, 0x61a5c2, 0xa9d6e5, 0xffd166},  // ocean
    {0x1b4332, 0x40916c, 0x95d5b2, 0xd8f3dc, 0xff8fab},  // garden
};
}  // namespace

Palette5 pickPalette(Rng& rng) {
  const auto& set = kSets[rng.range(0, int(std::size(kSets)) - 1)];
  Palette5 p;
  for (int i = 0; i < 5; ++i) p[size_t(i)] = hex(set[i]);
  return p;
}

Rgb paletteRamp(const Palette5& palette, float t) {
  float x = clamp01(t) * 4.0f;
  int i = std::min(3, int(std::floor(x)));
  return mix(palette[size_t(i)], palette[size_t(i + 1)], x - float(i));
}

}  // namespace tangram_pictures
