// The ad implementation over the ad network SDK: settings, adapters on child objects, initialization.
#include "ads/ad_mgr_imp_admob.h"

#include "ads/ad_mgr.h"
#include "ads/ad_mob_interstitial.h"
#include "ads/ad_mob_reward_ad.h"
#include "ads/ad_mob_settings.h"
#include "ads/admob_banner.h"
#include "ads/main_thread_queue.h"
#include "engine/log.h"
#include "engine/object.h"
#include "platform/ad_network.h"

// Builds the three adapters from one settings object, starts the network, and hands each later
// request to the matching adapter. Until Init has run the adapter handles are empty and requests
// do nothing. The network's completion comes back through the static OnInit, which works from a
// manager handle instead of this component and reaches the manager's list by way of the
// main-thread queue.
void AdMgrImpAdmob::Init(Pellor::AdMgr* adMgr) {
  Pellor::AdMgrImp::Init(adMgr);
  const AdMobSettings settings = AdMobSettings::Load("AdMobSettings");
  auto network = platform::AdNetwork::current();
  // Applied before the adapters are made, because the interstitial and rewarded Init calls below
  // start loading at once.
  if (settings.simulation) network->useSettings(*settings.simulation);

  engine::Object* banner = engine::Object::create("Banner", &object());
  mBanner = banner->addComponent<Pellor::AdmobBanner>();
  mBanner->Init(adMgr, settings.GetBannerID(), settings.GetTestDeviceIDs());

  engine::Object* interstitial = engine::Object::create("Interstitial", &object());
  mInterstitial = interstitial->addComponent<Pellor::AdMobInterstitial>();
  mInterstitial->Init(adMgr, settings.GetInterstitialID(), settings.GetTestDeviceIDs());

  engine::Object* reward = engine::Object::create("RewardAd", &object());
  rewardAd = reward->addComponent<Pellor::AdMobRewardAd>();
  rewardAd->Init(adMgr, settings.GetRewardAdID(), settings.GetTestDeviceIDs());

  // The callback captures the manager handle by value and not `this`, so it does not depend on
  // this component still existing when the SDK reports.
  network->initialize([manager = mAdMgr](const platform::InitializationStatus& status) { OnInit(manager, status); });
}

void AdMgrImpAdmob::Clear() {
  if (mBanner) mBanner->DestroyBanner();
  if (mInterstitial) mInterstitial->DestroyInterstitial();
}

void AdMgrImpAdmob::ShowBanner() {
  if (mBanner) mBanner->Show();
}

void AdMgrImpAdmob::HideBanner() {
  if (mBanner) mBanner->Hide();
}

void AdMgrImpAdmob::ShowInterstitial() {
  if (mInterstitial) mInterstitial->Show();
}

void AdMgrImpAdmob::ShowRewardVideo() {
  if (rewardAd) rewardAd->Show();
}

void AdMgrImpAdmob::DestroyBanner() {
  if (mBanner) mBanner->DestroyBanner();
}

void AdMgrImpAdmob::DestroyInterstitial() {
  if (mInterstitial) mInterstitial->DestroyInterstitial();
}

void AdMgrImpAdmob::OnInit(engine::Ref<Pellor::AdMgr> adMgr, const platform::InitializationStatus& initstatus) {
  // The status is logged but not examined: OnInit is raised whatever it says.
  engine::log("OnInit::AdMgrImpAdmob - initstatus: " + initstatus.toString());
  // The handle is only looked at on the main thread, where the manager may since have gone.
  Pellor::MainThreadQueue::Enqueue([adMgr] {
    if (adMgr) adMgr->OnInit.invoke();
  });
}
