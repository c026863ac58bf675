// The ad manager: notification lists with do-nothing entries, Init, and requests gated by the network's
// initialization.
#include "ads/ad_mgr.h"

#include "ads/ad_mgr_imp.h"
#include "ads/ad_mgr_imp_admob.h"
#include "engine/log.h"
#include "engine/object.h"

namespace Pellor {

// Passes the game's ad requests on to the implementation made by Init, but only while `init` is
// set and the handle is live. The network's report is raised through OnInit, where awake has
// subscribed HandleOnInit, and that is what opens the gate. A request made earlier is not queued,
// so the caller has to ask again.
void AdMgr::awake() {
  OnInit.addListener([this] { HandleOnInit(); });
  for (Callback* list : {&OnAdLoaded_Banner, &OnAdFailedToLoad_Banner, &OnAdOpening_Banner, &OnAdClosed_Banner,
                         &OnAdLeavingApplication_Banner, &OnAdLoaded_Interstitial, &OnAdFailedToLoad_Interstitial,
                         &OnAdOpening_Interstitial, &OnAdClosed_Interstitial, &OnAdLeavingApplication_Interstitial,
                         &OnAdLoaded_RewardAd, &OnAdFailedToLoad_RewardAd, &OnAdOpening_RewardAd, &OnAdFailedToShow,
                         &OnUserEarnedReward, &OnAdClosed_RewardAd}) {
    list->addListener([] {});
  }
}

void AdMgr::onDestroy() {
  // Children are destroyed before their parents, so the handle may already be empty here.
  if (mImp) mImp->Clear();
}

void AdMgr::Init() {
  engine::Object* ad = engine::Object::create("AD", &object());
  auto* imp = ad->addComponent<AdMgrImpAdmob>();
  mImp = imp;
  // `init` does not change in this call, so a ShowBanner straight after it does nothing.
  imp->Init(this);
}

void AdMgr::ShowBanner() {
  if (init && mImp) mImp->ShowBanner();
}

void AdMgr::HideBanner() {
  if (init && mImp) mImp->HideBanner();
}

void AdMgr::ShowInterstitial() {
  if (init && mImp) mImp->ShowInterstitial();
}

void AdMgr::ShowRewardVideo() {
  if (init && mImp) mImp->ShowRewardVideo();
}

void AdMgr::HandleOnInit() {
  engine::log("HandleOnInit");
  init = true;
}

}  // namespace Pellor
