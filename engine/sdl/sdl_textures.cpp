// Texture upload: RGBA8 pixels to static SDL textures, with a blend mode chosen from the alpha.
#include "engine/sdl/sdl_textures.h"

#include <SDL.h>

#include <algorithm>

#include "engine/log.h"

namespace engine::sdl {

UploadedTexture::~UploadedTexture() {
  if (texture) SDL_DestroyTexture(texture);
}

TextureUploader::~TextureUploader() { releaseAll(); }

void TextureUploader::bind(SDL_Renderer* renderer, int generation) {
  if (renderer == renderer_ && generation == generation_) return;
  releaseAll();
  renderer_ = renderer;
  generation_ = generation;
}

void TextureUploader::releaseAll() {
  for (auto& weak : live_) {
    if (auto up = weak.lock()) {
      if (up->texture) SDL_DestroyTexture(up->texture);
      up->texture = nullptr;
      up->owner = nullptr;
    }
  }
  live_.clear();
}

const UploadedTexture* TextureUploader::get(const engine::Texture& t) {
  auto* current = static_cast<UploadedTexture*>(t.backend.get());
  if (current && current->owner == this && current->generation == generation_ && current->texture &&
      t.backendVersion == t.version)
    return current;
  if (!renderer_) return nullptr;
  // Textures are made as shared non-const objects; the drawer sees them through const views only.
  engine::Texture& pixels = const_cast<engine::Texture&>(t);
  if (t.rgba.empty() && t.reload && !t.reload(pixels))
    logError("texture \"" + t.name + "\": its pixels could not be read again");
  if (t.width <= 0 || t.height <= 0 || t.rgba.size() != std::size_t(t.width) * t.height * 4) {
    if (t.backendVersion != t.version) {
      logError("texture \"" + t.name + "\": " + std::to_string(t.width) + "x" + std::to_string(t.height) +
               " does not match its " + std::to_string(t.rgba.size()) + " bytes");
      t.backendVersion = t.version;
      t.backend.reset();
    }
    return nullptr;
  }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.width, t.height);
  if (!texture || SDL_UpdateTexture(texture, nullptr, t.rgba.data(), t.width * 4) != 0) {
    logError("texture \"" + t.name + "\": cannot upload: " + SDL_GetError());
    if (texture) SDL_DestroyTexture(texture);
    return nullptr;
  }
  auto up = std::make_shared<UploadedTexture>();
  up->texture = texture;
  up->owner = this;
  up->generation = generation_;
  up->opaque = true;
  for (std::size_t i = 3; i < t.rgba.size(); i += 4)
    if (t.rgba[i] != 255) {
      up->opaque = false;
      break;
    }
  SDL_SetTextureBlendMode(texture, up->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  ++uploads_;
  // Forget entries whose engine texture is gone, so the list stays as long as the live set.
  live_.erase(std::remove_if(live_.begin(), live_.end(), [](auto& w) { return w.expired(); }), live_.end());
  live_.push_back(up);
  t.backend = up;
  t.backendVersion = t.version;
  // The renderer holds its own copy now; a texture that can read its pixels again gives these up.
  if (t.reload) std::vector<std::uint8_t>().swap(pixels.rgba);
  return up.get();
}

}  // namespace engine::sdl
