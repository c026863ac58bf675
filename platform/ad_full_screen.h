// Full-screen ads of the simulated ad network: the interstitial and the rewarded ad.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ad_network.h"
#include "platform/ad_types.h"

namespace platform {

/// Arguments of a report that carries nothing.
struct AdEventArgs {};
/// Arguments of a failure report.
struct AdErrorEventArgs {
  AdError error;
};

/// A full-screen ad for one ad unit: load it, ask whether it is loaded, show it once. Every report comes
/// on one of the network's report threads, after the network's latency, in the order of the calls and
/// events that caused it. A destroyed ad reports nothing more.
class FullScreenAd : public AdFullScreenOwner, public std::enable_shared_from_this<FullScreenAd> {
 public:
  /// Where the ad is in its life.
  enum class State { Created, Loading, Loaded, Failed, Showing, Shown, Destroyed };

  ~FullScreenAd() override;

  /// The ad unit it was made for.
  const std::string& adUnitId() const { return adUnitId_; }
  /// Starts a load; it ends in exactly one loaded or failed-to-load report. A load asked for while one is
  /// under way, or while the ad is showing, fails with a report.
  void loadAd(const AdRequest& request);
  /// True while a loaded ad waits to be shown.
  bool isLoaded() const;
  /// Shows a loaded ad: an opening report, then (when the viewer closes it) a closed report, for a rewarded
  /// ad preceded by the reward when it was watched to its end. An ad that is not loaded, already shown, or
  /// meets a covered screen or a simulated failure gives a failed-to-show report instead.
  void show();
  /// Takes the ad off the screen (also while it shows: no closed report follows) and silences it.
  void destroy();
  /// Where the ad is in its life.
  State state() const;

  AdEvent<FullScreenAd&, const AdEventArgs&> onAdLoaded;
  AdEvent<FullScreenAd&, const AdErrorEventArgs&> onAdFailedToLoad;
  AdEvent<FullScreenAd&, const AdEventArgs&> onAdOpening;
  AdEvent<FullScreenAd&, const AdErrorEventArgs&> onAdFailedToShow;
  /// Raised for rewarded ads only.
  AdEvent<FullScreenAd&, const Reward&> onUserEarnedReward;
  AdEvent<FullScreenAd&, const AdEventArgs&> onAdClosed;
  /// Kept for completeness; the simulated network never leaves the application.
  AdEvent<FullScreenAd&, const AdEventArgs&> onAdLeavingApplication;

  void closedByViewer(bool countdownDone) override;

 protected:
  FullScreenAd(std::shared_ptr<AdNetwork> network, std::string adUnitId, FullScreenKind kind);

 private:
  /// Counts a report about to be delivered to `handlers` handlers (none: not counted).
  void countDelivered(const char* kind, std::size_t handlers) const;
  /// Ends the showing: off the screen, then the reward (when earned) and the closed report.
  void finish(bool rewarded);
  /// Posts a report that is dropped when the ad has been destroyed by the time it is delivered.
  template <typename Fn>
  void report(Fn&& fn, std::chrono::nanoseconds extra = {});

  std::weak_ptr<AdNetwork> network_;
  const std::string adUnitId_;
  const FullScreenKind kind_;
  const std::uint64_t strand_;
  const std::uint64_t timerStrand_;
  mutable std::mutex mutex_;
  State state_ = State::Created;
  std::uint64_t loadNumber_ = 0;
};

/// An interstitial: a full-screen ad between two moments of play.
class InterstitialAd : public FullScreenAd {
 public:
  /// Prefer create(); public for make_shared.
  InterstitialAd(std::shared_ptr<AdNetwork> network, std::string adUnitId);
  /// A new interstitial for `adUnitId` on `network` (the current network when empty).
  static std::shared_ptr<InterstitialAd> create(std::string adUnitId, std::shared_ptr<AdNetwork> network = {});
};

/// A rewarded ad: watched to its end, it grants a reward.
class RewardedAd : public FullScreenAd {
 public:
  /// Prefer create(); public for make_shared.
  RewardedAd(std::shared_ptr<AdNetwork> network, std::string adUnitId);
  /// A new rewarded ad for `adUnitId` on `network` (the current network when empty).
  static std::shared_ptr<RewardedAd> create(std::string adUnitId, std::shared_ptr<AdNetwork> network = {});
};

}  // namespace platform
