// Behaviour settings of the simulated ad network: fill rate, latency, show failures, the simulated viewer.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace platform {

/// How the simulated network behaves. Read from the "simulation" object of the ad settings resource;
/// tests build one directly.
struct AdSimulation {
  /// Chance (0..1) that a load of a non-test ad unit fills; the network's test units always fill.
  double fillRate = 1.0;
  /// Delay of every report after the call that causes it.
  double latencySeconds = 0.3;
  /// Chance (0..1) that showing a loaded full-screen ad fails with a report instead of opening it.
  double showFailureRate = 0.0;
  /// Chance (0..1) that the simulated viewer watches a rewarded ad to its end (and earns the reward)
  /// instead of skipping it.
  double watchToEndRate = 1.0;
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

/// Reads the members present in `json` over the values already in `out` (absent members keep theirs):
/// "fillRate", "latencySeconds", "showFailureRate", "watchToEndRate", "adSeconds", "autoClose",
/// "threads", "seed", and the shorthands "failToShow" and "watchToEnd" (true or false for a rate of
/// 1 or 0).
/// Returns an empty string on success, otherwise one clear message naming the bad member; `out` is then
/// left unchanged.
std::string readAdSimulation(const nlohmann::json& json, AdSimulation& out);

}  // namespace platform
