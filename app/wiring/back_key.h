// The back key's one way in: what lies over the game takes it first, then the game.
#pragma once

namespace engine {
class Engine;
}

namespace Quorvel_tangram::app {

struct GameHooks;

/// Offers the back key to hooks.backKeyFilter (a full-screen ad takes it, as a phone's would); when nothing
/// took it, queues it into the engine for the next frame.
void pressBackKey(engine::Engine& engine, const GameHooks& hooks);

}  // namespace Quorvel_tangram::app
