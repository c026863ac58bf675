// The windowed loop: busy at the display rate while animating, asleep in SDL's event wait when idle.
#include "app/window_loop.h"

#include "app/window_frame.h"
#include "app/wiring/window_wake.h"

#include <SDL.h>

namespace Quorvel_tangram::app {

namespace {
constexpr Uint64 kFrameMs = 16;  // about 60 frames a second while busy
}  // namespace

int runWindowLoop(WindowFrame& frame) {
  setWindowLoopRunning(true);
  struct LoopRunning {
    ~LoopRunning() { setWindowLoopRunning(false); }
  } loopRunning;
  for (;;) {
    const Uint64 start = SDL_GetTicks64();
    const FrameWake wake = frame.step();
    if (wake.quit) return 0;
    if (wake.busy) {
      // Pace busy frames to the display rate without spinning.
      const Uint64 spent = SDL_GetTicks64() - start;
      if (spent < kFrameMs) SDL_Delay(Uint32(kFrameMs - spent));
    } else {
      // Leaves the event in the queue for the next frame to take.
      if (wake.idleTimeoutMs < 0)
        SDL_WaitEvent(nullptr);
      else
        SDL_WaitEventTimeout(nullptr, wake.idleTimeoutMs);
    }
  }
}

}  // namespace Quorvel_tangram::app
