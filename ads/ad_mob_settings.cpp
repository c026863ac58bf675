// Reading the ad settings resource and picking the ad units by live/test.
#include "ads/ad_mob_settings.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace {

// Eighty times the shipped settings (0.8 KB): a dozen ids and the simulation's few numbers.
constexpr engine::SizeLimit kAdSettingsLimit{64u << 10, "the ad settings"};

// Returns "" or one message, and writes out only when the key holds a string. An absent key is no
// error and leaves out as it was; a null or a number is refused.
std::string readString(const nlohmann::json& json, const char* key, std::string& out) {
  if (!json.contains(key)) return {};
  if (!json.at(key).is_string()) return std::string("\"") + key + "\" must be a string";
  out = json.at(key).get<std::string>();
  return {};
}

}  // namespace

std::string AdMobSettings::GetBannerID() const { return mReal ? mBannerID_Real_Android : mBannerID_Test_Android; }

std::string AdMobSettings::GetInterstitialID() const {
  return mReal ? mInterstitialID_Real_Android : mInterstitialID_Test_Android;
}

std::string AdMobSettings::GetRewardAdID() const { return mReal ? rewardAdID_Real_Android : rewardAdID_Test_Android; }

std::vector<std::string> AdMobSettings::GetTestDeviceIDs() const {
  return mReal ? std::vector<std::string>{} : mTestDeviceIDs;
}

// Works on a copy that is assigned to out near the end, so a bad flag, list or id leaves out
// untouched even when earlier members were valid. A bad "simulation" is the exception: the rest is
// stored and the message is still returned.
std::string AdMobSettings::FromJson(const nlohmann::json& json, AdMobSettings& out) {
  // contains answers false for a non-object, so without this check an array would pass as settings
  // with no members.
  if (!json.is_object()) return "the ad settings must be a JSON object";
  AdMobSettings next = out;
  if (json.contains("mReal")) {
    if (!json.at("mReal").is_boolean()) return "\"mReal\" must be true or false";
    next.mReal = json.at("mReal").get<bool>();
  }
  if (json.contains("mTestDeviceIDs")) {
    const auto& list = json.at("mTestDeviceIDs");
    if (!list.is_array()) return "\"mTestDeviceIDs\" must be a list of strings";
    // A list in the resource replaces the earlier one, so an empty array empties it.
    next.mTestDeviceIDs.clear();
    for (const auto& item : list) {
      if (!item.is_string()) return "\"mTestDeviceIDs\" must be a list of strings";
      next.mTestDeviceIDs.push_back(item.get<std::string>());
    }
  }
  // The pointers lead into next, not out, so a failure halfway through the table changes nothing
  // for the caller. With several bad ids, the first in table order is reported.
  const std::pair<const char*, std::string*> ids[] = {
      {"mBannerID_Real_Android", &next.mBannerID_Real_Android},
      {"mBannerID_Test_Android", &next.mBannerID_Test_Android},
      {"mBannerID_Real_iOS", &next.mBannerID_Real_iOS},
      {"mBannerID_Test_iOS", &next.mBannerID_Test_iOS},
      {"mInterstitialID_Real_Android", &next.mInterstitialID_Real_Android},
      {"mInterstitialID_Test_Android", &next.mInterstitialID_Test_Android},
      {"mInterstitialID_Real_iOS", &next.mInterstitialID_Real_iOS},
      {"mInterstitialID_Test_iOS", &next.mInterstitialID_Test_iOS},
      {"rewardAdID_Real_Android", &next.rewardAdID_Real_Android},
      {"rewardAdID_Test_Android", &next.rewardAdID_Test_Android},
      {"rewardAdID_Real_iOS", &next.rewardAdID_Real_iOS},
      {"rewardAdID_Test_iOS", &next.rewardAdID_Test_iOS},
  };
  for (const auto& [key, field] : ids) {
    if (std::string error = readString(json, key, *field); !error.empty()) return error;
  }
  std::string simulationError;
  if (json.contains("simulation")) {
    platform::AdSimulation simulation;
    simulationError = platform::readAdSimulation(json.at("simulation"), simulation);
    if (simulationError.empty()) {
      next.simulation = simulation;
    } else {
      // A bad member also drops a simulation that out already held, while an absent one keeps it.
      next.simulation.reset();
    }
  }
  out = next;
  return simulationError;
}

AdMobSettings AdMobSettings::Load(std::string_view path) {
  AdMobSettings settings;
  nlohmann::json json;
  if (!engine::Resources::instance().loadJson(path, json, kAdSettingsLimit)) {
    engine::logError("AdMobSettings: the resource \"" + std::string(path) +
                     "\" could not be read; every ad unit id is empty, so no advertisement will load");
    return settings;
  }
  // A message does not always mean defaults: after a bad "simulation" the ids just read are kept,
  // after a bad id nothing from the resource is.
  if (std::string error = FromJson(json, settings); !error.empty()) {
    engine::logError("AdMobSettings: \"" + std::string(path) + "\": " + error);
  }
  return settings;
}
