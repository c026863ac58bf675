// The back key through the game's filter, then into the engine.
#include "app/wiring/back_key.h"

#include "app/wiring/game_hooks.h"
#include "engine/engine.h"
#include "engine/input.h"

namespace Quorvel_tangram::app {

void pressBackKey(engine::Engine& engine, const GameHooks& hooks) {
  if (hooks.backKeyFilter && hooks.backKeyFilter()) return;
  engine.queueKey(engine::Key::Back);
}

}  // namespace Quorvel_tangram::app
