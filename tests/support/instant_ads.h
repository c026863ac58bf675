// The simulated ad network as most tests want it: every report at once, every ad filled and watched.
#pragma once

#include "platform/ad_simulation.h"

namespace test_support {

/// Reports at once, no viewer countdown, every request filled and shown; the simulated viewer watches
/// to the end and closes the ad itself.
inline platform::AdSimulation instantAds() {
  platform::AdSimulation sim;
  sim.latencySeconds = 0;
  sim.adSeconds = 0;
  sim.autoClose = true;
  sim.watchToEndRate = 1;
  sim.showFailureRate = 0;
  sim.fillRate = 1;
  return sim;
}

}  // namespace test_support
