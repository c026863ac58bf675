// Plugs the game screen into the executable: its scenes, dump section, --level and --autoplay.
#pragma once

namespace Quorvel_tangram::app {

struct GameHooks;

/// Registers "Game" and "TestGame", the "game" dump section, and sets openLevel and autoplay (and the
/// first scene, when no other part of the game has chosen one).
void wireGameScreen(GameHooks& hooks);

}  // namespace Quorvel_tangram::app
