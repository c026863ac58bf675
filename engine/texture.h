// Textures: decoded RGBA8 pixels in memory plus an opaque slot where the backend keeps its copy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A picture. Pixels are rows top to bottom, 4 bytes (R, G, B, A) each. Bump version after editing
/// pixels so the backend uploads again.
struct Texture {
  /// Name for logs and caches (its resource path).
  std::string name;
  /// Width in pixels.
  int width = 0;
  /// Height in pixels.
  int height = 0;
  /// Pixels row by row from the top, four bytes each.
  std::vector<std::uint8_t> rgba;
  /// Bumped by every change, so drawers know to upload it again.
  std::uint64_t version = 0;
  /// Fills rgba again from where it came from; set by the loader of a picture file. A texture that has
  /// one gives its pixels up once the backend holds its own copy (a picture is 4 MB), and gets them
  /// back this way when the backend must upload again (a lost device, a new renderer).
  std::function<bool(Texture&)> reload;
  /// Whatever the backend uploaded (for example an SDL texture with its deleter); engine code never reads it.
  mutable std::shared_ptr<void> backend;
  mutable std::uint64_t backendVersion = ~0ull;
};

/// Textures are shared between materials and sprites.
using TexturePtr = std::shared_ptr<Texture>;

/// A one-colour texture of w x h pixels.
TexturePtr makeSolidTexture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);

}  // namespace engine
