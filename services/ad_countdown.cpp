// The interstitial cool-down's count on the 1 s grid of game time, woken only when it reaches 0.
#include "services/ad_countdown.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/time.h"

namespace Quorvel_tangram {

void AdCountdown::begin(double origin) {
  counting_ = true;
  grid_.origin = origin;
}

void AdCountdown::sync() {
  std::int32_t& counter = *counter_;
  if (counter != shown_) {
    // Set from outside (or counting again after a pause): count down from here.
    countFrom_ = counter;
    countSince_ = grid_.pointsPassed(kInterval);
  }
  if (countFrom_ >= 1) counter = std::max<long>(0, countFrom_ - (grid_.pointsPassed(kInterval) - countSince_));
  shown_ = counter;
}

engine::Routine AdCountdown::run() {
  ticking_ = true;
  while (*counter_ >= 1) {
    // Only the point where the count reaches 0 wakes the engine; frames before it bring the value up to
    // date in startIfNeeded, so whoever reads it in a frame reads what a once-a-second countdown shows.
    const double zeroAt = static_cast<double>(countSince_ + countFrom_) * kInterval;
    co_await engine::seconds(std::max(0.0, zeroAt - (engine::Time::time() - grid_.origin)));
    sync();
  }
  ticking_ = false;
}

void AdCountdown::startIfNeeded(engine::Component& owner) {
  if (!counting_ || !owner.isActiveAndEnabled()) return;
  const bool reset = *counter_ != shown_;
  sync();
  if (reset && ticking_) {
    owner.stopRoutine(routine_);  // its wake-up belongs to the old count
    ticking_ = false;
  }
  if (!ticking_ && *counter_ >= 1) routine_ = owner.startRoutine(run());
}

void AdCountdown::pause() {
  if (counting_) {
    sync();
    shown_ = -1;  // counted again from where it stands when enabled
  }
  ticking_ = false;
}

bool AdCountdown::pending() const { return counting_ && *counter_ != shown_; }

}  // namespace Quorvel_tangram
