// The banner adapter: one smart banner view at the bottom edge, requested on Show, shown again after Hide.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ads/report_gate.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace platform {
class BannerView;
struct AdEventArgs;
struct AdErrorEventArgs;
}  // namespace platform

namespace Pellor {

class AdMgr;

/// Owns the SDK's banner view. Main-thread operations; the report handlers run on the SDK's threads and
/// only log and queue the raise (mLoaded changes on the main thread, after the raise).
class AdmobBanner : public engine::Component {
 public:
  ~AdmobBanner() override;
  /// Destroys the SDK object too: the engine destroys children before their parents, so the manager's
  /// Clear no longer reaches this adapter when the manager's object goes, and nothing must stay behind.
  void onDestroy() override;

  engine::Ref<AdMgr> mAdMgr;
  std::string mID;
  std::vector<std::string> mTestDeviceIDs;
  std::shared_ptr<platform::BannerView> mBanner;
  /// The current view finished loading.
  std::atomic<bool> mLoaded{false};

  /// Stores the manager, the ad-unit id and the test devices; loads nothing.
  void Init(AdMgr* adMgr, std::string id, std::vector<std::string> testDeviceIDs);
  /// Logs "ShowBanner"; shows the loaded view again, or requests a new one.
  void Show();
  /// Logs "HideBanner"; hides the view if there is one.
  void Hide();
  /// Destroys and forgets the view.
  void DestroyBanner();
  /// Replaces the view with a new smart banner at the bottom for mID and loads it.
  void RequestBanner();

  /// SDK report handlers, on the reporting thread: log line, queued raise, direct changes (see the class).
  void HandleAdLoaded(platform::BannerView& sender, const platform::AdEventArgs& args);
  void HandleAdFailedToLoad(platform::BannerView& sender, const platform::AdErrorEventArgs& args);
  void HandleAdOpened(platform::BannerView& sender, const platform::AdEventArgs& args);
  void HandleAdClosed(platform::BannerView& sender, const platform::AdEventArgs& args);

 private:
  std::shared_ptr<ReportGate> mGate = std::make_shared<ReportGate>();
  engine::Ref<AdmobBanner> mSelf;
};

}  // namespace Pellor
