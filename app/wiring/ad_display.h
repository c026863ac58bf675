// Shows the simulated ad network's display over the game and lets it take presses first.
#pragma once

#include "app/wiring/game_hooks.h"

namespace Quorvel_tangram::app {

/// Fills hooks.overlay, hooks.pressFilter and hooks.backKeyFilter from the current ad network (a no-op in a build
/// without the platform library).
void wireAdDisplay(GameHooks& hooks);

}  // namespace Quorvel_tangram::app
