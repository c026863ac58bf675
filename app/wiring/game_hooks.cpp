// The game's wiring into the executable. Game libraries register their scenes and dump sections here.
#include "app/wiring/game_hooks.h"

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
