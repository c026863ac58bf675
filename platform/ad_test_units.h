// The ad network's published test ad units: loads for them always fill.
#pragma once

#include <string_view>

namespace platform::ad_test_units {

inline constexpr std::string_view kBanner = "ca-app-pub-3940256099942544/6300978111";
inline constexpr std::string_view kInterstitial = "ca-app-pub-3940256099942544/1033173712";
inline constexpr std::string_view kRewarded = "ca-app-pub-3940256099942544/5224354917";

/// True for one of the three test units above.
inline bool isTestUnit(std::string_view id) { return id == kBanner || id == kInterstitial || id == kRewarded; }

}  // namespace platform::ad_test_units
