// The game screen's wiring into the executable.
#include "app/game_setup.h"

#include "app/game_autoplay.h"
#include "app/game_dump.h"
#include "app/game_hooks.h"
#include "scenes/game_scene.h"

namespace Quorvel_tangram::app {

void wireGameScreen(GameHooks& hooks) {
  scenes::registerGameScenes();
  registerGameDump();
  if (hooks.firstScene.empty()) hooks.firstScene = "Game";
  hooks.openLevel = openGameLevel;
  hooks.autoplay = autoplay;
}

}  // namespace Quorvel_tangram::app
