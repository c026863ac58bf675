// A stand-in scene shown until the game's own scenes exist: a board, a label, a button, a draggable triangle.
#pragma once

namespace Quorvel_tangram::app {

/// Registers the builder of the scene kPlaceholderScene ("Placeholder").
void registerPlaceholderScene();

}  // namespace Quorvel_tangram::app
