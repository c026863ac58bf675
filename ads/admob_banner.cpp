// The banner adapter: request, show, hide, destroy, and the reports turned into main-thread raises.
#include "ads/admob_banner.h"

#include <utility>

#include "ads/ad_mgr.h"
#include "ads/raise_on_main.h"
#include "engine/log.h"
#include "platform/ad_banner_view.h"

namespace Pellor {

// Runs a banner from request to teardown. Show makes and loads a view, or shows the existing one
// again once mLoaded is true. Load reports arrive on an SDK thread through the shared gate, closed
// by this destructor, and queue both the manager's notification and the mLoaded change for the
// main thread. The handlers do not touch mBanner, which is why it has no lock.
AdmobBanner::~AdmobBanner() { mGate->close(); }

void AdmobBanner::onDestroy() { DestroyBanner(); }

void AdmobBanner::Init(AdMgr* adMgr, std::string id, std::vector<std::string> testDeviceIDs) {
  mAdMgr = adMgr;
  mID = std::move(id);
  mTestDeviceIDs = std::move(testDeviceIDs);
  // Queued work can run after this adapter is gone, so the load handlers capture this handle and
  // test it instead of using `this`.
  mSelf = this;
}

void AdmobBanner::Show() {
  engine::log("ShowBanner");
  // Both tests are needed: DestroyBanner drops the view but leaves mLoaded as it was.
  if (mLoaded && mBanner) {
    mBanner->show();
  } else {
    RequestBanner();
  }
}

void AdmobBanner::Hide() {
  engine::log("HideBanner");
  // The view and mLoaded are kept, so a later Show needs no new load.
  if (mBanner) mBanner->hide();
}

void AdmobBanner::DestroyBanner() {
  if (!mBanner) return;
  mBanner->destroy();
  mBanner.reset();
}

void AdmobBanner::RequestBanner() {
  DestroyBanner();
  mBanner = platform::BannerView::create(mID, platform::AdSize::SmartBanner, platform::AdPosition::Bottom);
  auto gate = mGate;
  mBanner->onAdLoaded.add([gate, this](platform::BannerView& s, const platform::AdEventArgs& a) {
    gate->run([&] { HandleAdLoaded(s, a); });
  });
  mBanner->onAdFailedToLoad.add([gate, this](platform::BannerView& s, const platform::AdErrorEventArgs& a) {
    gate->run([&] { HandleAdFailedToLoad(s, a); });
  });
  mBanner->onAdOpening.add([gate, this](platform::BannerView& s, const platform::AdEventArgs& a) {
    gate->run([&] { HandleAdOpened(s, a); });
  });
  mBanner->onAdClosed.add([gate, this](platform::BannerView& s, const platform::AdEventArgs& a) {
    gate->run([&] { HandleAdClosed(s, a); });
  });
  // Forgets the previous view's result, or Show would take the new view for a loaded one.
  mLoaded = false;
  mBanner->loadAd(platform::AdRequest::defaultRequest());
}

void AdmobBanner::HandleAdLoaded(platform::BannerView&, const platform::AdEventArgs&) {
  engine::log("HandleAdLoaded event received");
  RaiseOnMainThread(mAdMgr, &AdMgr::OnAdLoaded_Banner, [self = mSelf] {
    if (self) self->mLoaded = true;
  });
}

void AdmobBanner::HandleAdFailedToLoad(platform::BannerView&, const platform::AdErrorEventArgs&) {
  // The failed view stays until the next Show, which finds mLoaded false and requests another.
  RaiseOnMainThread(mAdMgr, &AdMgr::OnAdFailedToLoad_Banner, [self = mSelf] {
    if (self) self->mLoaded = false;
  });
}

void AdmobBanner::HandleAdOpened(platform::BannerView&, const platform::AdEventArgs&) {
  engine::log("HandleAdOpened event received");
  RaiseOnMainThread(mAdMgr, &AdMgr::OnAdOpening_Banner);
}

void AdmobBanner::HandleAdClosed(platform::BannerView&, const platform::AdEventArgs&) {
  engine::log("HandleAdClosed event received");
  RaiseOnMainThread(mAdMgr, &AdMgr::OnAdClosed_Banner);
}

}  // namespace Pellor
