// The simulated ad network: the current instance, settings, load and show decisions, the screen state.
#include "platform/ad_network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/log.h"
#include "platform/ad_banner_view.h"
#include "platform/ad_test_units.h"

namespace platform {
namespace {

// Holds the process-wide current network and decides for the ad objects how loads and shows turn
// out. An ad asks a decide method for an outcome and hands its report to post(), which runs it on
// a report thread after the simulated latency and then calls the report hook. One mutex_ guards
// settings, random generator, counters, screen slot and banner list. It may be held while the
// report threads' own lock is taken, so that order must stay. Owners, banners, tasks and hooks are
// called with mutex_ released, because they may call back in.
std::mutex currentMutex;
std::shared_ptr<AdNetwork> currentNetwork;

// Converts fractional seconds, dropping what is below a nanosecond: 0.25 gives 250,000,000 ns.
std::chrono::nanoseconds toNanos(double seconds) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

}  // namespace

std::string InitializationStatus::toString() const {
  std::string text;
  for (const auto& [name, state] : adapters) {
    if (!text.empty()) text += ", ";
    text += name + ": " + state;
  }
  return text.empty() ? "no adapters" : text;
}

AdNetwork::AdNetwork(AdSimulation simulation)
    : simulation_(simulation), random_(simulation.seed), threads_(simulation.threads) {}

AdNetwork::~AdNetwork() = default;

// The default network is built while currentMutex is held, so two threads asking first get the
// same instance. The AdNetwork constructor must therefore not call current(), as the mutex is not
// recursive.
std::shared_ptr<AdNetwork> AdNetwork::current() {
  std::lock_guard lock(currentMutex);
  if (!currentNetwork) currentNetwork = std::make_shared<AdNetwork>();
  return currentNetwork;
}

void AdNetwork::install(std::shared_ptr<AdNetwork> network) {
  std::shared_ptr<AdNetwork> previous;
  {
    std::lock_guard lock(currentMutex);
    previous.swap(currentNetwork);
    currentNetwork = std::move(network);
  }
  // `previous` goes here, outside the lock: its report threads may still want current().
}

// The settings are pinned before the network becomes current, so no useSettings call that reaches
// it through current() can replace them first.
std::shared_ptr<AdNetwork> AdNetwork::installForTest(const AdSimulation& simulation) {
  auto network = std::make_shared<AdNetwork>(simulation);
  network->pinSettings(simulation);
  install(network);
  return network;
}

void AdNetwork::initialize(std::function<void(const InitializationStatus&)> completion) {
  double latency = 0;
  {
    std::lock_guard lock(mutex_);
    ++counters_.initializations;
    latency = simulation_.latencySeconds;
  }
  char description[96];
  // snprintf cuts the text to the buffer, so an extreme latency shortens the description rather
  // than overrunning it.
  std::snprintf(description, sizeof description, "Ready (simulated network, latency %.2f s)", latency);
  InitializationStatus status{{{"SimulatedAdNetwork", description}}};
  // Initialization has a strand of its own, so it is never held up behind an ad's reports.
  post(0, [completion = std::move(completion), status] {
    if (completion) completion(status);
  });
}

AdSimulation AdNetwork::simulation() const {
  std::lock_guard lock(mutex_);
  return simulation_;
}

void AdNetwork::useSettings(const AdSimulation& simulation) {
  std::lock_guard lock(mutex_);
  if (pinned_) {
    engine::log("Ad network: settings from the resource ignored, the test settings stay");
    return;
  }
  // The generator restarts only when the seed differs. Applying settings with the same seed again
  // continues the sequence of outcomes instead of repeating it from the start.
  const bool reseed = simulation.seed != simulation_.seed;
  simulation_ = simulation;
  if (reseed) random_.seed(simulation.seed);
}

void AdNetwork::pinSettings(const AdSimulation& simulation) {
  std::lock_guard lock(mutex_);
  simulation_ = simulation;
  random_.seed(simulation.seed);
  pinned_ = true;
}

bool AdNetwork::waitIdle(std::chrono::nanoseconds timeout) { return threads_.waitIdle(timeout); }

double AdNetwork::secondsToNextReport() const {
  const auto next = threads_.timeToNextDue();
  // The pool gives no time when reports are held or none waits in an idle strand; infinity then
  // tells the caller that no deadline is known.
  return next ? std::chrono::duration<double>(*next).count() : std::numeric_limits<double>::infinity();
}

bool AdNetwork::isReportThread() const { return threads_.isReportThread(); }

void AdNetwork::useSteppedTime() {
  {
    std::lock_guard lock(mutex_);
    // The ad on screen keeps the time it has already been up.
    if (fullScreen_) fullScreen_->shownAt -= threads_.now();
    threads_.useSteppedTime();
  }
  engine::log("Ad network: time follows the stepped game time");
}

// Moves shownAt between clocks by way of an age. An ad put up at stepped second 10 with the clock
// at 12 becomes -2; if the wall clock then reads 500 it becomes 498, still two seconds up. Holding
// mutex_ throughout keeps others from reading the value half converted.
void AdNetwork::useRealTime() {
  {
    std::lock_guard lock(mutex_);
    if (!threads_.steppedTime()) return;
    if (fullScreen_) fullScreen_->shownAt -= threads_.now();
    threads_.useRealTime();
    if (fullScreen_) fullScreen_->shownAt += threads_.now();
  }
  engine::log("Ad network: time follows the wall clock");
}

bool AdNetwork::advanceTime(double seconds, std::chrono::nanoseconds timeout) {
  // Negative seconds count as 0, so stepped time cannot run backwards. On the wall clock advance()
  // changes nothing, and the call only waits for reports already due.
  threads_.advance(toNanos(std::max(0.0, seconds)));
  return threads_.waitDue(timeout);
}

// Reads fullScreen_ without testing it, so the caller must have found the slot filled under the
// same lock of mutex_.
double AdNetwork::secondsShown() const {
  return std::chrono::duration<double>(threads_.now() - fullScreen_->shownAt).count();
}

// The latency is fixed at posting: a later settings change does not move reports already on their
// way. With a latency of 0.5 s and an extra of 1 s the task falls due after 1.5 s, or later if an
// earlier task of the same strand is still ahead of it.
void AdNetwork::post(std::uint64_t strand, std::function<void()> task, std::chrono::nanoseconds extra) {
  double latency = 0;
  {
    std::lock_guard lock(mutex_);
    latency = simulation_.latencySeconds;
  }
  // The hook is read when the task runs, so one set later still sees reports already on their way.
  // The task may drop the last owner of the network, so the network is only reached through a weak handle.
  threads_.post(strand, toNanos(latency) + extra, [weak = weak_from_this(), task = std::move(task)]() mutable {
    task();
    // Frees what the task captured before the network is looked up. If that was its last owner,
    // the lookup finds nothing and the hook is skipped.
    task = nullptr;
    std::shared_ptr<const std::function<void()>> hook;
    if (auto self = weak.lock()) {
      std::lock_guard lock(self->mutex_);
      hook = self->reportHook_;
    }
    // Called through a shared copy with mutex_ released, so the hook may use the network, and
    // replacing it meanwhile does not destroy the one running.
    if (hook && *hook) (*hook)();
  });
}

void AdNetwork::setReportHook(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  reportHook_ = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

// Each call counts one load and then either a fill or a no-fill, so fills plus noFills equals
// loads; an empty id counts as a no-fill too. Neither an empty id nor a test unit uses up a random
// number.
std::optional<AdError> AdNetwork::decideLoad(const std::string& adUnitId) {
  std::lock_guard lock(mutex_);
  ++counters_.loads;
  std::optional<AdError> failure;
  if (adUnitId.empty()) {
    failure = AdError{AdErrorCode::InvalidRequest, "Invalid request: the ad unit id is empty."};
  } else if (!ad_test_units::isTestUnit(adUnitId)) {
    // Draw for every non-test load, so that one seed gives one sequence of outcomes.
    const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
    // The draw lies in [0, 1), so a rate of 1 fills every time and a rate of 0 never does.
    if (!(draw < simulation_.fillRate)) failure = AdError{AdErrorCode::NoFill, "No fill."};
  }
  if (failure) {
    ++counters_.noFills;
  } else {
    ++counters_.fills;
  }
  return failure;
}

// Draws from the same generator as loads and watch decisions, so for one seed the outcomes also
// depend on the order in which these calls arrive.
std::optional<AdError> AdNetwork::decideShow() {
  std::lock_guard lock(mutex_);
  ++counters_.shows;
  if (std::uniform_real_distribution<double>(0.0, 1.0)(random_) < simulation_.showFailureRate) {
    ++counters_.showFailures;
    return AdError{AdErrorCode::SimulatedShowFailure, "The ad failed to show (simulated)."};
  }
  return std::nullopt;
}

bool AdNetwork::decideWatchToEnd() {
  std::lock_guard lock(mutex_);
  return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < simulation_.watchToEndRate;
}

void AdNetwork::countDelivered(const char* kind) {
  std::lock_guard lock(mutex_);
  ++counters_.delivered[kind];
}

void AdNetwork::countReward() {
  std::lock_guard lock(mutex_);
  ++counters_.rewards;
}

bool AdNetwork::claimFullScreen(std::weak_ptr<AdFullScreenOwner> owner, FullScreenView view) {
  {
    std::lock_guard lock(mutex_);
    // A slot whose owner has been destroyed counts as free, so an ad that vanished without
    // releasing the screen does not block the next one.
    if (fullScreen_ && !fullScreen_->owner.expired()) return false;
    auto locked = owner.lock();
    if (!locked) return false;
    fullScreen_ = FullScreenSlot{std::move(owner), locked.get(), std::move(view), threads_.now()};
  }
  screenChanged();
  return true;
}

// Compares the raw address and does not dereference it, so it can match even when the weak handle
// has expired. An ad that is not on screen cannot remove another one's slot.
bool AdNetwork::releaseFullScreen(const AdFullScreenOwner* owner) {
  {
    std::lock_guard lock(mutex_);
    if (!fullScreen_ || fullScreen_->raw != owner) return false;
    fullScreen_.reset();
  }
  screenChanged();
  return true;
}

void AdNetwork::addBanner(std::weak_ptr<BannerView> banner) {
  {
    std::lock_guard lock(mutex_);
    // Forget views that are gone, so that a long session does not grow the list.
    banners_.erase(std::remove_if(banners_.begin(), banners_.end(), [](const auto& b) { return b.expired(); }),
                   banners_.end());
    banners_.push_back(std::move(banner));
  }
  screenChanged();
}

AdScreen AdNetwork::screen() const {
  // Declared ahead of the lock, so these strong references are dropped after mutex_ is released. A
  // view that loses its last other owner meanwhile is then destroyed outside the lock.
  std::vector<std::shared_ptr<BannerView>> banners;
  AdScreen screen;
  {
    std::lock_guard lock(mutex_);
    for (const auto& weak : banners_) {
      if (auto banner = weak.lock()) banners.push_back(std::move(banner));
    }
    if (fullScreen_ && !fullScreen_->owner.expired()) {
      screen.fullScreen = fullScreen_->view;
      // Held at zero once the countdown is over: a 5 s view gives 3 after 2 s and 0 after 7 s.
      screen.fullScreen->secondsLeft = std::max(0.0, fullScreen_->view.seconds - secondsShown());
    }
  }
  // Banner state is read outside the network's lock: a banner never calls in while holding its own.
  for (const auto& banner : banners) {
    if (!banner->isVisible()) continue;
    screen.banners.push_back(BannerStripView{banner->adUnitId(), ad_test_units::isTestUnit(banner->adUnitId()),
                                             banner->position(), "Test advertisement"});
  }
  return screen;
}

// Closing works before the countdown ends too; the owner is merely told whether it had run out. At
// 5 s shown of 5 the countdown is done, at 4.9 s it is not.
bool AdNetwork::closeFullScreen() {
  std::shared_ptr<AdFullScreenOwner> owner;
  bool countdownDone = false;
  {
    std::lock_guard lock(mutex_);
    if (!fullScreen_) return false;
    owner = fullScreen_->owner.lock();
    countdownDone = secondsShown() >= fullScreen_->view.seconds;
    // Emptied before the owner hears of it, so closedByViewer finds the screen free. The strong
    // reference taken above keeps the owner alive through that call.
    fullScreen_.reset();
  }
  screenChanged();
  if (!owner) return false;
  owner->closedByViewer(countdownDone);
  return true;
}

bool AdNetwork::tapBanner() {
  std::vector<std::shared_ptr<BannerView>> banners;
  {
    std::lock_guard lock(mutex_);
    if (fullScreen_ && !fullScreen_->owner.expired()) return false;
    for (const auto& weak : banners_) {
      if (auto banner = weak.lock()) banners.push_back(std::move(banner));
    }
  }
  // Searches from the newest registration back, so the banner added last counts as topmost. Only
  // the first visible one is asked, and its answer is returned.
  for (auto it = banners.rbegin(); it != banners.rend(); ++it) {
    if ((*it)->isVisible()) return (*it)->openLandingPage();
  }
  return false;
}

bool AdNetwork::pointerPressed(int x, int y, int windowWidth, int windowHeight) {
  const AdLayout layout = adLayout(windowWidth, windowHeight);
  const AdScreen now = screen();
  // While the screen is covered, a press outside the close control is swallowed as well, so it
  // reaches neither the banners nor the game.
  if (now.fullScreen) {
    if (layout.closeControl.contains(x, y)) closeFullScreen();
    return true;
  }
  for (const auto& banner : now.banners) {
    const AdRect& strip = banner.position == AdPosition::Bottom ? layout.bannerBottom : layout.bannerTop;
    if (strip.contains(x, y)) {
      // The result is ignored on purpose of the return value: a press on a strip is taken even
      // when no landing page opens.
      tapBanner();
      return true;
    }
  }
  return false;
}

// The check comes first so that banners alone leave the key untaken.
bool AdNetwork::backKeyPressed() {
  if (!screen().fullScreen) return false;
  closeFullScreen();
  return true;
}

AdNetworkCounters AdNetwork::counters() const {
  std::lock_guard lock(mutex_);
  return counters_;
}

}  // namespace platform
