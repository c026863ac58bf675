// The rewarded ad adapter: preloads one rewarded ad, shows it on request (at once, when its load
// completes, or through a waiting routine), and loads the next after each close.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ads/report_gate.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"

namespace platform {
class FullScreenAd;
class RewardedAd;
struct AdEventArgs;
struct AdErrorEventArgs;
struct Reward;
}  // namespace platform

namespace Pellor {

class AdMgr;

/// Owns the SDK's rewarded ad. The report handlers run on the SDK's threads: they log, queue the raise,
/// and make their direct changes (show on load when asked, clear `requesting`, the next load on close).
///
/// One request shows one advertisement: a Show asks for one showing, and whichever path serves it first
/// (at once, the load asked to show itself, or the waiting routine) takes it; the others then show
/// nothing, and the waiting routine ends. So a routine left waiting never shows a later advertisement,
/// and one request grants at most one reward.
class AdMobRewardAd : public engine::Component {
 public:
  ~AdMobRewardAd() override;

  engine::Ref<AdMgr> mAdMgr;
  std::string mID;
  std::vector<std::string> mTestDeviceIDs;
  /// The SDK's rewarded ad; replaced from either thread, so read and written under its lock.
  std::shared_ptr<platform::RewardedAd> rewardAd;
  /// Show as soon as the current load completes.
  std::atomic<bool> showAfterLoad{false};
  /// A load is under way.
  std::atomic<bool> requesting{false};
  /// The waiting routine, while one runs (main thread).
  std::optional<engine::RoutineId> loadingRewardAdForShowingChecker;

  /// Stores, then loads the first rewarded ad at once (to be shown later).
  void Init(AdMgr* adMgr, std::string id, std::vector<std::string> testDeviceIDs);
  /// Logs "Show RewardAd" and "RewardAd IsLoaded: True|False"; then shows the loaded ad, or waits for
  /// the load under way (through the routine unless that load shows itself), or requests a new load that
  /// shows itself.
  void Show();
  /// Makes a new rewarded ad for mID and loads it (the previous one is dropped, not destroyed). Any thread.
  void RequestRewardAd(bool showAfterLoad);
  /// Stops the waiting routine if one runs.
  void StopCheckingLoadingRewardAdForShowing();
  /// Each frame: shows the current ad once it has loaded, and ends; ends too once the request it waits
  /// for has been served by another path.
  engine::Routine CheckLoadingRewardAdForShowing();

  /// SDK report handlers, on the reporting thread: log line, queued raise, direct changes (see the class).
  void HandleRewardedAdLoaded(platform::FullScreenAd& sender, const platform::AdEventArgs& args);
  void HandleRewardedAdFailedToLoad(platform::FullScreenAd& sender, const platform::AdErrorEventArgs& args);
  void HandleRewardedAdOpening(platform::FullScreenAd& sender, const platform::AdEventArgs& args);
  void HandleRewardedAdFailedToShow(platform::FullScreenAd& sender, const platform::AdErrorEventArgs& args);
  void HandleUserEarnedReward(platform::FullScreenAd& sender, const platform::Reward& reward);
  void HandleRewardedAdClosed(platform::FullScreenAd& sender, const platform::AdEventArgs& args);

 private:
  std::shared_ptr<platform::RewardedAd> current() const;
  /// Shows ad if a request still waits for a showing; true when this call took it. Any thread.
  bool ShowOnce(platform::FullScreenAd& ad);

  mutable std::mutex mAdLock;            // guards `rewardAd`
  std::atomic<bool> mShowWanted{false};  // a Show waits for its advertisement to be shown
  std::shared_ptr<ReportGate> mGate = std::make_shared<ReportGate>();
};

}  // namespace Pellor
