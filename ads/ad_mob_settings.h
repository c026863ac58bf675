// The ad settings resource "AdMobSettings": live or test ad units, test devices, simulation behaviour.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ad_simulation.h"

/// Ad-unit ids per kind, platform and live/test, and the test device list. On the phone platform the game
/// runs on, the getters read the Android fields; the iOS ones are carried and not read.
class AdMobSettings {
 public:
  bool mReal = false;
  std::vector<std::string> mTestDeviceIDs;
  std::string mBannerID_Real_Android;
  std::string mBannerID_Test_Android;
  std::string mBannerID_Real_iOS;
  std::string mBannerID_Test_iOS;
  std::string mInterstitialID_Real_Android;
  std::string mInterstitialID_Test_Android;
  std::string mInterstitialID_Real_iOS;
  std::string mInterstitialID_Test_iOS;
  std::string rewardAdID_Real_Android;
  std::string rewardAdID_Test_Android;
  std::string rewardAdID_Real_iOS;
  std::string rewardAdID_Test_iOS;
  /// The simulated ad network's behaviour from the "simulation" member, when the resource has a valid one.
  std::optional<platform::AdSimulation> simulation;

  /// The live banner id when mReal, else the test one.
  std::string GetBannerID() const;
  std::string GetInterstitialID() const;
  std::string GetRewardAdID() const;
  /// A new empty list when mReal, else mTestDeviceIDs.
  std::vector<std::string> GetTestDeviceIDs() const;

  /// Reads the members present in json over `out`. Returns "" or one message naming the bad member (a bad
  /// "simulation" member only drops the simulation settings, reported in the message too).
  static std::string FromJson(const nlohmann::json& json, AdMobSettings& out);
  /// Loads the resource by path. A missing or malformed resource gives the defaults (all ids empty, so
  /// every load fails with a report) and one log line.
  static AdMobSettings Load(std::string_view path = "AdMobSettings");
};
