// Creates the window or the off-screen surface with its renderer, and reads frames back.
#include "engine/sdl/sdl_display.h"

#include <SDL.h>

#include "engine/log.h"
#include "engine/sdl/gl_probe.h"
#include "engine/sdl/gl_readback.h"

namespace engine::sdl {

// Owns the renderer that frames are drawn with, on a window or on an off-screen surface, and
// copies finished frames back to memory. The two factories build a Display and return null on
// failure, leaving the destructor to release whatever was already made. Replacing or destroying
// the renderer goes through destroyRenderer, which warns the registered listeners first. Within a
// frame, draw, then read the pixels, then present.
std::uint32_t RgbaImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Ids start at 1 and are not reused after a removal, so an old id cannot remove a newer listener.
int Display::addRendererListener(std::function<void()> beforeDestroy) {
  listeners_.emplace_back(++nextListener_, std::move(beforeDestroy));
  return nextListener_;
}

void Display::removeRendererListener(int id) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
    if (it->first == id) {
      listeners_.erase(it);
      return;
    }
}

void Display::destroyRenderer() {
  if (!renderer_) return;
  // SDL frees a renderer's textures with it: their owners must let go of them first.
  auto listeners = listeners_;
  // Running over a copy lets a callback call removeRendererListener without invalidating this
  // loop.
  for (auto& [id, fn] : listeners) fn();
  SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

// Goes from dependent to owner: the renderer draws into the surface or window, and the window
// needs the video subsystem.
Display::~Display() {
  destroyRenderer();
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Builds the new surface and renderer before touching the old pair, so a failed resize leaves the
// display usable at its former size.
bool Display::makeSurfaceRenderer(int width, int height) {
  if (width <= 0 || height <= 0) {
    logError("display: bad size " + std::to_string(width) + "x" + std::to_string(height));
    return false;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    logError(std::string("display: cannot create surface: ") + SDL_GetError());
    return false;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    logError(std::string("display: cannot create software renderer: ") + SDL_GetError());
    SDL_FreeSurface(surface);
    return false;
  }
  // The old renderer goes before the surface it draws into.
  destroyRenderer();
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = surface;
  renderer_ = renderer;
  // Tells holders of textures that theirs died with the old renderer; a headless display starts at
  // 1, a window stays at 0.
  ++generation_;
  return true;
}

std::unique_ptr<Display> Display::createHeadless(int width, int height) {
  std::unique_ptr<Display> d(new Display);
  if (!d->makeSurfaceRenderer(width, height)) return nullptr;
  return d;
}

namespace {

constexpr Uint32 kWindowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
// Enough to smooth the pieces' diagonal edges; WebGL takes any non-zero count as "antialias".
constexpr int kSamples = 4;

// A window made for the OpenGL renderer that follows: SDL destroys and makes again a window without
// SDL_WINDOW_OPENGL when it gives it an OpenGL renderer, so it would map twice (a visible flash).
// Multisampling is asked for before the window exists, the only time it can be; a display with no such
// visual gets a plain OpenGL window.
SDL_Window* openGlWindow(const std::string& title, int width, int height) {
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, kSamples);
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        kWindowFlags | SDL_WINDOW_OPENGL);
  if (window) return window;
  log(std::string("display: no multisampled OpenGL window (") + SDL_GetError() + "), edges drawn without it");
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                          kWindowFlags | SDL_WINDOW_OPENGL);
}

}  // namespace

std::unique_ptr<Display> Display::createWindow(const std::string& title, int width, int height, bool softwareOnly) {
  // Software means no OpenGL at all: by default SDL on X11 shows a software frame through an OpenGL
  // texture, which loads the whole GL stack (tens of MB, and its start-up) for nothing.
  if (softwareOnly) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    logError(std::string("display: cannot start SDL video: ") + SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Display> d(new Display);
  d->ownsVideo_ = true;
  if (!softwareOnly) d->window_ = openGlWindow(title, width, height);
  // No OpenGL in this video driver (or software asked for): a plain window for the software renderer.
  if (!d->window_)
    d->window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, kWindowFlags);
  if (!d->window_) {
    logError(std::string("display: cannot open window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetWindowMinimumSize(d->window_, 90, 160);
  const bool openGl = (SDL_GetWindowFlags(d->window_) & SDL_WINDOW_OPENGL) != 0;
  Uint32 flags = openGl ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
  d->renderer_ = SDL_CreateRenderer(d->window_, -1, flags);
  if (!d->renderer_ && openGl) {
    log(std::string("display: no accelerated renderer (") + SDL_GetError() + "), using software");
    d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!d->renderer_) {
    logError(std::string("display: cannot create renderer: ") + SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info;
  std::string name = SDL_GetRendererInfo(d->renderer_, &info) == 0 ? info.name : "unknown";
  if ((info.flags & SDL_RENDERER_SOFTWARE) == 0) d->glRenderer_ = currentGlRenderer();
  int buffers = 0, samples = 0;
  if (openGl && !d->glRenderer_.empty() && SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers) == 0 &&
      buffers > 0 && SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples) == 0 && samples > 1)
    d->samples_ = samples;
  log("display: " + std::to_string(width) + "x" + std::to_string(height) + " window drawn by the " + name +
      " renderer" + (d->glRenderer_.empty() ? "" : " (" + d->glRenderer_ + ")") +
      (d->samples_ > 1 ? ", " + std::to_string(d->samples_) + " samples a pixel" : ""));
  return d;
}

void Display::presentBlank() {
  if (!window_) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  present();
}

int Display::width() const {
  int w = 0, h = 0;
  // Asks the renderer first because on a high-DPI screen its output can have more pixels than the
  // window's nominal size.
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) return w;
  return surface_ ? surface_->w : 0;
}

int Display::height() const {
  int w = 0, h = 0;
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) return h;
  return surface_ ? surface_->h : 0;
}

bool Display::resize(int width, int height) {
  if (window_) return false;
  // An unchanged size keeps the renderer, its textures and the generation.
  if (surface_ && surface_->w == width && surface_->h == height) return true;
  return makeSurfaceRenderer(width, height);
}

RgbaImage Display::readPixels() const {
  RgbaImage image;
  image.width = width();
  image.height = height();
  if (image.width <= 0 || image.height <= 0) return {};
  image.pixels.resize(std::size_t(image.width) * image.height * 4);
  // SDL reads a multisampled back buffer as it is, which on some drivers means unresolved.
  if (samples_ > 1 && SDL_RenderFlush(renderer_) == 0 &&
      readResolvedBackBuffer(image.width, image.height, image.pixels.data()))
    return image;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.width * 4) != 0) {
    logError(std::string("display: cannot read pixels: ") + SDL_GetError());
    return {};
  }
  return image;
}

void Display::setIcon(const std::optional<DecodedImage>& icon) {
  if (!window_ || !icon || icon->width <= 0 || icon->height <= 0) return;
  // The surface borrows the icon's pixels instead of copying them, so the icon must outlive it;
  // SDL takes a non-const pointer, hence the cast.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon->rgba.data()), icon->width,
                                                            icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    logWarning(std::string("window icon: ") + SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window_, surface);  // SDL copies the pixels
  SDL_FreeSurface(surface);
}

void Display::present(const SDL_Rect* changed) {
  if (!window_) return;
  // The software renderer draws into the window's surface: a drag frame then uploads only the piece's
  // old and new place, not the whole window (8 MB at 1080 x 1920).
  SDL_RendererInfo info;
  if (changed && presented_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
      SDL_RenderFlush(renderer_) == 0 && SDL_UpdateWindowSurfaceRects(window_, changed, 1) == 0)
    return;
  SDL_RenderPresent(renderer_);
  if (presented_) return;
  presented_ = true;
  log("display: first frame presented");
}

}  // namespace engine::sdl
