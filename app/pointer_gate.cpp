// The pointer gate: whole gestures go either to the overlay or to the game.
#include "app/pointer_gate.h"

namespace Quorvel_tangram::app {

bool PointerGate::pass(const engine::PointerEvent& event, int width, int height, const Filter& filter) {
  using T = engine::PointerEvent::Type;
  if (event.type == T::Press) swallowing_ = filter && filter(event.x, event.y, width, height);
  const bool through = !swallowing_;
  if (event.type == T::Release) swallowing_ = false;
  return through;
}

}  // namespace Quorvel_tangram::app
