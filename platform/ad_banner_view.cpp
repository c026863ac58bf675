// Banner views of the simulated ad network: load, visibility, landing page, destroy.
#include "platform/ad_banner_view.h"

#include <optional>
#include <utility>

#include "platform/ad_test_units.h"

namespace platform {

// Tracks a banner's load, visibility and landing page. The network draws a load's outcome at once,
// but the flags and the event follow later, in a task on the banner's strand. Visibility is not
// stored; it is worked out from loaded_, hidden_ and destroyed_ under mutex_. That lock is let go
// before screenChanged() and before handlers run, since isVisible() and its siblings take it again
// and it is not recursive. The network is held weakly: without one, loads and reports quietly do
// nothing.
BannerView::BannerView(std::shared_ptr<AdNetwork> network, std::string adUnitId, AdSize size, AdPosition position)
    : network_(network),
      adUnitId_(std::move(adUnitId)),
      size_(size),
      position_(position),
      strand_(network ? network->newStrand() : 0) {}

// Weak handles to this object have expired by now, so releaseFullScreen() has to find the landing
// page by the raw address.
BannerView::~BannerView() {
  if (auto network = network_.lock()) {
    network->releaseFullScreen(this);
    network->screenChanged();
  }
}

std::shared_ptr<BannerView> BannerView::create(std::string adUnitId, AdSize size, AdPosition position,
                                               std::shared_ptr<AdNetwork> network) {
  if (!network) network = AdNetwork::current();
  auto view = std::make_shared<BannerView>(network, std::move(adUnitId), size, position);
  // Registration hands out a weak handle, which needs an owning shared_ptr, so it cannot move into
  // the constructor.
  network->addBanner(view);
  return view;
}

template <typename Fn>
void BannerView::report(Fn&& fn) {
  auto network = network_.lock();
  if (!network) return;
  // `self` keeps the banner alive until the task has run. The destroyed check is made at delivery,
  // so a report queued before destroy() is still dropped.
  network->post(strand_, [self = shared_from_this(), fn = std::forward<Fn>(fn)]() mutable {
    if (self->isDestroyed()) return;
    fn(*self);
  });
}

void BannerView::loadAd(const AdRequest&) {
  auto network = network_.lock();
  if (!network) return;
  std::uint64_t number = 0;
  bool wasVisible = false;
  {
    std::lock_guard lock(mutex_);
    if (destroyed_) return;
    wasVisible = loaded_ && !hidden_;
    loaded_ = false;
    // With loads 1 and 2 started back to back, report 1 finds loadNumber_ at 2 and returns; only
    // load 2 sets loaded_.
    number = ++loadNumber_;
  }
  if (wasVisible) network->screenChanged();
  std::optional<AdError> failure = network->decideLoad(adUnitId_);
  report([number, failure](BannerView& view) {
    {
      std::lock_guard lock(view.mutex_);
      if (view.loadNumber_ != number) return;  // a newer load replaced this one
      view.loaded_ = !failure;
    }
    if (auto net = view.network_.lock()) net->screenChanged();
    if (failure) {
      view.countDelivered("failedToLoad", view.onAdFailedToLoad.size());
      view.onAdFailedToLoad.raise(view, AdErrorEventArgs{*failure});
    } else {
      view.countDelivered("loaded", view.onAdLoaded.size());
      view.onAdLoaded.raise(view, AdEventArgs{});
    }
  });
}

void BannerView::show() {
  {
    std::lock_guard lock(mutex_);
    if (!hidden_) return;
    hidden_ = false;
  }
  if (auto network = network_.lock()) network->screenChanged();
}

void BannerView::hide() {
  {
    std::lock_guard lock(mutex_);
    if (hidden_) return;
    hidden_ = true;
  }
  if (auto network = network_.lock()) network->screenChanged();
}

void BannerView::destroy() {
  {
    std::lock_guard lock(mutex_);
    if (destroyed_) return;
    destroyed_ = true;
    landingOpen_ = false;
  }
  if (auto network = network_.lock()) {
    network->releaseFullScreen(this);
    network->screenChanged();
  }
}

bool BannerView::isLoaded() const {
  std::lock_guard lock(mutex_);
  return loaded_ && !destroyed_;
}

bool BannerView::isVisible() const {
  std::lock_guard lock(mutex_);
  return loaded_ && !hidden_ && !destroyed_;
}

bool BannerView::isDestroyed() const {
  std::lock_guard lock(mutex_);
  return destroyed_;
}

bool BannerView::openLandingPage() {
  auto network = network_.lock();
  if (!network) return false;
  {
    std::lock_guard lock(mutex_);
    if (!(loaded_ && !hidden_ && !destroyed_) || landingOpen_) return false;
    // Set before the claim, because the viewer can close the page as soon as the network holds it,
    // and closedByViewer() ignores a close while this is false. A refused claim takes it back.
    landingOpen_ = true;
  }
  FullScreenView view;
  view.kind = FullScreenKind::BannerLanding;
  view.adUnitId = adUnitId_;
  view.testUnit = ad_test_units::isTestUnit(adUnitId_);
  view.label = "Test advertisement";
  view.body = "Banner landing page";
  if (!network->claimFullScreen(std::weak_ptr<AdFullScreenOwner>(shared_from_this()), view)) {
    std::lock_guard lock(mutex_);
    landingOpen_ = false;
    return false;
  }
  report([](BannerView& v) {
    v.countDelivered("opening", v.onAdOpening.size());
    v.onAdOpening.raise(v, AdEventArgs{});
  });
  return true;
}

// closeFullScreen() has emptied the screen slot before it calls this, so only the flag is left to
// clear. A landing page earns nothing, hence the unused argument.
void BannerView::closedByViewer(bool) {
  {
    std::lock_guard lock(mutex_);
    if (!landingOpen_) return;
    landingOpen_ = false;
  }
  report([](BannerView& v) {
    v.countDelivered("closed", v.onAdClosed.size());
    v.onAdClosed.raise(v, AdEventArgs{});
  });
}

void BannerView::countDelivered(const char* kind, std::size_t handlers) const {
  if (handlers == 0) return;  // nobody listens: not delivered
  if (auto network = network_.lock()) network->countDelivered(kind);
}

}  // namespace platform
