// Text rendering and its cache; strings are keyed by pixel size and text.
#include "engine/sdl/sdl_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/log.h"

namespace engine::sdl {

namespace {
// Turns strings into white textures through SDL_ttf and keeps them in a least-recently-used cache.
// A lookup keys on size, alignment and text; a hit moves its key to the front of the age list,
// while a miss finds or opens the font of that size, renders, uploads and evicts from the back.
// The entry map and the age list hold the same keys and must change together, as each slot keeps
// an iterator to its own list node.
std::string keyOf(const std::string& text, int pixelSize, int align) {
  return std::to_string(pixelSize) + ':' + std::to_string(align) + '\n' + text;
}
constexpr int kMaxPixelSize = 2048;
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath, std::size_t capacity)
    : renderer_(renderer), fontPath_(std::move(fontPath)), capacity_(capacity == 0 ? 1 : capacity) {
  if (TTF_Init() == 0) {
    ttfStarted_ = true;
  } else {
    logError(std::string("text: cannot start SDL_ttf: ") + TTF_GetError());
    // With this set, font() returns null at once, so an SDL_ttf that did not start is not asked
    // for a font.
    fontFailed_ = true;
  }
}

TextCache::~TextCache() {
  clear();
  // Fonts must be closed before TTF_Quit shuts the library down.
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
  if (ttfStarted_) TTF_Quit();
}

TTF_Font* TextCache::font(int pixelSize) {
  if (fontFailed_ || pixelSize < 1) return nullptr;
  // Clamped before the lookup, so 3000 and 4000 share the one font opened at 2048.
  if (pixelSize > kMaxPixelSize) pixelSize = kMaxPixelSize;
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(fontPath_.c_str(), pixelSize);
  if (!f) {
    logError("text: cannot open font " + fontPath_ + ": " + TTF_GetError());
    // One failed open stops further tries at every size, which keeps the log to a single line.
    fontFailed_ = true;
    return nullptr;
  }
  fonts_.emplace(pixelSize, f);
  return f;
}

const TextCache::Entry* TextCache::get(const std::string& text, int pixelSize, LineAlign align) {
  if (text.empty() || pixelSize < 1) return nullptr;
  const bool lines = text.find('\n') != std::string::npos;
  // A one-line string looks the same whatever the line alignment: cache it once.
  const int alignCode = lines ? int(align) : 0;
  std::string key = keyOf(text, pixelSize, alignCode);
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    // Splicing moves the node without copying it, so the iterator stored in the slot stays valid.
    ages_.splice(ages_.begin(), ages_, it->second.age);
    return &it->second.entry;
  }
  TTF_Font* f = font(pixelSize);
  if (!f) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = nullptr;
  if (!lines) {
    surface = TTF_RenderUTF8_Blended(f, text.c_str(), white);
  } else {
    TTF_SetFontWrappedAlign(f, alignCode == 1   ? TTF_WRAPPED_ALIGN_CENTER
                               : alignCode == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_LEFT);
    // A wrap width of 0 breaks lines only at '\n'.
    surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, 0);
  }
  if (!surface) {
    logError("text: cannot render \"" + text + "\": " + TTF_GetError());
    return nullptr;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  Entry entry{texture, surface->w, surface->h};
  SDL_FreeSurface(surface);
  if (!texture) {
    logError(std::string("text: cannot make texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  ++renders_;
  // Room is made before the insert, so the new entry cannot be its own victim.
  while (entries_.size() >= capacity_ && !ages_.empty()) {
    auto old = entries_.find(ages_.back());
    SDL_DestroyTexture(old->second.entry.texture);
    entries_.erase(old);
    ages_.pop_back();
  }
  ages_.push_front(key);
  auto [slot, inserted] = entries_.emplace(std::move(key), Slot{entry, ages_.begin()});
  return &slot->second.entry;
}

// The size comes from the cached entry, so a miss renders and stores the string and may evict
// another.
std::pair<int, int> TextCache::measure(const std::string& text, int pixelSize) {
  if (text.empty()) return {0, 0};
  if (const Entry* e = get(text, pixelSize)) return {e->width, e->height};
  return {0, 0};
}

void TextCache::clear() {
  for (auto& [key, slot] : entries_) SDL_DestroyTexture(slot.entry.texture);
  entries_.clear();
  ages_.clear();
}

}  // namespace engine::sdl
