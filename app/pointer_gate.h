// Lets something drawn over the game (an ad display) take presses and the back key before the engine sees them.
#pragma once

#include <functional>

#include "engine/input.h"

namespace Quorvel_tangram::app {

/// Returns true when it takes a back key press: something over the game (a full-screen ad) handled
/// it, so the game must not see it.
using BackKeyFilter = std::function<bool()>;

/// Passes pointer events on unless the filter takes the press; a taken press swallows its moves and
/// its release too, so the game never sees half a gesture.
class PointerGate {
 public:
  /// Returns true when it takes a press at (x, y) in a window of width x height pixels.
  using Filter = std::function<bool(float x, float y, int width, int height)>;

  /// Whether event should reach the engine.
  bool pass(const engine::PointerEvent& event, int width, int height, const Filter& filter);

 private:
  bool swallowing_ = false;
};

}  // namespace Quorvel_tangram::app
