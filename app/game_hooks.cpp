// The game's wiring into the executable. Game libraries register their scenes and dump sections here.
#include "app/game_hooks.h"

#include "app/placeholder_scene.h"

namespace Quorvel_tangram::app {

GameHooks& gameHooks() {
  static GameHooks hooks;
  return hooks;
}

void wireGame() {
  registerPlaceholderScene();
  // The game's scenes, dump sections, level opener and autoplay join here as they are written.
}

}  // namespace Quorvel_tangram::app
