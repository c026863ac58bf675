// The simulated ad network SDK: initialization, behaviour settings, report threads and the screen state.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/ad_report_threads.h"
#include "platform/ad_screen.h"
#include "platform/ad_simulation.h"
#include "platform/ad_types.h"

namespace platform {

class BannerView;

/// What initialization reports: one entry per mediation adapter, with a text form for logs.
struct InitializationStatus {
  /// (adapter name, state and description) pairs.
  std::vector<std::pair<std::string, std::string>> adapters;
  /// One line naming every adapter and its state.
  std::string toString() const;
};

/// Something that can sit on the full screen and be closed by the viewer (a full-screen ad or a banner's
/// landing page).
class AdFullScreenOwner {
 public:
  virtual ~AdFullScreenOwner() = default;
  /// The viewer closed it; `countdownDone` tells whether the countdown had run out.
  virtual void closedByViewer(bool countdownDone) = 0;
};

/// Counts of what the network did, for tests and diagnostics.
struct AdNetworkCounters {
  std::uint64_t initializations = 0;
  std::uint64_t loads = 0;
  std::uint64_t fills = 0;
  std::uint64_t noFills = 0;
  std::uint64_t shows = 0;
  std::uint64_t showFailures = 0;
  std::uint64_t rewards = 0;
  /// Reports delivered to at least one handler, by kind ("loaded", "failedToLoad", "opening", "failedToShow",
  /// "reward", "closed"), for full-screen ads and banners together.
  std::map<std::string, std::uint64_t> delivered;
};

/// The network. One instance is current for the process (ad objects made without a network bind to it);
/// tests install their own, with pinned settings and a latency of 0. Always owned by a shared_ptr
/// (make_shared): ad objects and report tasks refer to it through weak handles.
class AdNetwork : public std::enable_shared_from_this<AdNetwork> {
 public:
  using Clock = std::chrono::steady_clock;

  /// A network behaving as `simulation` says; its report threads start at once.
  explicit AdNetwork(AdSimulation simulation = {});
  ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  /// The current network, made with default settings on first use.
  static std::shared_ptr<AdNetwork> current();
  /// Makes `network` the current one (nullptr: a fresh default network is made on next use).
  static void install(std::shared_ptr<AdNetwork> network);
  /// Makes and installs a network with these settings pinned; a shorthand for tests.
  static std::shared_ptr<AdNetwork> installForTest(const AdSimulation& simulation);

  /// Starts the SDK. `completion` runs on a report thread after the latency, once per call.
  void initialize(std::function<void(const InitializationStatus&)> completion);

  /// The behaviour settings now in force.
  AdSimulation simulation() const;
  /// Settings from the shipped resource; ignored (with a log line) once settings are pinned. The thread
  /// count is fixed when the network is made.
  void useSettings(const AdSimulation& simulation);
  /// Settings that later useSettings calls do not replace (tests).
  void pinSettings(const AdSimulation& simulation);

  /// Blocks until no report is waiting or being delivered, or `timeout` passes; true when idle.
  bool waitIdle(std::chrono::nanoseconds timeout = std::chrono::seconds(10));
  /// Holds back every report until released (see AdReportThreads::hold); for tests that line up calls.
  void holdReports(bool held) { threads_.hold(held); }
  /// True on one of the network's report threads.
  bool isReportThread() const;
  /// Delivers the reports that are due when the network has no report threads (the web build, whose
  /// main loop calls this every frame); returns how many ran.
  std::size_t runDueReports() { return threads_.runDue(); }
  /// Seconds until the next report falls due (0: one is due now; infinity: none waits), on the clock in use.
  double secondsToNextReport() const;

  /// Scripted and autoplayed runs step game time without sleeping: from now on the network's time (report
  /// latency, the countdown of a full-screen ad, the simulated viewer's watching) stands still between
  /// advanceTime calls instead of following the wall clock. Call it before the first ad is asked for.
  void useSteppedTime();
  /// Back to the wall clock, as when a script hands the window to the player; what is on its way keeps
  /// what is left of its delay.
  void useRealTime();
  /// True while time is stepped.
  bool steppedTime() const { return threads_.steppedTime(); }
  /// Stepped time: moves the network's clock on by `seconds`, then waits until every report that has
  /// fallen due was delivered (and what it queued for the main thread is queued), so that the frame the
  /// driver steps next sees them all, whatever the threads' timing. False when that took over `timeout`.
  bool advanceTime(double seconds, std::chrono::nanoseconds timeout = std::chrono::seconds(10));

  /// What is on screen now.
  AdScreen screen() const;
  /// Grows by one whenever what is on screen changes (banners appear or go, a full-screen ad opens or
  /// closes), so that a display knows when to draw again; the countdown is read from screen().
  std::uint64_t screenVersion() const { return screenVersion_.load(std::memory_order_acquire); }
  /// The viewer presses the close control of the full-screen ad. False when none is shown.
  bool closeFullScreen();
  /// The viewer taps the topmost visible banner, which opens its landing page. False when none is shown
  /// or the screen is already covered.
  bool tapBanner();
  /// A press at window pixel (x, y) in a window of this size: the close control closes the full-screen ad,
  /// a banner strip opens its landing page. True when the ad display took the press (a full-screen ad
  /// takes every press).
  bool pointerPressed(int x, int y, int windowWidth, int windowHeight);
  /// The viewer presses the device's back key. A full-screen ad (or a banner's landing page) takes it
  /// and closes as by its close control, with the reward only when its countdown had run out; banners
  /// alone leave the key to the game. True when the ad display took the key.
  bool backKeyPressed();

  /// Runs `hook` on the report thread after every report task (nullptr removes it), so that a window loop
  /// asleep while waiting for input can be woken (for instance by pushing an event) to run the raises the
  /// report queued for the main thread, and to redraw the ad display. The hook must be quick and safe from
  /// any thread.
  void setReportHook(std::function<void()> hook);

  /// What the network has done so far.
  AdNetworkCounters counters() const;

  // ---- for the network's own ad objects ----

  /// A fresh strand id for one ad object's reports.
  std::uint64_t newStrand() { return nextStrand_.fetch_add(1, std::memory_order_relaxed); }
  /// Runs `task` on a report thread after the latency plus `extra`, in order within `strand`.
  void post(std::uint64_t strand, std::function<void()> task, std::chrono::nanoseconds extra = {});
  /// Decides the outcome of one load for `adUnitId`: nothing when it fills, otherwise the error.
  std::optional<AdError> decideLoad(const std::string& adUnitId);
  /// Counts a show attempt and returns the failure the settings call for, if any.
  std::optional<AdError> decideShow();
  /// Whether the simulated viewer watches this showing to its end (drawn by the watch-to-end rate).
  bool decideWatchToEnd();
  /// Counts one report delivered to handlers.
  void countDelivered(const char* kind);
  /// Counts one granted reward.
  void countReward();
  /// Puts `owner` on the full screen. False when something already covers it.
  bool claimFullScreen(std::weak_ptr<AdFullScreenOwner> owner, FullScreenView view);
  /// Takes `owner` off the full screen if it is there; true when it was.
  bool releaseFullScreen(const AdFullScreenOwner* owner);
  /// Registers a banner view so that screen() lists it while visible.
  void addBanner(std::weak_ptr<BannerView> banner);
  /// Something on screen changed.
  void screenChanged() { screenVersion_.fetch_add(1, std::memory_order_acq_rel); }

 private:
  struct FullScreenSlot {
    std::weak_ptr<AdFullScreenOwner> owner;
    const AdFullScreenOwner* raw = nullptr;
    FullScreenView view;
    std::chrono::nanoseconds shownAt;  // on the report threads' clock
  };

  /// Seconds since the full-screen ad went up. Needs mutex_.
  double secondsShown() const;

  mutable std::mutex mutex_;
  AdSimulation simulation_;
  bool pinned_ = false;
  std::shared_ptr<const std::function<void()>> reportHook_;
  std::mt19937 random_;
  AdNetworkCounters counters_;
  std::optional<FullScreenSlot> fullScreen_;
  std::vector<std::weak_ptr<BannerView>> banners_;
  std::atomic<std::uint64_t> screenVersion_{0};
  std::atomic<std::uint64_t> nextStrand_{1};
  AdReportThreads threads_;  // last: stops before the rest goes
};

}  // namespace platform
