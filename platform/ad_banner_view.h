// A banner view of the simulated ad network: a strip at a screen edge that shows itself once loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ad_full_screen.h"
#include "platform/ad_network.h"
#include "platform/ad_types.h"

namespace platform {

/// A banner for one ad unit. A load ends in a loaded or failed report; a loaded banner becomes visible by
/// itself. Tapping it opens its landing page over the screen (opening report) until the viewer closes it
/// (closed report). A destroyed banner leaves the screen and reports nothing more.
class BannerView : public AdFullScreenOwner, public std::enable_shared_from_this<BannerView> {
 public:
  /// Prefer create(); public for make_shared.
  BannerView(std::shared_ptr<AdNetwork> network, std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView() override;
  /// A new banner view on `network` (the current network when empty), registered with its screen.
  static std::shared_ptr<BannerView> create(std::string adUnitId, AdSize size, AdPosition position,
                                            std::shared_ptr<AdNetwork> network = {});

  const std::string& adUnitId() const { return adUnitId_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

  /// Starts a load (a new one replaces the one under way, whose report is then dropped).
  void loadAd(const AdRequest& request);
  /// Shows the loaded banner again after hide().
  void show();
  /// Takes the banner off the screen; it stays loaded.
  void hide();
  /// Takes it off the screen for good and silences it.
  void destroy();

  bool isLoaded() const;
  /// Loaded, shown and not destroyed: on screen now.
  bool isVisible() const;
  bool isDestroyed() const;

  AdEvent<BannerView&, const AdEventArgs&> onAdLoaded;
  AdEvent<BannerView&, const AdErrorEventArgs&> onAdFailedToLoad;
  AdEvent<BannerView&, const AdEventArgs&> onAdOpening;
  AdEvent<BannerView&, const AdEventArgs&> onAdClosed;
  /// Kept for completeness; the simulated network never leaves the application.
  AdEvent<BannerView&, const AdEventArgs&> onAdLeavingApplication;

  /// The viewer tapped it: its landing page covers the screen. False when not visible or the screen is
  /// covered already.
  bool openLandingPage();
  void closedByViewer(bool countdownDone) override;

 private:
  /// Counts a report about to be delivered to `handlers` handlers (none: not counted).
  void countDelivered(const char* kind, std::size_t handlers) const;
  template <typename Fn>
  void report(Fn&& fn);

  std::weak_ptr<AdNetwork> network_;
  const std::string adUnitId_;
  const AdSize size_;
  const AdPosition position_;
  const std::uint64_t strand_;
  mutable std::mutex mutex_;
  bool loaded_ = false;
  bool hidden_ = false;
  bool destroyed_ = false;
  bool landingOpen_ = false;
  std::uint64_t loadNumber_ = 0;
};

}  // namespace platform
