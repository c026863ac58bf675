// Uploads the engine's decoded RGBA8 textures to the renderer and keeps them until they change.
#pragma once

#include <memory>
#include <vector>

#include "engine/texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::sdl {

/// An uploaded copy; the engine texture holds it in its backend slot.
struct UploadedTexture {
  SDL_Texture* texture = nullptr;
  const void* owner = nullptr;  ///< the uploader that made it
  int generation = 0;           ///< the renderer generation it belongs to
  bool opaque = true;           ///< every alpha is 255: drawn without blending
  ~UploadedTexture();
};

/// Uploads on first use and again after the texture's version changes. Textures that are fully
/// opaque are drawn without blending, which the software renderer does much faster.
class TextureUploader {
 public:
  TextureUploader() = default;
  ~TextureUploader();
  TextureUploader(const TextureUploader&) = delete;
  TextureUploader& operator=(const TextureUploader&) = delete;

  /// Binds to a renderer; generation tells a remade renderer apart (textures of another one are
  /// dropped first, while their renderer still lives).
  void bind(SDL_Renderer* renderer, int generation);

  /// The SDL copy of texture, uploading when needed. Null for an empty or malformed texture (logged once).
  const UploadedTexture* get(const engine::Texture& texture);

  /// Destroys every uploaded texture (call before the renderer goes away).
  void releaseAll();

  /// Uploads done so far (for tests: an unchanged texture is not uploaded again).
  std::size_t uploadCount() const { return uploads_; }

 private:
  SDL_Renderer* renderer_ = nullptr;
  int generation_ = 0;
  std::size_t uploads_ = 0;
  std::vector<std::weak_ptr<UploadedTexture>> live_;
};

}  // namespace engine::sdl
