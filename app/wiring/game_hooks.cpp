// The game's wiring into the executable. Game libraries register their scenes and dump sections here.
#include "app/wiring/game_hooks.h"

#include <SDL.h>

#include <atomic>

#include "app/wiring/ad_display.h"
#include "app/driver/ads_dump.h"
#include "app/wiring/placeholder_scene.h"
#if HAVE_TANGRAM_SCENES
#include "app/wiring/game_setup.h"
#include "app/wiring/menu_setup.h"
#endif

namespace Quorvel_tangram::app {

GameHooks& gameHooks() {
  static GameHooks hooks;
  return hooks;
}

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

void wireGame() {
  registerPlaceholderScene();
  wireAdDisplay(gameHooks());
  registerAdsDump();
  // The game's scenes, dump sections, level opener and autoplay join here as they are written.
#if HAVE_TANGRAM_SCENES
  wireMenus(gameHooks());
  wireGameScreen(gameHooks());
#endif
}

}  // namespace Quorvel_tangram::app
