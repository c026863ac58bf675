// Text drawn with SDL2_ttf: one font per pixel size and a bounded cache of rendered strings.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

/// Renders strings into white textures (tinted when drawn) and keeps the most recent ones, so an
/// unchanged label costs one texture copy a frame and no font work.
class TextCache {
 public:
  /// A rendered string: its texture (white, alpha from the glyphs) and its size in pixels.
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };

  /// How the lines of a several-line string line up with each other.
  enum class LineAlign { Left, Center, Right };

  /// fontPath is a TrueType file; capacity bounds the number of strings kept.
  TextCache(SDL_Renderer* renderer, std::string fontPath, std::size_t capacity = 256);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  /// The texture of text at the given pixel size (lines split at '\n'). Null for empty text, a size
  /// below 1, or when the font cannot be opened (logged once). The entry stays valid until the next get().
  const Entry* get(const std::string& text, int pixelSize, LineAlign align = LineAlign::Left);

  /// Size text would take, without making a texture. {0, 0} when it cannot be measured.
  std::pair<int, int> measure(const std::string& text, int pixelSize);

  /// Drops every texture (for instance when the renderer is made again).
  void clear();
  /// Strings currently cached.
  std::size_t size() const { return entries_.size(); }
  /// Strings rendered since creation (cache misses), for tests and profiling.
  std::size_t renderCount() const { return renders_; }

 private:
  TTF_Font* font(int pixelSize);
  struct Slot {
    Entry entry;
    std::list<std::string>::iterator age;
  };

  SDL_Renderer* renderer_;
  std::string fontPath_;
  std::size_t capacity_;
  bool ttfStarted_ = false;
  bool fontFailed_ = false;
  std::size_t renders_ = 0;
  std::map<int, TTF_Font*> fonts_;
  std::unordered_map<std::string, Slot> entries_;
  std::list<std::string> ages_;  // most recently used first
};

}  // namespace engine::sdl
