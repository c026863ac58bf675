// Texture helpers.
#include "engine/texture.h"

namespace engine {

// Builds a one-colour RGBA8 texture in memory; a zero or negative size gives an empty texture, not
// null.
TexturePtr makeSolidTexture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  auto t = std::make_shared<Texture>();
  if (w <= 0 || h <= 0) return t;
  t->width = w;
  t->height = h;
  // Widened before multiplying, so large sizes do not overflow int.
  t->rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (size_t i = 0; i < t->rgba.size(); i += 4) {
    t->rgba[i] = r;
    t->rgba[i + 1] = g;
    t->rgba[i + 2] = b;
    t->rgba[i + 3] = a;
  }
  return t;
}

}  // namespace engine
