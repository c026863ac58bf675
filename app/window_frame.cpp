// One window frame: SDL events to the engine, a real-time engine step, a draw when needed.
#include "app/window_frame.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "engine/sdl/sdl_input.h"
#include "engine/sdl/sdl_png.h"

namespace Quorvel_tangram::app {

namespace {
// Draws the current frame again and saves it under the first free screenshot-N.png name.
void saveScreenshot(engine::sdl::Display& display, engine::sdl::Drawer& drawer, const std::filesystem::path& dir) {
  std::filesystem::path path;
  for (int n = 1;; ++n) {
    path = dir / ("screenshot-" + std::to_string(n) + ".png");
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) break;
  }
  drawer.draw();
  if (engine::sdl::writePng(path, display.readPixels())) engine::log("screenshot saved to " + path.string());
  display.present();
}
}  // namespace

WindowFrame::WindowFrame(engine::Engine& engine, engine::sdl::Display& display, engine::sdl::Drawer& drawer,
                         std::filesystem::path screenshotDir, PointerGate::Filter pressFilter,
                         std::function<void()> backKey)
    : engine_(engine),
      display_(display),
      drawer_(drawer),
      screenshotDir_(std::move(screenshotDir)),
      pressFilter_(std::move(pressFilter)),
      backKey_(std::move(backKey)),
      last_(SDL_GetTicks64()) {
  engine_.setWindowSize(display_.width(), display_.height());
}

FrameWake WindowFrame::step() {
  FrameWake wake;
  bool gotInput = false;
  bool shot = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 && !e.key.repeat) shot = true;
    if (e.type == SDL_RENDER_DEVICE_RESET || e.type == SDL_RENDER_TARGETS_RESET) drawer_.forgetTextures();
    if (auto p = engine::sdl::pointerEventOf(e, display_.window())) {
      if (gate_.pass(*p, display_.width(), display_.height(), pressFilter_)) engine_.queuePointer(*p);
      gotInput = true;
      continue;
    }
    if (engine::sdl::isBackKeyDown(e) && backKey_) {
      backKey_();
      gotInput = true;
      continue;
    }
    auto effect = engine::sdl::feedEvent(e, engine_, display_.window());
    if (effect == engine::sdl::EventEffect::Quit) wake.quit = true;
    if (effect != engine::sdl::EventEffect::None) gotInput = true;
  }
  if (wake.quit) return wake;

  const Uint64 now = SDL_GetTicks64();
  const float dt = float(now - last_) / 1000.0f;
  last_ = now;
  engine_.step(std::max(dt, 0.0f));
  const bool drew = drawer_.drawIfNeeded();
  if (drew) display_.present(drawer_.changedArea());
  wake.drew = drew;
  if (shot) saveScreenshot(display_, drawer_, screenshotDir_);

  // Nothing due and nothing that changes by itself: the caller may sleep until an event or the next
  // timed wake-up. A frame that drew or had input gets one more, which finds out whether things settled.
  // Under a full-screen ad nobody sees the scene: what animates there (the waiting bar's pulse) asks for no
  // frames. The ad's own changes (its countdown), input and the main-thread queue's wake-ups still wake the
  // loop, and the step after the sleep moves the scene's clocks through it.
  const bool covered = drawer_.overlayCoversScreen();
  const double idle =
      covered ? drawer_.overlayNextChange() : std::min(engine_.idleSeconds(), drawer_.overlayNextChange());
  wake.busy = gotInput || idle <= 0 || (!covered && (drew || engine::Input::pointerHeld()));
  constexpr double kLongestWaitMs = 1e9;  // about eleven days: keeps the count in an int
  if (!wake.busy && idle * 1000.0 < kLongestWaitMs) wake.idleTimeoutMs = std::max(1, int(std::ceil(idle * 1000.0)));
  return wake;
}

}  // namespace Quorvel_tangram::app
