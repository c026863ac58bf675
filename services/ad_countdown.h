// The interstitial cool-down: a counter of seconds that goes down once a second of game time to 0.
#pragma once

#include <cstdint>

#include "engine/routine.h"
#include "services/game_time_grid.h"

namespace engine {
class Component;
}

namespace Quorvel_tangram {

/// Counts a counter that anyone may set (the application manager sets 30 after an interstitial) down by
/// one on each point of the 1 s grid of game time after it was set, until 0. An idle game has no timer
/// firing every second: the routine runs only while the counter is above 0 and wakes once, when it
/// reaches 0; every frame in between brings the counter up to date first (startIfNeeded from the
/// owner's update), so a reader in any frame sees the once-a-second value.
class AdCountdown {
 public:
  /// Seconds of game time between two countdown steps.
  static constexpr double kInterval = 1.0;

  /// Counts *counter, which outlives this object (a class-wide field).
  explicit AdCountdown(std::int32_t* counter) : counter_(counter) {}

  /// Starts counting on the grid from game time origin (the owner's first start).
  void begin(double origin);
  /// Brings the counter up to date and, on an enabled owner, starts (or restarts, after an outside
  /// write) the owner's routine that wakes when the counter reaches 0. Nothing before begin.
  void startIfNeeded(engine::Component& owner);
  /// The owner is being disabled (its routines stop): the counter stands still until it is enabled.
  void pause();
  /// A value written from outside that the countdown has not taken up yet.
  bool pending() const;

 private:
  /// Brings the counter up to date with the grid points passed; a value written from outside restarts
  /// the count.
  void sync();
  engine::Routine run();

  std::int32_t* counter_;
  bool counting_ = false;  ///< begin ran
  bool ticking_ = false;   ///< the routine runs
  engine::RoutineId routine_ = 0;
  GameTimeGrid grid_;
  std::int32_t shown_ = 0;      ///< the counter as last written or seen here (-1: count again)
  std::int32_t countFrom_ = 0;  ///< the counter when the count began
  long countSince_ = 0;         ///< the 1 s grid point at which it began
};

}  // namespace Quorvel_tangram
