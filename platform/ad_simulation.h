// Behaviour settings of the simulated ad network: fill rate, latency, show failures, the simulated viewer.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace platform {

/// How the simulated network behaves. Read from the "simulation" object of the ad settings resource;
/// tests build one directly.
struct AdSimulation {
  /// Chance (0..1) that a load of a non-test ad unit fills; the network's test units always fill.
  double fillRate = 1.0;
  /// Delay of every report after the call that causes it.
  double latencySeconds = 0.3;
  /// Every show fails with a report instead of opening the ad.
  bool failToShow = false;
  /// The simulated viewer watches a rewarded ad to its end (and earns the reward) instead of skipping it.
  bool watchToEnd = true;
  /// Length of the countdown of a full-screen ad.
  double adSeconds = 5.0;
  /// The simulated viewer closes a full-screen ad by itself (at the end of the countdown, or halfway
  /// through when it skips); false leaves the ad up until its close control is pressed.
  bool autoClose = true;
  /// Number of report threads.
  int threads = 2;
  /// Seed of the fill-rate draws.
  std::uint32_t seed = 1;
};

/// Reads the members present in `json` over the values already in `out` (absent members keep theirs).
/// Returns an empty string on success, otherwise one clear message naming the bad member; `out` is then
/// left unchanged.
std::string readAdSimulation(const nlohmann::json& json, AdSimulation& out);

}  // namespace platform
