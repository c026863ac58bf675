// Class defaults of the advertising code: the ad network's published test units.
#pragma once

#include <string>

/// Defaults kept with the advertising code; nothing reads them (the settings resource carries the ids).
class Constants {
 public:
  static constexpr bool REAL_AD = false;
  static inline const std::string AD_ID_BANNER = "ca-app-pub-3940256099942544/6300978111";
  static inline const std::string AD_ID_INTERSTITIAL = "ca-app-pub-3940256099942544/1033173712";
  static inline const std::string AD_ID_REWARD_VIDEO = "ca-app-pub-3940256099942544/5224354917";
};
