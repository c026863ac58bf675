// Internal: delivers the queued input of a frame (called by Engine::step).
#pragma once

namespace engine {

/// Runs the queued pointer and key events: widgets first, then the world pick; drags while held.
void deliverInput();

}  // namespace engine
