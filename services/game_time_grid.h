// A grid of game time from one start: where periodic checks fall, so none needs a timer firing each period.
#pragma once

#include <cmath>

#include "engine/time.h"

namespace Quorvel_tangram {

/// The points origin + k * interval of game time. A routine that sleeps to the next point lands on the
/// same instants as an endless loop of waits would, however long the game idled in between.
struct GameTimeGrid {
  /// Game time of the grid's first point.
  double origin = 0.0;

  /// Grid points of this interval passed since origin.
  long pointsPassed(double interval) const {
    // A small tolerance keeps a resume that lands a hair past a grid point on that point.
    return static_cast<long>(std::floor((engine::Time::time() - origin) / interval + 1e-6));
  }
  /// Seconds of game time to the next point of a grid of this interval.
  double secondsToNext(double interval) const {
    const double elapsed = engine::Time::time() - origin;
    const double steps = std::floor(elapsed / interval + 1e-6);
    return (steps + 1.0) * interval - elapsed;
  }
};

}  // namespace Quorvel_tangram
