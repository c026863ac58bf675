// The ad implementation over the (simulated) ad network SDK: settings, three adapters, initialization.
#pragma once

#include "ads/ad_mgr_imp.h"
#include "engine/handle.h"

namespace platform {
struct InitializationStatus;
}

namespace Pellor {
class AdmobBanner;
class AdMobInterstitial;
class AdMobRewardAd;
}  // namespace Pellor

/// Reads "AdMobSettings", puts one adapter per kind of advertisement on its own child object, and asks
/// the SDK to initialize; the first interstitial and rewarded loads are thus asked for before that.
class AdMgrImpAdmob : public Pellor::AdMgrImp {
 public:
  engine::Ref<Pellor::AdmobBanner> mBanner;
  engine::Ref<Pellor::AdMobInterstitial> mInterstitial;
  engine::Ref<Pellor::AdMobRewardAd> rewardAd;

  void Init(Pellor::AdMgr* adMgr) override;
  /// Destroys the banner view and the interstitial; the rewarded adapter is left alone.
  void Clear() override;
  void ShowBanner() override;
  void HideBanner() override;
  void ShowInterstitial() override;
  void ShowRewardVideo() override;
  void DestroyBanner();
  void DestroyInterstitial();

  /// The SDK's completion of initialization, on any thread: logs the status and queues the raise of the
  /// manager's OnInit for the main thread. It touches no game object where it runs.
  static void OnInit(engine::Ref<Pellor::AdMgr> adMgr, const platform::InitializationStatus& initstatus);
};
