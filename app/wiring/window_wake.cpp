// The window loop's wake-up: an SDL user event pushed into the queue the loop waits on.
#include "app/wiring/window_wake.h"

#include <SDL.h>

#include <atomic>

namespace Quorvel_tangram::app {

namespace {
// Without a running window loop SDL's event queue may not be set up, and SDL's lazy start-up is not
// safe from several threads at once, so report threads push nothing then.
std::atomic<bool> windowLoopRunning{false};
}  // namespace

void setWindowLoopRunning(bool running) { windowLoopRunning.store(running); }

void wakeWindowLoop() {
  if (!windowLoopRunning.load()) return;
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
}

}  // namespace Quorvel_tangram::app
