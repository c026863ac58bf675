// Full-screen ads of the simulated ad network: load, show once, the viewer's close, the reward.
#include "platform/ad_full_screen.h"

#include <optional>
#include <utility>

#include "platform/ad_test_units.h"

namespace platform {
namespace {

// Drives a full-screen ad through its states, with state_ under mutex_ deciding what each call may
// do. loadAd() draws the outcome and posts a report that moves Loading to Loaded or Failed; show()
// claims the network's single screen slot; finish() ends the showing, whether the viewer or the
// simulated viewer closed it. Events are raised from tasks on strand_, outside the lock, so
// handlers may call back into the ad. The ad's lock may be held while the network's is taken,
// never the other way round.
std::chrono::nanoseconds toNanos(double seconds) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

std::string bodyFor(FullScreenKind kind) {
  switch (kind) {
    case FullScreenKind::Rewarded: return "Watch to the end to earn your reward";
    case FullScreenKind::Interstitial: return "Interstitial";
    case FullScreenKind::BannerLanding: return "Banner landing page";
  }
  return {};
}

}  // namespace

// The countdown has a strand of its own, so that a close due in several seconds does not stand in
// line with the reports. Without a network both strands are 0 and unused, as report() returns
// early.
FullScreenAd::FullScreenAd(std::shared_ptr<AdNetwork> network, std::string adUnitId, FullScreenKind kind)
    : network_(network),
      adUnitId_(std::move(adUnitId)),
      kind_(kind),
      strand_(network ? network->newStrand() : 0),
      timerStrand_(network ? network->newStrand() : 0) {}

// Queued tasks own the ad, so this runs only after they are gone; a pending simulated close thus
// keeps a dropped ad on screen until it fires.
FullScreenAd::~FullScreenAd() {
  if (auto network = network_.lock()) network->releaseFullScreen(this);
}

template <typename Fn>
void FullScreenAd::report(Fn&& fn, std::chrono::nanoseconds extra) {
  auto network = network_.lock();
  if (!network) return;
  network->post(
      strand_,
      [self = shared_from_this(), fn = std::forward<Fn>(fn)]() mutable {
        if (self->state() == State::Destroyed) return;
        fn(*self);
      },
      extra);
}

void FullScreenAd::loadAd(const AdRequest&) {
  auto network = network_.lock();
  if (!network) return;
  std::optional<AdError> refusal;
  std::uint64_t number = 0;
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::Destroyed) return;
    // A refusal leaves the load under way or the showing untouched and draws nothing from the
    // network. Any other state but Destroyed may load: a Shown ad becomes usable again, and a
    // Loaded one is not loaded until the new report arrives.
    if (state_ == State::Loading) {
      refusal = AdError{AdErrorCode::InvalidRequest, "A load is already under way for this ad."};
    } else if (state_ == State::Showing) {
      refusal = AdError{AdErrorCode::InvalidRequest, "The ad cannot load while it is showing."};
    } else {
      state_ = State::Loading;
      number = ++loadNumber_;
    }
  }
  if (refusal) {
    report([error = *refusal](FullScreenAd& ad) {
      ad.countDelivered("failedToLoad", ad.onAdFailedToLoad.size());
      ad.onAdFailedToLoad.raise(ad, AdErrorEventArgs{error});
    });
    return;
  }
  std::optional<AdError> failure = network->decideLoad(adUnitId_);
  report([number, failure](FullScreenAd& ad) {
    {
      std::lock_guard lock(ad.mutex_);
      // destroy() can come between the check in report() and this lock; the state test keeps
      // Destroyed from being overwritten.
      if (ad.state_ != State::Loading || ad.loadNumber_ != number) return;
      ad.state_ = failure ? State::Failed : State::Loaded;
    }
    if (failure) {
      ad.countDelivered("failedToLoad", ad.onAdFailedToLoad.size());
      ad.onAdFailedToLoad.raise(ad, AdErrorEventArgs{*failure});
    } else {
      ad.countDelivered("loaded", ad.onAdLoaded.size());
      ad.onAdLoaded.raise(ad, AdEventArgs{});
    }
  });
}

bool FullScreenAd::isLoaded() const {
  std::lock_guard lock(mutex_);
  return state_ == State::Loaded;
}

FullScreenAd::State FullScreenAd::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void FullScreenAd::show() {
  auto network = network_.lock();
  if (!network) return;
  // One copy of the settings serves the whole call, so the countdown on screen and the simulated
  // close agree even if the settings change meanwhile.
  const AdSimulation sim = network->simulation();
  std::optional<AdError> failure;
  {
    // Held across the claim: a viewer's close arriving right after it waits in finish() until
    // state_ is Showing, instead of being ignored.
    std::lock_guard lock(mutex_);
    if (state_ == State::Destroyed) return;
    if (state_ == State::Showing || state_ == State::Shown) {
      failure = AdError{AdErrorCode::AlreadyUsed, "The ad has already been shown."};
    } else if (state_ != State::Loaded) {
      failure = AdError{AdErrorCode::NotReady, "The ad is not ready to be shown."};
    } else if ((failure = network->decideShow())) {
      // the settings ask for a failure; the ad stays loaded
    } else {
      FullScreenView view;
      view.kind = kind_;
      view.adUnitId = adUnitId_;
      view.testUnit = ad_test_units::isTestUnit(adUnitId_);
      view.seconds = sim.adSeconds;
      view.secondsLeft = sim.adSeconds;
      view.label = "Test advertisement";
      view.body = bodyFor(kind_);
      if (network->claimFullScreen(std::weak_ptr<AdFullScreenOwner>(shared_from_this()), view)) {
        state_ = State::Showing;
      } else {
        // state_ is still Loaded here, so show() can be tried again once the screen is free.
        failure = AdError{AdErrorCode::AlreadyShowing, "Another full-screen ad is already showing."};
      }
    }
  }
  if (failure) {
    report([error = *failure](FullScreenAd& ad) {
      ad.countDelivered("failedToShow", ad.onAdFailedToShow.size());
      ad.onAdFailedToShow.raise(ad, AdErrorEventArgs{error});
    });
    return;
  }
  report([](FullScreenAd& ad) {
    ad.countDelivered("opening", ad.onAdOpening.size());
    ad.onAdOpening.raise(ad, AdEventArgs{});
  });
  if (sim.autoClose) {
    // The simulated viewer: to the end of the countdown with the reward, or skipping halfway through.
    const bool rewarded = network->decideWatchToEnd();
    // For a 10 s ad the close is posted with 10 s when watched to the end and 5 s when skipped;
    // post() adds the latency on top.
    const double watched = rewarded ? sim.adSeconds : sim.adSeconds * 0.5;
    network->post(
        timerStrand_, [self = shared_from_this(), rewarded] { self->finish(rewarded); }, toNanos(watched));
  }
}

void FullScreenAd::closedByViewer(bool countdownDone) { finish(countdownDone); }

void FullScreenAd::finish(bool rewarded) {
  auto network = network_.lock();
  {
    std::lock_guard lock(mutex_);
    // The viewer and the countdown may both close the ad; the first sets Shown, and the other
    // returns here on finding it.
    if (state_ != State::Showing) return;  // closed already, or destroyed
    state_ = State::Shown;
  }
  if (network) network->releaseFullScreen(this);
  if (rewarded && kind_ == FullScreenKind::Rewarded) {
    // Counted when earned, even if nobody listens; the "reward" delivery count needs a handler.
    // Posting the reward before the closed report on the same strand fixes their order.
    if (network) network->countReward();
    report([](FullScreenAd& ad) {
      ad.countDelivered("reward", ad.onUserEarnedReward.size());
      ad.onUserEarnedReward.raise(ad, Reward{});
    });
  }
  report([](FullScreenAd& ad) {
    ad.countDelivered("closed", ad.onAdClosed.size());
    ad.onAdClosed.raise(ad, AdEventArgs{});
  });
}

void FullScreenAd::destroy() {
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::Destroyed) return;
    // Set before the slot is released, so queued reports are dropped and a late finish() does
    // nothing. No method leaves this state again.
    state_ = State::Destroyed;
  }
  if (auto network = network_.lock()) network->releaseFullScreen(this);
}

InterstitialAd::InterstitialAd(std::shared_ptr<AdNetwork> network, std::string adUnitId)
    : FullScreenAd(std::move(network), std::move(adUnitId), FullScreenKind::Interstitial) {}

std::shared_ptr<InterstitialAd> InterstitialAd::create(std::string adUnitId, std::shared_ptr<AdNetwork> network) {
  if (!network) network = AdNetwork::current();
  return std::make_shared<InterstitialAd>(std::move(network), std::move(adUnitId));
}

RewardedAd::RewardedAd(std::shared_ptr<AdNetwork> network, std::string adUnitId)
    : FullScreenAd(std::move(network), std::move(adUnitId), FullScreenKind::Rewarded) {}

std::shared_ptr<RewardedAd> RewardedAd::create(std::string adUnitId, std::shared_ptr<AdNetwork> network) {
  // An empty handle is replaced here, not in the constructor; an ad constructed directly without a
  // network stays mute.
  if (!network) network = AdNetwork::current();
  return std::make_shared<RewardedAd>(std::move(network), std::move(adUnitId));
}

void FullScreenAd::countDelivered(const char* kind, std::size_t handlers) const {
  // Three handlers still count as one delivery, as the number only tells whether there are any.
  if (handlers == 0) return;  // nobody listens: not delivered
  if (auto network = network_.lock()) network->countDelivered(kind);
}

}  // namespace platform
