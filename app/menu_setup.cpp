// The menus' wiring into the executable: scenes, the first scene, the dump section, quitting.
#include "app/menu_setup.h"

#include <SDL.h>

#include "app/game_hooks.h"
#include "app/menu_dump.h"
#include "scenes/menu_scenes.h"
#include "screens/panel_fade.h"

namespace Quorvel_tangram::app {

void wireMenus(GameHooks& hooks) {
  scenes::registerMenuScenes();
  registerMenuDump();
  hooks.firstScene = scenes::kStartScene;
  // A confirmed quit closes the window as its close button would (SDL_PushEvent is safe without one).
  PanelFade::quitHandler = [] {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  };
}

}  // namespace Quorvel_tangram::app
