// One window frame: SDL events to the engine, a real-time engine step, a draw when needed.
#include "app/window_frame.h"

#include <SDL.h>

#include <algorithm>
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
constexpr int kIdleAfterFrames = 10;  // unchanged frames before the loop goes to sleep
constexpr int kIdleWakeMs = 250;      // an idle screen still steps four times a second, for per-frame code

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
                         BackKeyFilter backKeyFilter)
    : engine_(engine),
      display_(display),
      drawer_(drawer),
      screenshotDir_(std::move(screenshotDir)),
      pressFilter_(std::move(pressFilter)),
      backKeyFilter_(std::move(backKeyFilter)),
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
    if (engine::sdl::isBackKeyDown(e) && backKeyFilter_ && backKeyFilter_()) {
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
  if (drew) display_.present();
  wake.drew = drew;
  if (shot) saveScreenshot(display_, drawer_, screenshotDir_);
  quietFrames_ = (drew || gotInput) ? 0 : std::min(quietFrames_ + 1, kIdleAfterFrames);

  // Idle: the caller may sleep until an event or the engine's next timed wake-up (or the periodic check).
  const double engineIdle = engine_.idleSeconds();
  wake.busy = quietFrames_ < kIdleAfterFrames || engineIdle <= 0 || engine::Input::pointerHeld();
  wake.idleTimeoutMs = kIdleWakeMs;
  if (engineIdle < kIdleWakeMs / 1000.0) wake.idleTimeoutMs = std::max(1, int(engineIdle * 1000.0 + 0.999));
  return wake;
}

}  // namespace Quorvel_tangram::app
