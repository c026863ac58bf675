// The interstitial adapter: preload, show or reload-and-show, reload after close.
#include "ads/ad_mob_interstitial.h"

#include <utility>

#include "ads/ad_mgr.h"
#include "ads/raise_on_main.h"
#include "engine/log.h"
#include "platform/ad_full_screen.h"

namespace Pellor {

// Keeps an interstitial loaded ahead of use: RequestInterstitial makes and loads one, Show
// displays it or asks for a replacement, and the close report starts the next load. Game calls and
// SDK reports can meet on `interstitial`, hence the lock around it. The report lambdas hold a raw
// `this`, so each goes through the shared gate, which this destructor closes.
AdMobInterstitial::~AdMobInterstitial() { mGate->close(); }

void AdMobInterstitial::onDestroy() { DestroyInterstitial(); }

void AdMobInterstitial::Init(AdMgr* manager, std::string unitId, std::vector<std::string> devices) {
  adMgr = manager;
  id = std::move(unitId);
  testDeviceIDs = std::move(devices);
  RequestInterstitial(false);
}

std::shared_ptr<platform::InterstitialAd> AdMobInterstitial::current() const {
  std::lock_guard lock(mAdLock);
  // The returned copy keeps the ad alive after the lock is released, so a caller can go on using
  // it even if another thread replaces the member.
  return interstitial;
}

void AdMobInterstitial::Show() {
  engine::log("Show Interstitial");
  auto ad = current();
  const bool loaded = ad && ad->isLoaded();
  engine::log(std::string("Interstitial IsLoaded: ") + (loaded ? "True" : "False"));
  if (loaded) {
    ad->show();
  } else {
    // A further Show before this load completes replaces the ad again, so the wait starts over.
    RequestInterstitial(true);
  }
}

void AdMobInterstitial::DestroyInterstitial() {
  std::lock_guard lock(mAdLock);
  // Makes a repeated call harmless, as when Clear and then onDestroy both come here.
  if (!interstitial) return;
  interstitial->destroy();
  interstitial.reset();
}

void AdMobInterstitial::RequestInterstitial(bool show) {
  std::lock_guard lock(mAdLock);
  if (interstitial) {
    interstitial->destroy();
    interstitial.reset();
  }
  // Set before loadAd, since the load report may arrive on another thread and reads this flag to
  // decide whether to show.
  showAfterLoad = show;
  interstitial = platform::InterstitialAd::create(id);
  auto gate = mGate;
  interstitial->onAdLoaded.add([gate, this](platform::FullScreenAd& s, const platform::AdEventArgs& a) {
    gate->run([&] { HandleAdLoaded(s, a); });
  });
  interstitial->onAdFailedToLoad.add([gate, this](platform::FullScreenAd& s, const platform::AdErrorEventArgs& a) {
    gate->run([&] { HandleAdFailedToLoad(s, a); });
  });
  interstitial->onAdOpening.add([gate, this](platform::FullScreenAd& s, const platform::AdEventArgs& a) {
    gate->run([&] { HandleAdOpened(s, a); });
  });
  interstitial->onAdClosed.add([gate, this](platform::FullScreenAd& s, const platform::AdEventArgs& a) {
    gate->run([&] { HandleAdClosed(s, a); });
  });
  interstitial->loadAd(platform::AdRequest::defaultRequest());
}

void AdMobInterstitial::HandleAdLoaded(platform::FullScreenAd&, const platform::AdEventArgs&) {
  engine::log("HandleAdLoaded event received");
  RaiseOnMainThread(adMgr, &AdMgr::OnAdLoaded_Interstitial);
  // The flag is not cleared here; the next request overwrites it. After a close it becomes false,
  // so the following preload stays hidden.
  if (showAfterLoad) {
    if (auto ad = current()) ad->show();
  }
}

void AdMobInterstitial::HandleAdFailedToLoad(platform::FullScreenAd&, const platform::AdErrorEventArgs&) {
  // No new load starts here; the next Show that finds the ad not loaded replaces it.
  RaiseOnMainThread(adMgr, &AdMgr::OnAdFailedToLoad_Interstitial);
}

void AdMobInterstitial::HandleAdOpened(platform::FullScreenAd&, const platform::AdEventArgs&) {
  engine::log("HandleAdOpened event received");
  RaiseOnMainThread(adMgr, &AdMgr::OnAdOpening_Interstitial);
}

void AdMobInterstitial::HandleAdClosed(platform::FullScreenAd&, const platform::AdEventArgs&) {
  engine::log("HandleAdClosed event received");
  RaiseOnMainThread(adMgr, &AdMgr::OnAdClosed_Interstitial);
  RequestInterstitial(false);
}

}  // namespace Pellor
