// Reading the simulated ad network's behaviour settings from JSON.
#include "platform/ad_simulation.h"

#include <nlohmann/json.hpp>

namespace platform {
namespace {

// Parses the simulation settings as one transaction: each reader checks a key and writes into a
// working copy, which replaces the caller's settings only when no reader reported an error. An
// empty string means either that the key is absent or that its value was accepted, so absent keys
// keep their earlier value. Number ranges include both ends.
std::string readNumber(const nlohmann::json& json, const char* key, double low, double high, double& out,
                       bool whole = false) {
  if (!json.contains(key)) return {};
  const auto& value = json.at(key);
  if (!value.is_number()) return std::string("\"") + key + "\" must be a number";
  if (whole && !value.is_number_integer()) return std::string("\"") + key + "\" must be a whole number";
  const double number = value.get<double>();
  // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
  // refused too.
  if (!(number >= low && number <= high)) {
    return std::string("\"") + key + "\" must lie in [" + std::to_string(low) + ", " + std::to_string(high) + "]";
  }
  out = number;
  return {};
}

std::string readBool(const nlohmann::json& json, const char* key, bool& out) {
  if (!json.contains(key)) return {};
  const auto& value = json.at(key);
  if (!value.is_boolean()) return std::string("\"") + key + "\" must be true or false";
  out = value.get<bool>();
  return {};
}

// A boolean shorthand for a rate: true is 1, false is 0.
std::string readRate(const nlohmann::json& json, const char* key, double& rate) {
  bool flag = false;
  if (!json.contains(key)) return {};
  if (std::string error = readBool(json, key, flag); !error.empty()) return error;
  rate = flag ? 1.0 : 0.0;
  return {};
}

}  // namespace

std::string readAdSimulation(const nlohmann::json& json, AdSimulation& out) {
  if (!json.is_object()) return "the ad simulation settings must be a JSON object";
  AdSimulation next = out;
  // readNumber writes doubles, so the two integer members pass through locals. A double holds each
  // 32-bit integer exactly, so the casts back lose nothing.
  double threads = next.threads;
  double seed = next.seed;
  // The readers all run, in list order, before the loop starts, and the first error in that order
  // is returned. Order also decides between a rate and its shorthand: "showFailureRate" 0.3 with
  // "failToShow" true ends as 1.0.
  for (const std::string& error : {
           readNumber(json, "fillRate", 0.0, 1.0, next.fillRate),
           readNumber(json, "latencySeconds", 0.0, 60.0, next.latencySeconds),
           readNumber(json, "showFailureRate", 0.0, 1.0, next.showFailureRate),
           readNumber(json, "watchToEndRate", 0.0, 1.0, next.watchToEndRate),
           readRate(json, "failToShow", next.showFailureRate),
           readRate(json, "watchToEnd", next.watchToEndRate),
           readNumber(json, "adSeconds", 0.0, 600.0, next.adSeconds),
           readBool(json, "autoClose", next.autoClose),
           readNumber(json, "threads", 1, 16, threads, true),
           readNumber(json, "seed", 0, 4294967295.0, seed, true),
       }) {
    if (!error.empty()) return "ad simulation settings: " + error;
  }
  next.threads = static_cast<int>(threads);
  next.seed = static_cast<std::uint32_t>(seed);
  out = next;
  return {};
}

}  // namespace platform
