// The game screen's wiring into the executable.
#include "app/wiring/game_setup.h"

#include "app/driver/game_autoplay.h"
#include "app/driver/game_dump.h"
#include "app/wiring/game_hooks.h"
#include "scenes/game_scene.h"

namespace Quorvel_tangram::app {

void wireGameScreen(GameHooks& hooks) {
  scenes::registerGameScenes();
  registerGameDump();
  hooks.openLevel = openGameLevel;
  hooks.autoplay = autoplay;
  hooks.solveLevel = [] {
    AutoplayResult r = solveCurrentLevel();
    return r.solved ? std::string() : r.reason;
  };
  // Read at each frame: stepTime is filled later, when the run turns out to be scripted.
  setAutoplayBeforeStep([&hooks](float dt) {
    if (hooks.stepTime) hooks.stepTime(dt);
  });
}

}  // namespace Quorvel_tangram::app
