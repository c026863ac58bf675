// Where frames are drawn: a resizable portrait window, or an off-screen surface for headless runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace engine::sdl {

/// Pixels read back from a renderer: RGBA8, row-major, y down, no padding.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  /// The four bytes of pixel (x, y) packed as 0xRRGGBBAA; 0 outside the image.
  std::uint32_t at(int x, int y) const;
};

/// Owns an SDL_Renderer and what it draws into. Headless displays use SDL's software renderer on a
/// surface, which needs no video driver; window displays use the window's own renderer.
class Display {
 public:
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  /// An off-screen display of the given size. Returns null (with a log line) on failure.
  static std::unique_ptr<Display> createHeadless(int width, int height);
  /// A resizable window with the window's renderer: OpenGL, multisampled where the display allows, made
  /// ready for it so that the window maps once. softwareOnly forces SDL's software renderer, with no
  /// OpenGL behind it.
  /// Initialises SDL video; returns null (with a log line) when no window can be opened.
  static std::unique_ptr<Display> createWindow(const std::string& title, int width, int height,
                                               bool softwareOnly = false);

  /// The renderer to draw with.
  SDL_Renderer* renderer() const { return renderer_; }
  /// The OpenGL implementation drawing the window (its GL_RENDERER string, e.g. "llvmpipe (LLVM 15.0.6, 256
  /// bits)"); empty for SDL's software renderer and headless displays.
  const std::string& glRenderer() const { return glRenderer_; }
  /// Samples a pixel of a multisampled OpenGL window (its edges are smoothed); 0 when not multisampled.
  int samples() const { return samples_; }
  /// The window, or null when headless.
  SDL_Window* window() const { return window_; }
  bool headless() const { return window_ == nullptr; }

  /// The output size in pixels (the window's drawable size, or the surface's).
  int width() const;
  int height() const;

  /// Resizes a headless display (the surface and renderer are made again). Windows ignore it.
  bool resize(int width, int height);

  /// Reads the current frame back. Call before present(): presenting may discard the back buffer.
  RgbaImage readPixels() const;

  /// Gives the window an RGBA icon for the task bar and the window list; headless displays and a missing
  /// icon are left as they are.
  void setIcon(const std::optional<DecodedImage>& icon);

  /// Shows the frame (a no-op for headless displays). The window's first one logs "display: first
  /// frame presented", the mark start-up measurements wait for. With `changed` (Drawer::changedArea()),
  /// SDL's software renderer sends only that part of its window surface to the screen.
  void present(const SDL_Rect* changed = nullptr);
  /// Presents a black frame at once, so that the window shows before anything is drawn in it.
  void presentBlank();

  /// Grows each time the renderer is made again; textures of an older generation are invalid.
  int generation() const { return generation_; }

  /// Called just before the renderer is destroyed (on resize and in the destructor), while its
  /// textures can still be destroyed. Returns an id for removeRendererListener. The Display must
  /// outlive its listeners' owners or they must remove themselves first.
  int addRendererListener(std::function<void()> beforeDestroy);
  void removeRendererListener(int id);

 private:
  Display() = default;
  bool makeSurfaceRenderer(int width, int height);
  void destroyRenderer();

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::string glRenderer_;
  int samples_ = 0;
  bool ownsVideo_ = false;
  bool presented_ = false;
  int generation_ = 0;
  int nextListener_ = 0;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
};

}  // namespace engine::sdl
