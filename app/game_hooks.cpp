// The game's wiring into the executable. Game libraries register their scenes and dump sections here.
#include "app/game_hooks.h"

#include <SDL.h>

#include "app/ad_display.h"
#include "app/ads_dump.h"
#include "app/placeholder_scene.h"
#if HAVE_TANGRAM_SCENES
#include "app/game_setup.h"
#include "app/menu_setup.h"
#endif

namespace Quorvel_tangram::app {

GameHooks& gameHooks() {
  static GameHooks hooks;
  return hooks;
}

void wakeWindowLoop() {
  // SDL_PushEvent is thread-safe and fails harmlessly when no event queue runs (headless).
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
