// The windowed loop: busy at the display rate while animating, asleep in SDL's event wait when idle.
#include "app/window_loop.h"

#include "app/game_hooks.h"

#include <SDL.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "engine/log.h"
#include "engine/sdl/sdl_input.h"
#include "engine/sdl/sdl_png.h"

namespace Quorvel_tangram::app {

namespace {
constexpr Uint64 kFrameMs = 16;       // about 60 frames a second while busy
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

int runWindowLoop(engine::Engine& engine, engine::sdl::Display& display, engine::sdl::Drawer& drawer,
                  const std::filesystem::path& screenshotDir, const PointerGate::Filter& pressFilter) {
  PointerGate gate;
  setWindowLoopRunning(true);
  struct LoopRunning {
    ~LoopRunning() { setWindowLoopRunning(false); }
  } loopRunning;
  engine.setWindowSize(display.width(), display.height());
  Uint64 last = SDL_GetTicks64();
  int quietFrames = 0;
  for (;;) {
    bool quit = false;
    bool gotInput = false;
    bool shot = false;
    SDL_Event e;
    // Idle: block until an event, the engine's next timed wake-up, or the periodic check.
    // Busy (tweens, frame waits, a held pointer, recent changes): take what is queued.
    const double engineIdle = engine.idleSeconds();
    const bool idle = quietFrames >= kIdleAfterFrames && engineIdle > 0 && !engine::Input::pointerHeld();
    int timeoutMs = kIdleWakeMs;
    if (engineIdle < kIdleWakeMs / 1000.0) timeoutMs = std::max(1, int(engineIdle * 1000.0 + 0.999));
    if (idle ? SDL_WaitEventTimeout(&e, timeoutMs) : SDL_PollEvent(&e)) {
      do {
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 && !e.key.repeat) shot = true;
        if (e.type == SDL_RENDER_DEVICE_RESET || e.type == SDL_RENDER_TARGETS_RESET) drawer.forgetTextures();
        if (auto p = engine::sdl::pointerEventOf(e, display.window())) {
          if (gate.pass(*p, display.width(), display.height(), pressFilter)) engine.queuePointer(*p);
          gotInput = true;
          continue;
        }
        auto effect = engine::sdl::feedEvent(e, engine, display.window());
        if (effect == engine::sdl::EventEffect::Quit) quit = true;
        if (effect != engine::sdl::EventEffect::None) gotInput = true;
      } while (SDL_PollEvent(&e));
    }
    if (quit) return 0;

    Uint64 now = SDL_GetTicks64();
    float dt = float(now - last) / 1000.0f;
    last = now;
    engine.step(std::max(dt, 0.0f));
    bool drew = drawer.drawIfNeeded();
    if (drew) display.present();
    if (shot) saveScreenshot(display, drawer, screenshotDir);
    quietFrames = (drew || gotInput) ? 0 : std::min(quietFrames + 1, kIdleAfterFrames);

    if (!idle) {
      // Pace busy frames to the display rate without spinning.
      Uint64 spent = SDL_GetTicks64() - now;
      if (spent < kFrameMs) SDL_Delay(Uint32(kFrameMs - spent));
    }
  }
}

}  // namespace Quorvel_tangram::app
