// Wakes the window loop from its idle wait when another thread has news (the ad network's reports).
#pragma once

namespace Quorvel_tangram::app {

/// Wakes the window loop from its idle wait; safe from any thread (a no-op when there is no window).
void wakeWindowLoop();

/// Told by the window loop while it runs: only then may other threads push events into SDL's queue.
void setWindowLoopRunning(bool running);

}  // namespace Quorvel_tangram::app
