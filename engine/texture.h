// Textures: decoded RGBA8 pixels in memory plus an opaque slot where the backend keeps its copy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A picture. Pixels are rows top to bottom, 4 bytes (R, G, B, A) each. Bump version after editing
/// pixels so the backend uploads again.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint64_t version = 0;
  /// Whatever the backend uploaded (for example an SDL texture with its deleter); engine code never reads it.
  mutable std::shared_ptr<void> backend;
  mutable std::uint64_t backendVersion = ~0ull;
};

using TexturePtr = std::shared_ptr<Texture>;

/// A one-colour texture of w x h pixels.
TexturePtr makeSolidTexture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);

}  // namespace engine
