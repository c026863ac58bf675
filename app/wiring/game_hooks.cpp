// The game's wiring into the executable. Game libraries register their scenes and dump sections here.
#include "app/wiring/game_hooks.h"

#include "app/driver/ads_dump.h"
#include "app/wiring/ad_display.h"
#include "app/wiring/game_setup.h"
#include "app/wiring/menu_setup.h"
#include "app/wiring/storage_notice.h"

namespace Quorvel_tangram::app {

GameHooks& gameHooks() {
  static GameHooks hooks;
  return hooks;
}

void wireGame() {
  wireAdDisplay(gameHooks());
  registerAdsDump();
  wireMenus(gameHooks());
  wireGameScreen(gameHooks());
  wireStorageNotice(gameHooks());
}

}  // namespace Quorvel_tangram::app
