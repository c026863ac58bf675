// The ad manager: the game's one way to the ad network, with seventeen notification lists.
#pragma once

#include "ads/singleton_mb.h"
#include "engine/handle.h"
#include "engine/signal.h"

namespace Pellor {

class AdMgrImp;

/// A persistent component, reached through instance(). Requests are forwarded to the implementation once
/// the ad network has reported its initialization, and dropped before. Every notification list is
/// raised on the main thread, a frame or more after the network's report.
class AdMgr : public SingletonMB<AdMgr> {
 public:
  /// A parameterless callback list: add a handler with addListener, remove it with removeListener.
  using Callback = engine::Signal<>;

  /// The notification lists, raised as their names say (the Banner ones for the banner, and so on).
  Callback OnInit;
  Callback OnAdLoaded_Banner;
  Callback OnAdFailedToLoad_Banner;
  Callback OnAdOpening_Banner;
  Callback OnAdClosed_Banner;
  /// Never raised: the simulated network never leaves the application.
  Callback OnAdLeavingApplication_Banner;
  Callback OnAdLoaded_Interstitial;
  Callback OnAdFailedToLoad_Interstitial;
  Callback OnAdOpening_Interstitial;
  Callback OnAdClosed_Interstitial;
  /// Never raised.
  Callback OnAdLeavingApplication_Interstitial;
  Callback OnAdLoaded_RewardAd;
  Callback OnAdFailedToLoad_RewardAd;
  Callback OnAdOpening_RewardAd;
  Callback OnAdFailedToShow;
  Callback OnUserEarnedReward;
  Callback OnAdClosed_RewardAd;

  /// The newest implementation; empty until Init.
  engine::Ref<AdMgrImp> mImp;
  /// The ad network reported its initialization.
  bool init = false;

  /// Subscribes HandleOnInit to OnInit and a do-nothing handler to each other list, so that raising a
  /// list never meets an empty one.
  void awake() override;
  /// Clears the newest implementation if it lives.
  void onDestroy() override;

  /// Adds a further child "AD" with a new implementation, which makes its adapters (the interstitial and
  /// the rewarded ad start loading) and asks the network to initialize. Every call does so again.
  void Init();
  bool IsInit() const { return init; }
  void ShowBanner();
  void HideBanner();
  void ShowInterstitial();
  void ShowRewardVideo();

  /// Through OnInit, on the main thread: logs "HandleOnInit" and lets requests through from now on.
  void HandleOnInit();
};

}  // namespace Pellor
