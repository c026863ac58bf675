// Creates the window or the off-screen surface with its renderer, and reads frames back.
#include "engine/sdl/sdl_display.h"

#include <SDL.h>

#include "engine/log.h"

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

std::unique_ptr<Display> Display::createWindow(const std::string& title, int width, int height, bool softwareOnly) {
  // Software means no OpenGL at all: by default SDL on X11 shows a software frame through an OpenGL
  // texture, which loads the whole GL stack (tens of MB, and its start-up) for nothing.
  if (softwareOnly) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    logError(std::string("display: cannot start SDL video: ") + SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Display> d(new Display);
  // Set as soon as the subsystem is up, so that each failure return below also shuts it down
  // through the destructor.
  d->ownsVideo_ = true;
  d->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!d->window_) {
    logError(std::string("display: cannot open window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetWindowMinimumSize(d->window_, 90, 160);
  Uint32 flags = softwareOnly ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  d->renderer_ = SDL_CreateRenderer(d->window_, -1, flags);
  // Only an accelerated request falls back; a failed software one would just fail again.
  if (!d->renderer_ && !softwareOnly) {
    log(std::string("display: no accelerated renderer (") + SDL_GetError() + "), using software");
    d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!d->renderer_) {
    logError(std::string("display: cannot create renderer: ") + SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info;
  // The information serves the log line only, so failing to get it does not fail the window.
  if (SDL_GetRendererInfo(d->renderer_, &info) == 0)
    log(std::string("display: ") + std::to_string(width) + "x" + std::to_string(height) + " window drawn by the " +
        info.name + " renderer");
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
  // Four bytes a pixel with no row padding, matching the pitch passed below: 100 x 50 takes 20000
  // bytes. Widening to size_t first keeps the product out of int range.
  image.pixels.resize(std::size_t(image.width) * image.height * 4);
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

void Display::present() {
  if (!window_) return;
  SDL_RenderPresent(renderer_);
  // presentBlank also comes through here, so a blank frame can be the one that is logged.
  if (presented_) return;
  presented_ = true;
  log("display: first frame presented");
}

}  // namespace engine::sdl
