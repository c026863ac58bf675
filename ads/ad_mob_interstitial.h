// The interstitial adapter: always one interstitial loading or loaded; Show on an unloaded one reloads
// and shows as soon as the new one has loaded.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ads/report_gate.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace platform {
class FullScreenAd;
class InterstitialAd;
struct AdEventArgs;
struct AdErrorEventArgs;
}  // namespace platform

namespace Pellor {

class AdMgr;

/// Owns the SDK's interstitial. The report handlers run on the SDK's threads: they log, queue the raise,
/// and make the two direct changes of their own (show on load when asked, the next load on close).
class AdMobInterstitial : public engine::Component {
 public:
  ~AdMobInterstitial() override;
  /// Destroys the SDK object too: the engine destroys children before their parents, so the manager's
  /// Clear no longer reaches this adapter when the manager's object goes, and nothing must stay behind.
  void onDestroy() override;

  engine::Ref<AdMgr> adMgr;
  std::string id;
  std::vector<std::string> testDeviceIDs;
  /// The SDK's interstitial; replaced from either thread, so read and written under its lock.
  std::shared_ptr<platform::InterstitialAd> interstitial;
  /// Show as soon as the current load completes.
  std::atomic<bool> showAfterLoad{false};

  /// Stores, then loads the first interstitial at once (to be shown later).
  void Init(AdMgr* adMgr, std::string id, std::vector<std::string> testDeviceIDs);
  /// Logs "Show Interstitial" and "Interstitial IsLoaded: True|False"; shows the loaded one, or drops any
  /// load under way and requests one that shows itself when loaded.
  void Show();
  /// Destroys and forgets the interstitial.
  void DestroyInterstitial();
  /// Replaces the interstitial with a new one for `id` and loads it. Any thread.
  void RequestInterstitial(bool showAfterLoad);

  /// SDK report handlers, on the reporting thread: log line, queued raise, direct changes (see the class).
  void HandleAdLoaded(platform::FullScreenAd& sender, const platform::AdEventArgs& args);
  void HandleAdFailedToLoad(platform::FullScreenAd& sender, const platform::AdErrorEventArgs& args);
  void HandleAdOpened(platform::FullScreenAd& sender, const platform::AdEventArgs& args);
  void HandleAdClosed(platform::FullScreenAd& sender, const platform::AdEventArgs& args);

 private:
  std::shared_ptr<platform::InterstitialAd> current() const;

  mutable std::mutex mAdLock;  // guards `interstitial`
  std::shared_ptr<ReportGate> mGate = std::make_shared<ReportGate>();
};

}  // namespace Pellor
