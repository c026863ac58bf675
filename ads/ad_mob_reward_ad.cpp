// The rewarded ad adapter: preload, the three ways to show, reload after close, one show per request.
#include "ads/ad_mob_reward_ad.h"

#include <utility>

#include "ads/ad_mgr.h"
#include "ads/raise_on_main.h"
#include "engine/log.h"
#include "platform/ad_full_screen.h"

namespace Pellor {

// Keeps a rewarded ad preloaded and lets a Show be answered by one of three paths: at once, from
// the load report, or from a routine that polls each frame. Show records the request in
// mShowWanted, then picks the path from isLoaded, `requesting` and showAfterLoad. Whichever path
// gets there first takes the request in ShowOnce. SDK reports enter through the shared gate, which
// this destructor closes, and the close report loads the next ad.
AdMobRewardAd::~AdMobRewardAd() { mGate->close(); }

void AdMobRewardAd::Init(AdMgr* adMgr, std::string id, std::vector<std::string> testDeviceIDs) {
  mAdMgr = adMgr;
  mID = std::move(id);
  mTestDeviceIDs = std::move(testDeviceIDs);
  RequestRewardAd(false);
}

std::shared_ptr<platform::RewardedAd> AdMobRewardAd::current() const {
  std::lock_guard lock(mAdLock);
  return rewardAd;
}

bool AdMobRewardAd::ShowOnce(platform::FullScreenAd& ad) {
  // The exchange reads and clears the flag in one step. If the load report and the routine arrive
  // together, one reads true and shows, the other reads false and returns. Two Shows made before
  // either is served also count as one request.
  if (!mShowWanted.exchange(false)) return false;
  ad.show();
  return true;
}

void AdMobRewardAd::Show() {
  engine::log("Show RewardAd");
  auto ad = current();
  const bool loaded = ad && ad->isLoaded();
  engine::log(std::string("RewardAd IsLoaded: ") + (loaded ? "True" : "False"));
  // Set before a path is chosen, because ShowOnce and the routine both give up when the flag is
  // false.
  mShowWanted = true;
  if (loaded) {
    ShowOnce(*ad);
  } else if (requesting) {
    if (showAfterLoad) return;  // the load under way shows itself
    // Stopping the earlier routine first means repeated Shows during one preload leave a single
    // routine waiting.
    StopCheckingLoadingRewardAdForShowing();
    loadingRewardAdForShowingChecker = startRoutine(CheckLoadingRewardAdForShowing());
  } else {
    RequestRewardAd(true);
  }
}

engine::Routine AdMobRewardAd::CheckLoadingRewardAdForShowing() {
  for (;;) {
    if (!mShowWanted) co_return;  // served meanwhile: nothing left to show
    // Fetched anew each frame, since RequestRewardAd may replace the ad during the wait. A failed
    // load does not end the loop; it polls on until an ad has loaded or the request is taken.
    auto ad = current();
    if (ad && ad->isLoaded()) {
      ShowOnce(*ad);
      co_return;
    }
    co_await engine::nextFrame();
  }
}

void AdMobRewardAd::StopCheckingLoadingRewardAdForShowing() {
  // The routine does not reset this id when it ends by itself, so the id may belong to one that
  // has finished.
  if (loadingRewardAdForShowingChecker) stopRoutine(*loadingRewardAdForShowingChecker);
  loadingRewardAdForShowingChecker.reset();
}

void AdMobRewardAd::RequestRewardAd(bool show) {
  std::lock_guard lock(mAdLock);
  showAfterLoad = show;
  // Must come before loadAd: a quick report could otherwise clear the flag first, leaving it true
  // with no load running, and later Shows would wait for nothing.
  requesting = true;
  rewardAd = platform::RewardedAd::create(mID);
  auto gate = mGate;
  rewardAd->onAdLoaded.add([gate, this](platform::FullScreenAd& s, const platform::AdEventArgs& a) {
    gate->run([&] { HandleRewardedAdLoaded(s, a); });
  });
  rewardAd->onAdFailedToLoad.add([gate, this](platform::FullScreenAd& s, const platform::AdErrorEventArgs& a) {
    gate->run([&] { HandleRewardedAdFailedToLoad(s, a); });
  });
  rewardAd->onAdOpening.add([gate, this](platform::FullScreenAd& s, const platform::AdEventArgs& a) {
    gate->run([&] { HandleRewardedAdOpening(s, a); });
  });
  rewardAd->onAdFailedToShow.add([gate, this](platform::FullScreenAd& s, const platform::AdErrorEventArgs& a) {
    gate->run([&] { HandleRewardedAdFailedToShow(s, a); });
  });
  rewardAd->onUserEarnedReward.add([gate, this](platform::FullScreenAd& s, const platform::Reward& r) {
    gate->run([&] { HandleUserEarnedReward(s, r); });
  });
  rewardAd->onAdClosed.add([gate, this](platform::FullScreenAd& s, const platform::AdEventArgs& a) {
    gate->run([&] { HandleRewardedAdClosed(s, a); });
  });
  rewardAd->loadAd(platform::AdRequest::defaultRequest());
}

void AdMobRewardAd::HandleRewardedAdLoaded(platform::FullScreenAd& sender, const platform::AdEventArgs&) {
  engine::log("HandleAdLoaded event received");
  RaiseOnMainThread(mAdMgr, &AdMgr::OnAdLoaded_RewardAd);
  // For a plain preload the flag is false, and the ad stays loaded for a later Show or the waiting
  // routine.
  if (showAfterLoad) ShowOnce(sender);
  requesting = false;
}

void AdMobRewardAd::HandleRewardedAdFailedToLoad(platform::FullScreenAd&, const platform::AdErrorEventArgs& args) {
  engine::log("HandleFailedToReceiveAd event received with message: " + args.error.getMessage());
  RaiseOnMainThread(mAdMgr, &AdMgr::OnAdFailedToLoad_RewardAd);
  // Lets the next Show reach its last branch and start a new load; nothing retries here.
  requesting = false;
}

void AdMobRewardAd::HandleRewardedAdOpening(platform::FullScreenAd&, const platform::AdEventArgs&) {
  engine::log("HandleAdOpened event received");
  RaiseOnMainThread(mAdMgr, &AdMgr::OnAdOpening_RewardAd);
}

void AdMobRewardAd::HandleRewardedAdFailedToShow(platform::FullScreenAd&, const platform::AdErrorEventArgs& args) {
  engine::log("HandleRewardedAdFailedToShow event received with message: " + args.error.getMessage());
  // ShowOnce took the request before calling show, so a failed showing is not repeated without
  // another Show.
  RaiseOnMainThread(mAdMgr, &AdMgr::OnAdFailedToShow);
}

void AdMobRewardAd::HandleUserEarnedReward(platform::FullScreenAd&, const platform::Reward&) {
  engine::log("HandleOnUserEarnedReward event received for");
  // The list carries no parameters, so listeners learn that a reward was earned but not which one.
  RaiseOnMainThread(mAdMgr, &AdMgr::OnUserEarnedReward);
}

void AdMobRewardAd::HandleRewardedAdClosed(platform::FullScreenAd&, const platform::AdEventArgs&) {
  engine::log("HandleAdClosed event received");
  RaiseOnMainThread(mAdMgr, &AdMgr::OnAdClosed_RewardAd);
  RequestRewardAd(false);
}

}  // namespace Pellor
