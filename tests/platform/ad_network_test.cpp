// Tests of the simulated ad network SDK: settings, loads, shows, the viewer, banners, report threads.
// ctest-labels: threaded
#include "platform/ad_network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/ad_banner_view.h"
#include "platform/ad_full_screen.h"
#include "platform/ad_report_threads.h"
#include "platform/ad_screen.h"
#include "platform/ad_simulation.h"
#include "platform/ad_test_units.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// A unit outside ad_test_units. Its loads follow the fill rate, while the test units load even at
// a rate of 0, so tests that need a "No fill." outcome use this id.
const std::string kOtherUnit = "ca-app-pub-0000000000000000/1111111111";

// Records the reports of ad objects with the thread each one came on.
class Recorder {
 public:
  // The recorder must be constructed on the test's own thread, because mainThread_ is captured
  // during construction. It must also outlive the reports of what it is attached to, since the
  // handlers hold a bare this; the tests declare it before the ad and settle before it goes out of
  // scope.
  explicit Recorder(std::shared_ptr<AdNetwork> network) : network_(std::move(network)) {}

  // Runs on report threads, possibly while the test thread reads, so the list and the flag share
  // one mutex.
  void note(const std::string& what) {
    std::lock_guard lock(mutex_);
    events_.push_back(what);
    // The flag starts true and drops to false for good on the first report that arrives on the
    // constructing thread or on a thread the network does not count as its own. One stray report
    // therefore fails allOnReportThreads() however many good ones follow.
    if (std::this_thread::get_id() == mainThread_ || !network_->isReportThread()) offThread_ = false;
  }
  // Returns a copy taken under the lock, so a test compares a fixed snapshot while later reports
  // may still be appended.
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool allOnReportThreads() const {
    std::lock_guard lock(mutex_);
    return offThread_;
  }

  // Turns each event into a short string so that a whole run can be compared as one vector. Load
  // failures carry their message, show failures their numeric code, and rewards their type, as in
  // "reward:hint". Attach before loadAd() or show(), or an early report can be missed.
  void attach(FullScreenAd& ad) {
    ad.onAdLoaded.add([this](FullScreenAd&, const AdEventArgs&) { note("loaded"); });
    ad.onAdFailedToLoad.add(
        [this](FullScreenAd&, const AdErrorEventArgs& e) { note("failedToLoad:" + e.error.getMessage()); });
    ad.onAdOpening.add([this](FullScreenAd&, const AdEventArgs&) { note("opening"); });
    ad.onAdFailedToShow.add(
        [this](FullScreenAd&, const AdErrorEventArgs& e) { note("failedToShow:" + std::to_string(e.error.code)); });
    ad.onUserEarnedReward.add([this](FullScreenAd&, const Reward& r) { note("reward:" + r.type); });
    ad.onAdClosed.add([this](FullScreenAd&, const AdEventArgs&) { note("closed"); });
  }
  // Banners get the same strings as full-screen ads, but have no handlers here for failed shows or
  // rewards.
  void attach(BannerView& view) {
    view.onAdLoaded.add([this](BannerView&, const AdEventArgs&) { note("loaded"); });
    view.onAdFailedToLoad.add(
        [this](BannerView&, const AdErrorEventArgs& e) { note("failedToLoad:" + e.error.getMessage()); });
    view.onAdOpening.add([this](BannerView&, const AdEventArgs&) { note("opening"); });
    view.onAdClosed.add([this](BannerView&, const AdEventArgs&) { note("closed"); });
  }

 private:
  std::shared_ptr<AdNetwork> network_;
  const std::thread::id mainThread_ = std::this_thread::get_id();
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
  // True means that no report has broken the thread rule so far, which includes the case of no
  // reports at all.
  bool offThread_ = true;
};

// The baseline for most tests. With no latency, reports are due at once. With 0 ad seconds the
// countdown has already run out when the ad opens, so closing a rewarded ad by hand earns its
// reward. Without autoClose an ad stays up until the test closes it. The fill rate keeps its
// default of 1.0.
AdSimulation instant() {
  AdSimulation sim;
  sim.latencySeconds = 0;
  sim.adSeconds = 0;
  sim.autoClose = false;
  sim.threads = 3;
  return sim;
}

class AdNetworkTest : public ::testing::Test {
 protected:
  // A new network for every test, so counters, screen and settings start fresh and exact counts
  // can be asserted.
  void SetUp() override { network = AdNetwork::installForTest(instant()); }
  void TearDown() override {
    // Drains the remaining reports before the network is uninstalled; a report that never finishes
    // shows up here as a failure of the test that caused it.
    EXPECT_TRUE(network->waitIdle());
    AdNetwork::install(nullptr);
  }
  // Waits until no report is pending, including delayed ones. ASSERT_TRUE returns from settle()
  // alone, so after a timeout the calling test records the failure and continues.
  void settle() { ASSERT_TRUE(network->waitIdle(5s)); }
  // Uses the rewarded test unit, so it loads whatever the fill rate is. The recorder is attached
  // before the load, which makes "loaded" the first event in the tests that call this helper.
  std::shared_ptr<RewardedAd> loadedRewarded(Recorder& recorder) {
    auto ad = RewardedAd::create(std::string(ad_test_units::kRewarded), network);
    recorder.attach(*ad);
    ad->loadAd(AdRequest::defaultRequest());
    settle();
    return ad;
  }
  // Replaces the pinned settings. useSettings() would not do here, because a network from
  // installForTest() ignores it, as CurrentIsMadeOnceAndReplacedByInstall checks.
  void repin(const AdSimulation& sim) { network->pinSettings(sim); }
  /// The instant network, but every report comes this many seconds after its cause.
  void repinWithLatency(double seconds) {
    AdSimulation sim = instant();
    sim.latencySeconds = seconds;
    repin(sim);
  }
  /// A banner of the test unit at the bottom, its reports going to recorder.
  std::shared_ptr<BannerView> recordedBanner(Recorder& recorder) {
    auto view =
        BannerView::create(std::string(ad_test_units::kBanner), AdSize::SmartBanner, AdPosition::Bottom, network);
    recorder.attach(*view);
    return view;
  }

  // Shared with the recorders and ads of a test. As a fixture member it outlives the locals of the
  // test body.
  std::shared_ptr<AdNetwork> network;
};

// ---- settings ----

TEST(AdSimulationSettings, ReadsPresentMembersAndKeepsTheRest) {
  AdSimulation sim;
  // Set to a value that the JSON does not mention, to prove that reading leaves absent members
  // alone instead of resetting them to defaults.
  sim.adSeconds = 7;
  const auto json =
      nlohmann::json::parse(R"({"fillRate":0.25,"latencySeconds":0.5,"showFailureRate":0.05,"watchToEndRate":0.9,)"
                            R"("autoClose":false,"threads":4,"seed":9})");
  // The result is an error text. BadMembersAreNamedAndChangeNothing looks inside it for the name
  // of the rejected member.
  ASSERT_EQ(readAdSimulation(json, sim), "");
  EXPECT_DOUBLE_EQ(sim.fillRate, 0.25);
  EXPECT_DOUBLE_EQ(sim.latencySeconds, 0.5);
  EXPECT_DOUBLE_EQ(sim.showFailureRate, 0.05);
  EXPECT_DOUBLE_EQ(sim.watchToEndRate, 0.9);
  EXPECT_FALSE(sim.autoClose);
  EXPECT_EQ(sim.threads, 4);
  EXPECT_EQ(sim.seed, 9u);
  EXPECT_DOUBLE_EQ(sim.adSeconds, 7);  // absent: kept
}

// The booleans are another way to write the extreme rates: "failToShow":true reads as a
// showFailureRate of 1.0, and "watchToEnd":false as a watchToEndRate of 0.0.
TEST(AdSimulationSettings, BooleanShorthandsSetTheRates) {
  struct Case {
    const char* json;
    double showFailureRate, watchToEndRate;
  };
  // Each shorthand both ways, from settings that start at the other end.
  const Case cases[] = {
      {R"({"failToShow":true,"watchToEnd":false})", 1.0, 0.0},
      {R"({"failToShow":false,"watchToEnd":true})", 0.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    AdSimulation sim;
    // Starting from the opposite end makes a shorthand that does nothing fail. Where 1.0 is
    // expected the rate starts at 0.0, and the other way round.
    sim.showFailureRate = 1.0 - c.showFailureRate;
    sim.watchToEndRate = 1.0 - c.watchToEndRate;
    ASSERT_EQ(readAdSimulation(nlohmann::json::parse(c.json), sim), "");
    EXPECT_DOUBLE_EQ(sim.showFailureRate, c.showFailureRate);
    EXPECT_DOUBLE_EQ(sim.watchToEndRate, c.watchToEndRate);
  }
}

// Reads the settings file in the content directory with the same reader, so an edit that puts a
// bad member into its "simulation" object fails here.
TEST(AdSimulationSettings, ShippedSettingsRead) {
  nlohmann::json json;
  std::ifstream file(std::string(TANGRAM_CONTENT_DIR) + "/AdMobSettings.json");
  ASSERT_TRUE(file.good());
  file >> json;
  // Checked before indexing, because operator[] on a non-const json object inserts a null for a
  // missing key, and the reader would then be given that null.
  ASSERT_TRUE(json.contains("simulation"));
  AdSimulation sim;
  EXPECT_EQ(readAdSimulation(json["simulation"], sim), "");
}

TEST(AdSimulationSettings, BadMembersAreNamedAndChangeNothing) {
  struct Case {
    const char* json;
    const char* fragment;
  };
  // Covers values out of range (1.5, -1, 2, 0), values of the wrong type, a fraction where a whole
  // number is needed, and a root that is not an object. Where the fragment holds only the quoted
  // name, the rest of the message is free to change.
  const Case cases[] = {
      {R"({"fillRate":1.5})", "\"fillRate\""},
      {R"({"fillRate":"high"})", "\"fillRate\" must be a number"},
      {R"({"latencySeconds":-1})", "\"latencySeconds\""},
      {R"({"failToShow":1})", "\"failToShow\" must be true or false"},
      {R"({"watchToEnd":"yes"})", "\"watchToEnd\""},
      {R"({"showFailureRate":2})", "\"showFailureRate\""},
      {R"({"threads":0})", "\"threads\""},
      {R"({"threads":2.5})", "\"threads\" must be a whole number"},
      {R"([1,2])", "must be a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    AdSimulation sim;
    // A value set beforehand, so the check below can tell an untouched setting from one
    // overwritten by a rejected value such as 1.5.
    sim.fillRate = 0.5;
    const std::string error = readAdSimulation(nlohmann::json::parse(c.json), sim);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    EXPECT_DOUBLE_EQ(sim.fillRate, 0.5);
    // Compared with a default-constructed object instead of a literal, so the default thread count
    // can change without breaking this test.
    EXPECT_EQ(sim.threads, AdSimulation{}.threads);
  }
}

// ---- initialization ----

TEST_F(AdNetworkTest, InitializeCompletesOncePerCallOnAReportThreadWithAStatusText) {
  std::mutex mutex;
  std::vector<std::string> texts;
  // Atomic because the two callbacks may run on different report threads. They capture these
  // locals by reference, so settle() has to come before the end of the test.
  std::atomic<bool> onReportThread{true};
  const auto main = std::this_thread::get_id();
  for (int i = 0; i < 2; ++i) {
    network->initialize([&](const InitializationStatus& status) {
      if (std::this_thread::get_id() == main || !network->isReportThread()) onReportThread = false;
      std::lock_guard lock(mutex);
      texts.push_back(status.toString());
    });
  }
  settle();
  // Two calls give two completions: a repeated initialize() still reports back and is still
  // counted. The size is asserted first because texts[0] is read next.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("Ready"), std::string::npos) << texts[0];
  EXPECT_TRUE(onReportThread);
  EXPECT_EQ(network->counters().initializations, 2u);
}

// ---- loads ----

TEST_F(AdNetworkTest, LoadOutcomesFollowTheUnitAndTheFillRate) {
  struct Case {
    std::string unit;
    double fillRate;
    std::string expected;
  };
  // The two test units are tried at a fill rate of 0, where the other unit gets "No fill."; at a
  // rate of 1 the other unit loads as well.
  const Case cases[] = {
      {std::string(ad_test_units::kRewarded), 0.0, "loaded"},
      {std::string(ad_test_units::kInterstitial), 0.0, "loaded"},
      {kOtherUnit, 0.0, "failedToLoad:No fill."},
      {kOtherUnit, 1.0, "loaded"},
      {"", 1.0, "failedToLoad:Invalid request: the ad unit id is empty."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit + " fill " + std::to_string(c.fillRate));
    AdSimulation sim = instant();
    sim.fillRate = c.fillRate;
    repin(sim);
    Recorder recorder(network);
    auto ad = RewardedAd::create(c.unit, network);
    recorder.attach(*ad);
    ad->loadAd(AdRequest::defaultRequest());
    settle();
    EXPECT_EQ(recorder.events(), std::vector<std::string>{c.expected});
    // The ad's own state has to agree with what was reported: loaded after "loaded", and not
    // loaded after either kind of failure.
    EXPECT_EQ(ad->isLoaded(), c.expected == "loaded");
    EXPECT_TRUE(recorder.allOnReportThreads());
  }
}

// The same rule as for full-screen test units: the fill rate does not apply to the banner test
// unit.
TEST_F(AdNetworkTest, BannerTestUnitFillsAtZeroFillRate) {
  AdSimulation sim = instant();
  sim.fillRate = 0;
  repin(sim);
  Recorder recorder(network);
  auto view = recordedBanner(recorder);
  view->loadAd(AdRequest::defaultRequest());
  settle();
  EXPECT_EQ(recorder.events(), std::vector<std::string>{"loaded"});
}

TEST_F(AdNetworkTest, FillRateIsRoughlyHonouredAndRepeatableBySeed) {
  // Pinning settings restarts the random sequence from the seed. That is why the second run(5)
  // below repeats the first exactly, although 400 draws lie between their starting points.
  auto run = [&](std::uint32_t seed) {
    AdSimulation sim = instant();
    sim.fillRate = 0.3;
    sim.seed = seed;
    repin(sim);
    std::vector<bool> outcomes;
    // decideLoad() returns an optional that holds a value when the load is refused, so the
    // negation records true for a fill. Asking it directly avoids creating 400 ads.
    for (int i = 0; i < 400; ++i) outcomes.push_back(!network->decideLoad(kOtherUnit).has_value());
    return outcomes;
  };
  const auto first = run(5);
  EXPECT_EQ(first, run(5));
  EXPECT_NE(first, run(6));
  // At a rate of 0.3, 400 draws give 120 fills on average with a standard deviation of about 9.
  // The limits of 80 and 160 lie more than four deviations away, and with a fixed seed the count
  // does not vary between runs.
  const auto fills = std::count(first.begin(), first.end(), true);
  EXPECT_GT(fills, 80);
  EXPECT_LT(fills, 160);
}

TEST_F(AdNetworkTest, ReportsWaitForTheLatency) {
  repinWithLatency(0.05);
  // The value -1 means that nothing has arrived, so a missing report fails the comparison with 50
  // below.
  std::atomic<long long> arrivedAfterMs{-1};
  // Taken before the load is requested, so the measured time cannot be shorter than the latency.
  // The cast to milliseconds drops fractions: 49.9 ms would read as 49 and fail.
  const auto start = std::chrono::steady_clock::now();
  auto ad = RewardedAd::create(std::string(ad_test_units::kRewarded), network);
  ad->onAdLoaded.add([&](FullScreenAd&, const AdEventArgs&) {
    arrivedAfterMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  });
  ad->loadAd(AdRequest::defaultRequest());
  // The ad counts as loaded once the delayed outcome arrives, not when loadAd() returns.
  EXPECT_FALSE(ad->isLoaded());
  settle();
  EXPECT_GE(arrivedAfterMs.load(), 50);
}

TEST_F(AdNetworkTest, DestroyedAdReportsNothingMore) {
  // Long enough for destroy() to run while the load is still pending. With no latency the report
  // could get in first.
  repinWithLatency(0.2);
  Recorder recorder(network);
  auto ad = InterstitialAd::create(std::string(ad_test_units::kInterstitial), network);
  recorder.attach(*ad);
  ad->loadAd(AdRequest::defaultRequest());
  ad->destroy();
  // Waits until nothing is pending, so a report that survived destroy() would be in the recorder
  // by now.
  settle();
  EXPECT_TRUE(recorder.events().empty());
  EXPECT_FALSE(ad->isLoaded());
  EXPECT_EQ(ad->state(), FullScreenAd::State::Destroyed);
}

TEST_F(AdNetworkTest, SecondLoadWhileLoadingIsRefusedAndTheFirstStillCompletes) {
  // The latency keeps the first load pending while the second call is made; without it the first
  // might have finished already.
  repinWithLatency(0.05);
  Recorder recorder(network);
  auto ad = RewardedAd::create(std::string(ad_test_units::kRewarded), network);
  recorder.attach(*ad);
  ad->loadAd(AdRequest::defaultRequest());
  ad->loadAd(AdRequest::defaultRequest());
  settle();
  const auto events = recorder.events();
  ASSERT_EQ(events.size(), 2u);
  // Reports of one ad come in the order of the calls that caused them.
  EXPECT_EQ(events[0], "loaded");
  // rfind with position 0 tests for a prefix, so the message may go on after these words.
  EXPECT_EQ(events[1].rfind("failedToLoad:A load is already under way", 0), 0u) << events[1];
  EXPECT_TRUE(ad->isLoaded());
}

TEST_F(AdNetworkTest, HeldReportsWaitForTheReleaseAndAreCounted) {
  Recorder recorder(network);
  // Held before the load is requested, so the report cannot slip out first.
  network->holdReports(true);
  auto ad = RewardedAd::create(std::string(ad_test_units::kRewarded), network);
  recorder.attach(*ad);
  ad->loadAd(AdRequest::defaultRequest());
  // A held report still counts as pending, so the wait has to time out. The limit is short because
  // the full 20 ms passes on every run.
  EXPECT_FALSE(network->waitIdle(20ms));
  EXPECT_TRUE(recorder.events().empty());
  // The state moves together with the report: while that is held, the ad does not count as loaded.
  EXPECT_FALSE(ad->isLoaded());
  network->holdReports(false);
  settle();
  EXPECT_EQ(recorder.events(), std::vector<std::string>{"loaded"});
  const auto counters = network->counters();
  EXPECT_EQ(counters.delivered.at("loaded"), 1u);
  // Delivered reports are counted by plain name without the message. A name has no entry until its
  // first delivery, hence count() here and not at(), which would throw.
  EXPECT_EQ(counters.delivered.count("failedToLoad"), 0u);
}

TEST_F(AdNetworkTest, ReportHookRunsOnAReportThreadAfterEveryReport) {
  std::atomic<int> calls{0};
  // Here true means that a violation was seen, the reverse of the recorder's flag with a similar
  // name.
  std::atomic<bool> offThread{false};
  const auto main = std::this_thread::get_id();
  // The hook captures locals of this test while the network lives on until TearDown(), so it is
  // cleared again before the test ends.
  network->setReportHook([&] {
    calls.fetch_add(1);
    if (std::this_thread::get_id() == main || !network->isReportThread()) offThread = true;
  });
  Recorder recorder(network);
  auto ad = loadedRewarded(recorder);
  ad->show();
  settle();
  network->closeFullScreen();
  settle();
  EXPECT_EQ(recorder.events().size(), 4u);  // loaded, opening, reward, closed
  EXPECT_EQ(calls.load(), 4);
  EXPECT_FALSE(offThread);
  network->setReportHook(nullptr);
  ad->show();  // fails: already shown, one more report, no hook
  settle();
  EXPECT_EQ(calls.load(), 4);
  EXPECT_EQ(recorder.events().size(), 5u);
}

// ---- full-screen shows ----

TEST_F(AdNetworkTest, ShowFailuresCarryTheirReason) {
  Recorder recorder(network);
  auto notLoaded = RewardedAd::create(std::string(ad_test_units::kRewarded), network);
  recorder.attach(*notLoaded);
  notLoaded->show();
  settle();
  EXPECT_EQ(recorder.events(), std::vector<std::string>{"failedToShow:" + std::to_string(AdErrorCode::NotReady)});
  EXPECT_FALSE(network->screen().fullScreen.has_value());
}

TEST_F(AdNetworkTest, RewardedClosedAfterTheCountdownGrantsTheRewardBeforeClosing) {
  Recorder recorder(network);
  auto ad = loadedRewarded(recorder);
  ad->show();
  // Waits for the opening report only. The ad itself stays up, because the baseline settings have
  // no automatic viewer.
  settle();
  const AdScreen shown = network->screen();
  ASSERT_TRUE(shown.fullScreen.has_value());
  EXPECT_EQ(shown.fullScreen->kind, FullScreenKind::Rewarded);
  EXPECT_TRUE(shown.fullScreen->testUnit);
  EXPECT_EQ(shown.fullScreen->label, "Test advertisement");
  // A successful show uses the ad up, so it stops being loaded while it is still on screen.
  EXPECT_FALSE(ad->isLoaded());
  // Returns whether there was something to close. The second call further down finds an empty
  // screen and returns false, so it adds neither a reward nor a "closed".
  ASSERT_TRUE(network->closeFullScreen());
  settle();
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"loaded", "opening", "reward:hint", "closed"}));
  EXPECT_FALSE(network->screen().fullScreen.has_value());
  EXPECT_FALSE(network->closeFullScreen());
  EXPECT_TRUE(recorder.allOnReportThreads());
  EXPECT_EQ(network->counters().rewards, 1u);
}

TEST_F(AdNetworkTest, RewardedClosedBeforeTheCountdownEndsGrantsNothing) {
  AdSimulation sim = instant();
  // A countdown that cannot end within the test. The range checked below allows for the time that
  // settle() takes: up to 10 seconds may pass before it fails.
  sim.adSeconds = 1000;
  repin(sim);
  Recorder recorder(network);
  auto ad = loadedRewarded(recorder);
  ad->show();
  settle();
  const AdScreen shown = network->screen();
  ASSERT_TRUE(shown.fullScreen.has_value());
  EXPECT_GT(shown.fullScreen->secondsLeft, 990);
  EXPECT_LE(shown.fullScreen->secondsLeft, 1000);
  ASSERT_TRUE(network->closeFullScreen());
  settle();
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST_F(AdNetworkTest, AnAdShowsOnlyOnce) {
  Recorder recorder(network);
  auto ad = loadedRewarded(recorder);
  ad->show();
  // The second show comes while the first ad is up and is refused as AlreadyUsed, not
  // AlreadyShowing: an ad's own state is reported ahead of the covered screen. The third, made
  // right after the close without settling, is still reported after "reward:hint" and "closed",
  // because one ad's reports keep their order.
  ad->show();
  settle();
  network->closeFullScreen();
  ad->show();
  settle();
  const std::string used = "failedToShow:" + std::to_string(AdErrorCode::AlreadyUsed);
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"loaded", "opening", used, "reward:hint", "closed", used}));
}

TEST_F(AdNetworkTest, SimulatedShowFailureKeepsTheAdLoaded) {
  AdSimulation sim = instant();
  // A rate of 1 makes every show fail. Unlike a show that succeeds, the failure does not use the
  // ad up, so the caller may try again without another load.
  sim.showFailureRate = 1;
  repin(sim);
  Recorder recorder(network);
  auto ad = loadedRewarded(recorder);
  ad->show();
  settle();
  EXPECT_EQ(recorder.events(),
            (std::vector<std::string>{"loaded", "failedToShow:" + std::to_string(AdErrorCode::SimulatedShowFailure)}));
  EXPECT_TRUE(ad->isLoaded());
  EXPECT_FALSE(network->screen().fullScreen.has_value());
}

TEST_F(AdNetworkTest, ASecondFullScreenAdCannotCoverTheFirst) {
  // Two recorders keep the reports of the two ads apart. Their order relative to each other is not
  // fixed, since the reports may run on different threads.
  Recorder first(network), second(network);
  auto a = loadedRewarded(first);
  auto b = InterstitialAd::create(std::string(ad_test_units::kInterstitial), network);
  second.attach(*b);
  b->loadAd(AdRequest::defaultRequest());
  settle();
  a->show();
  b->show();
  settle();
  EXPECT_EQ(second.events(),
            (std::vector<std::string>{"loaded", "failedToShow:" + std::to_string(AdErrorCode::AlreadyShowing)}));
  // The refused ad stays loaded and can be shown once the first one has closed.
  EXPECT_TRUE(b->isLoaded());
  ASSERT_EQ(network->screen().fullScreen->kind, FullScreenKind::Rewarded);
}

TEST_F(AdNetworkTest, SimulatedViewerClosesByItself) {
  struct Case {
    double watchToEndRate;
    std::vector<std::string> expected;
  };
  // The ad lasts 0 seconds, so closing it by hand would earn the reward. The second case still
  // gets none, which shows that for the simulated viewer watchToEndRate decides and not the
  // countdown.
  const Case cases[] = {
      {1.0, {"loaded", "opening", "reward:hint", "closed"}},
      {0.0, {"loaded", "opening", "closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.watchToEndRate);
    AdSimulation sim = instant();
    sim.autoClose = true;
    sim.watchToEndRate = c.watchToEndRate;
    repin(sim);
    Recorder recorder(network);
    auto ad = loadedRewarded(recorder);
    ad->show();
    // This one wait covers the opening, the viewer's own close and the reports that follow from
    // it.
    settle();
    EXPECT_EQ(recorder.events(), c.expected);
    EXPECT_FALSE(network->screen().fullScreen.has_value());
  }
}

// A driver stepping game time: nothing moves while it waits, and each advance delivers exactly what fell due.
TEST_F(AdNetworkTest, SteppedTimeRunsLatencyCountdownAndViewerOnTheDriversSteps) {
  AdSimulation sim = instant();
  sim.latencySeconds = 0.3;
  sim.adSeconds = 5;
  sim.autoClose = true;
  sim.watchToEndRate = 1;
  repin(sim);
  // From here latency, countdown and viewer follow advanceTime(). The settings are pinned first,
  // and nothing is pending at the switch.
  network->useSteppedTime();
  ASSERT_TRUE(network->steppedTime());
  Recorder recorder(network);
  auto ad = RewardedAd::create(std::string(ad_test_units::kRewarded), network);
  recorder.attach(*ad);
  ad->loadAd(AdRequest::defaultRequest());
  std::this_thread::sleep_for(400ms);  // wall time passes, game time does not
  EXPECT_TRUE(recorder.events().empty());
  ASSERT_TRUE(network->advanceTime(0.2));
  EXPECT_TRUE(recorder.events().empty());
  // Game time is now 0.4 s, past the 0.3 s latency; after the first step it was 0.2 s, so the
  // report was not yet due.
  ASSERT_TRUE(network->advanceTime(0.2));
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"loaded"}));  // no waiting: the advance delivered it

  ad->show();
  // The ad opened when show() was called, so 5 - 2 = 3 seconds are left. The opening report fell
  // due 0.3 s into this step and was delivered by it.
  ASSERT_TRUE(network->advanceTime(2));
  ASSERT_TRUE(network->screen().fullScreen.has_value());
  EXPECT_DOUBLE_EQ(network->screen().fullScreen->secondsLeft, 3);
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"loaded", "opening"}));
  ASSERT_TRUE(network->advanceTime(3.2));  // 5.2 s: the viewer closes it at 5 s plus the latency
  ASSERT_TRUE(network->screen().fullScreen.has_value());
  // 5.2 s after the show the countdown has run out, and it stops at 0 instead of going to -0.2.
  EXPECT_DOUBLE_EQ(network->screen().fullScreen->secondsLeft, 0);
  // 5.4 s after the show, past the close at 5.3 s. The screen changes at once, but the reports of
  // the close have a latency of their own, so the recorder still ends with "opening".
  ASSERT_TRUE(network->advanceTime(0.2));
  EXPECT_FALSE(network->screen().fullScreen.has_value());
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"loaded", "opening"}));
  ASSERT_TRUE(network->advanceTime(0.3));
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"loaded", "opening", "reward:hint", "closed"}));
}

// Zero ad seconds mean that the countdown is over at once, and still no reward is reported: that
// belongs to the rewarded kind.
TEST_F(AdNetworkTest, InterstitialClosesWithoutReward) {
  AdSimulation sim = instant();
  sim.autoClose = true;
  repin(sim);
  Recorder recorder(network);
  auto ad = InterstitialAd::create(std::string(ad_test_units::kInterstitial), network);
  recorder.attach(*ad);
  ad->loadAd(AdRequest::defaultRequest());
  settle();
  ad->show();
  settle();
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"loaded", "opening", "closed"}));
}

// ---- banners ----

TEST_F(AdNetworkTest, BannerShowsItselfWhenLoadedAndHidesAndShowsAgain) {
  Recorder recorder(network);
  auto view = recordedBanner(recorder);
  EXPECT_TRUE(network->screen().banners.empty());
  // Taken before the load, to show that the version grows when the banner appears. A reader can
  // compare versions instead of whole screens.
  const auto versionBefore = network->screenVersion();
  view->loadAd(AdRequest::defaultRequest());
  settle();
  ASSERT_EQ(network->screen().banners.size(), 1u);
  EXPECT_EQ(network->screen().banners[0].position, AdPosition::Bottom);
  EXPECT_GT(network->screenVersion(), versionBefore);
  // hide(), show() and destroy() change the screen before they return, so no settle() is needed
  // between these checks. They add no reports either, as the final comparison shows.
  view->hide();
  EXPECT_TRUE(network->screen().banners.empty());
  EXPECT_TRUE(view->isLoaded());
  view->show();
  EXPECT_EQ(network->screen().banners.size(), 1u);
  view->destroy();
  EXPECT_TRUE(network->screen().banners.empty());
  EXPECT_EQ(recorder.events(), std::vector<std::string>{"loaded"});
}

TEST_F(AdNetworkTest, BannerReloadDropsTheEarlierLoadsReport) {
  repinWithLatency(0.05);
  Recorder recorder(network);
  auto view = recordedBanner(recorder);
  view->loadAd(AdRequest::defaultRequest());
  // Here a banner differs from a full-screen ad, which refuses a second load while one is pending.
  // The later load replaces the earlier one, and a single "loaded" arrives.
  view->loadAd(AdRequest::defaultRequest());
  settle();
  EXPECT_EQ(recorder.events(), std::vector<std::string>{"loaded"});
}

TEST_F(AdNetworkTest, BannerTapOpensItsLandingPageUntilClosed) {
  Recorder recorder(network);
  auto view = recordedBanner(recorder);
  // Before the load there is no strip on screen, so the tap hits nothing and returns false.
  EXPECT_FALSE(network->tapBanner());
  view->loadAd(AdRequest::defaultRequest());
  settle();
  // The landing page covers the screen before tapBanner() returns, which is why the second tap
  // fails without a settle() in between.
  ASSERT_TRUE(network->tapBanner());
  EXPECT_FALSE(network->tapBanner());  // the screen is covered
  ASSERT_EQ(network->screen().fullScreen->kind, FullScreenKind::BannerLanding);
  ASSERT_TRUE(network->closeFullScreen());
  settle();
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST_F(AdNetworkTest, PressesReachTheCloseControlAndTheBannerStrip) {
  const int w = 1080, h = 1920;
  // Press positions are derived from the same layout for the same window size, so the test does
  // not break when the strip or the close control moves.
  const AdLayout layout = adLayout(w, h);
  Recorder recorder(network);
  auto view = recordedBanner(recorder);
  view->loadAd(AdRequest::defaultRequest());
  settle();
  // The result tells whether the ads took the press. False leaves it to the game.
  EXPECT_FALSE(network->pointerPressed(w / 2, h / 2, w, h));  // nothing covers the middle
  ASSERT_TRUE(network->pointerPressed(w / 2, layout.bannerBottom.y + 2, w, h));
  ASSERT_TRUE(network->screen().fullScreen.has_value());
  EXPECT_TRUE(network->pointerPressed(w / 2, h / 2, w, h));  // the full screen takes the press...
  EXPECT_TRUE(network->screen().fullScreen.has_value());     // ...without closing
  // One pixel inside the corner of the close control. The page goes at once; its "closed" report
  // needs the settle() below.
  EXPECT_TRUE(network->pointerPressed(layout.closeControl.x + 1, layout.closeControl.y + 1, w, h));
  EXPECT_FALSE(network->screen().fullScreen.has_value());
  settle();
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST_F(AdNetworkTest, TheBackKeyClosesWhatCoversTheScreenAsTheCloseControlDoesAndLeavesBannersToTheGame) {
  struct Case {
    const char* name;
    double adSeconds;
    std::vector<std::string> events;
  };
  // The same close on either side of the countdown: with 1000 seconds to go there is no reward,
  // with 0 seconds it comes before "closed".
  const Case cases[] = {
      {"countdown still running", 1000, {"loaded", "opening", "closed"}},
      {"countdown run out", 0, {"loaded", "opening", "reward:hint", "closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdSimulation sim = instant();
    sim.adSeconds = c.adSeconds;
    repin(sim);
    // Also proves on the second pass that the previous case left nothing on screen.
    EXPECT_FALSE(network->backKeyPressed()) << "nothing on screen: the key is the game's";
    Recorder recorder(network);
    auto ad = loadedRewarded(recorder);
    ad->show();
    settle();
    ASSERT_TRUE(network->screen().fullScreen.has_value());
    EXPECT_TRUE(network->backKeyPressed());
    EXPECT_FALSE(network->screen().fullScreen.has_value());
    EXPECT_FALSE(network->backKeyPressed()) << "one press closes one ad";
    settle();
    EXPECT_EQ(recorder.events(), c.events);
  }

  // A banner strip leaves the key to the game; its landing page takes it.
  Recorder recorder(network);
  auto view = recordedBanner(recorder);
  view->loadAd(AdRequest::defaultRequest());
  settle();
  ASSERT_EQ(network->screen().banners.size(), 1u);
  // False although a banner is visible, so a game's own back handling keeps working above a strip.
  EXPECT_FALSE(network->backKeyPressed());
  ASSERT_TRUE(network->tapBanner());
  EXPECT_TRUE(network->backKeyPressed());
  EXPECT_FALSE(network->screen().fullScreen.has_value());
  settle();
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST(AdLayoutTest, SmartBannerHeightFollowsTheScreenHeight) {
  struct Case {
    int w, h, expected;
  };
  // The expected heights fit a scale of width / 360. 1080 wide is scale 3, so 50 becomes 150; 1536
  // wide is about 4.27, so 50 becomes 213.3 and is cut to 213. At 360 wide, a height of 400 gives
  // the lower strip of 32 and 640 gives 50. Zero width yields 0.
  const Case cases[] = {
      {360, 400, 32}, {360, 640, 50}, {1080, 1920, 150}, {720, 1280, 100}, {1536, 2048, 213}, {0, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(smartBannerHeight(c.w, c.h), c.expected);
  }
  const AdLayout layout = adLayout(1080, 1920);
  // The strip ends exactly at the bottom edge and spans the full width. The close control has to
  // reach close to the right edge and stay at least 100 pixels wide, enough for a finger.
  EXPECT_EQ(layout.bannerBottom.y + layout.bannerBottom.h, 1920);
  EXPECT_EQ(layout.bannerBottom.w, 1080);
  EXPECT_GE(layout.closeControl.x + layout.closeControl.w, 1000);
  EXPECT_GE(layout.closeControl.w, 100);
}

// ---- report threads ----

TEST(AdReportThreadsTest, OneStrandRunsInOrderAndNeverTwiceAtOnce) {
  AdReportThreads threads(4);
  std::vector<int> order;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::mutex mutex;
  for (int i = 0; i < 500; ++i) {
    // The arguments are the strand, the delay and the task. All 500 tasks share strand 7 while
    // four threads compete for them, so order and exclusion have to come from the strand. The
    // index is captured by value because the loop moves on before the task runs.
    threads.post(7, 0ns, [&, i] {
      // A nonzero count on entry means that another task of the strand is still between its two
      // counter updates.
      if (inside.fetch_add(1) != 0) overlapped = true;
      {
        std::lock_guard lock(mutex);
        order.push_back(i);
      }
      inside.fetch_sub(1);
    });
  }
  ASSERT_TRUE(threads.waitIdle(5s));
  ASSERT_EQ(order.size(), 500u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(order[i], i);
  EXPECT_FALSE(overlapped);
}

TEST(AdReportThreadsTest, DifferentStrandsRunAtOnce) {
  AdReportThreads threads(2);
  std::atomic<int> arrived{0};
  std::atomic<bool> bothInside{true};
  // Each task waits inside until the other has arrived too, which can succeed only if both run at
  // the same time. The 5 second limit turns a failure into a false flag instead of a hang.
  auto meet = [&] {
    arrived.fetch_add(1);
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (arrived.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    if (arrived.load() < 2) bothInside = false;
  };
  threads.post(1, 0ns, meet);
  threads.post(2, 0ns, meet);
  // Longer than the limit inside meet. If the strands ran one after the other, the first would
  // give up after 5 s, and the test would then fail on the flag and not on this wait.
  ASSERT_TRUE(threads.waitIdle(10s));
  EXPECT_TRUE(bothInside);
}

TEST(AdReportThreadsTest, WaitIdleCoversTasksPostedByTasksAndDelays) {
  AdReportThreads threads(2);
  std::atomic<int> ran{0};
  // When the first task ends, the second is merely waiting for its 20 ms, and the third does not
  // exist yet. An idle check that looked only at running tasks would return here with a count of
  // 1.
  threads.post(1, 0ns, [&] {
    ran.fetch_add(1);
    threads.post(2, 20ms, [&] {
      ran.fetch_add(1);
      threads.post(1, 0ns, [&] { ran.fetch_add(1); });
    });
  });
  ASSERT_TRUE(threads.waitIdle(5s));
  EXPECT_EQ(ran.load(), 3);
  EXPECT_EQ(threads.tasksRun(), 3u);
}

TEST(AdReportThreadsTest, AnEarlierDueTaskOvertakesALaterOneOfAnotherStrand) {
  // With a single thread, a task that waits for its time must not occupy that thread, or the one
  // due at once would come second.
  AdReportThreads threads(1);
  std::mutex mutex;
  std::vector<int> order;
  threads.post(1, 100ms, [&] {
    std::lock_guard l(mutex);
    order.push_back(1);
  });
  threads.post(2, 0ns, [&] {
    std::lock_guard l(mutex);
    order.push_back(2);
  });
  ASSERT_TRUE(threads.waitIdle(5s));
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(AdReportThreadsTest, SteppedTimeStartsTasksOnlyWhenAdvancedAndWaitDueCoversWhatTheyPostAtOnce) {
  AdReportThreads threads(2);
  threads.useSteppedTime();
  // Stepped time starts at zero and moves only through advance().
  EXPECT_EQ(threads.now(), 0ns);
  std::atomic<int> ran{0};
  threads.post(1, 1s, [&] {
    ran.fetch_add(1);
    threads.post(2, 0ns, [&] { ran.fetch_add(1); });
    threads.post(2, 1ms, [&] { ran.fetch_add(1); });
  });
  std::this_thread::sleep_for(50ms);
  // True at once, since nothing is due: waitDue() ignores tasks that lie in the future, while
  // waitIdle() waits for them too.
  ASSERT_TRUE(threads.waitDue(5s));
  EXPECT_EQ(ran.load(), 0);
  threads.advance(500ms);
  ASSERT_TRUE(threads.waitDue(5s));
  EXPECT_EQ(ran.load(), 0);
  // The two steps add up to the 1 s delay, so the task starts now. Its own delays count from this
  // moment, which leaves the last one due at 1.001 s.
  threads.advance(500ms);
  ASSERT_TRUE(threads.waitDue(5s));
  EXPECT_EQ(ran.load(), 2);  // the task and the one it posted for now; not the one a millisecond later
  // One task is still queued and the clock stands still, so waiting cannot make it due.
  EXPECT_FALSE(threads.waitIdle(50ms));
  threads.advance(1ms);
  ASSERT_TRUE(threads.waitDue(5s));
  EXPECT_EQ(ran.load(), 3);
  EXPECT_TRUE(threads.waitIdle(5s));
}

// Without threads (the web build) the tasks wait for runDue() on the calling thread, in the same order.
TEST(AdReportThreadsTest, WithoutThreadsRunDueDeliversInStrandAndDueOrderOnTheCallingThread) {
  AdReportThreads threads(0);
  ASSERT_TRUE(threads.onMainLoop());
  const auto main = std::this_thread::get_id();
  std::vector<int> order;
  bool elsewhere = false;
  // Builds a task that records n and checks its thread. The number is copied into the task because
  // the parameter is gone by the time the task runs.
  auto note = [&](int n) {
    return [&, n] {
      // isReportThread() is true on the main thread while runDue() is running a task there, and
      // false outside it, as the check after the posts shows.
      if (std::this_thread::get_id() != main || !threads.isReportThread()) elsewhere = true;
      order.push_back(n);
    };
  };
  threads.post(1, 0ns, note(1));
  threads.post(1, 0ns, note(2));
  threads.post(2, 0ns, [&] {
    order.push_back(3);
    threads.post(1, 0ns, note(4));  // posted by a task: runs in the same pass once due
  });
  threads.post(3, 1h, note(99));
  EXPECT_TRUE(order.empty()) << "nothing runs before the main loop asks";
  EXPECT_FALSE(threads.isReportThread());
  threads.hold(true);
  // Holding stops tasks that are already due as well; they stay queued and run after the release.
  EXPECT_EQ(threads.runDue(), 0u);
  threads.hold(false);
  // Three posted tasks and the one that the third posted make four. The task due in an hour is not
  // counted.
  EXPECT_EQ(threads.runDue(), 4u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4})) << "by due time, as posted";
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(threads.runDue(), 0u) << "the task due in an hour waits";
  EXPECT_FALSE(threads.waitIdle(10ms));
}

// A page without threads sleeps until the next report is due: the time to it counts only tasks that may
// start (the head of each strand), and none while held.
TEST(AdReportThreadsTest, WithoutThreadsTimeToNextDueIsTheEarliestStrandHead) {
  AdReportThreads threads(0);
  threads.useSteppedTime();
  EXPECT_EQ(threads.timeToNextDue(), std::nullopt) << "nothing waits";
  int ran = 0;
  threads.post(1, 2s, [&] { ++ran; });
  // Its 100 ms would be the smallest delay, but order within the strand keeps it behind the 2 s
  // task. The answer below is therefore 500 ms, from strand 2.
  threads.post(1, 100ms, [&] { ++ran; });  // behind the 2 s task of its strand
  threads.post(2, 500ms, [&] { ++ran; });
  EXPECT_EQ(threads.timeToNextDue(), std::optional<std::chrono::nanoseconds>(500ms));
  threads.hold(true);
  EXPECT_EQ(threads.timeToNextDue(), std::nullopt) << "held: nothing may start";
  threads.hold(false);
  threads.advance(600ms);
  EXPECT_EQ(threads.timeToNextDue(), std::optional<std::chrono::nanoseconds>(0ns)) << "overdue reads as now";
  EXPECT_EQ(threads.runDue(), 1u);
  // The 2 s task is the earliest head left: 2000 - 600 = 1400 ms.
  EXPECT_EQ(threads.timeToNextDue(), std::optional<std::chrono::nanoseconds>(1400ms));
  threads.advance(1400ms);
  EXPECT_EQ(threads.runDue(), 2u) << "the head, then the task behind it, already due";
  EXPECT_EQ(threads.timeToNextDue(), std::nullopt);
  EXPECT_EQ(ran, 3);
}

TEST(AdReportThreadsTest, WithoutThreadsWaitIdleDeliversDelayedTasksItself) {
  // Without threads waitIdle() has to run the tasks itself while real time passes, including the
  // one posted from inside a task. The counter is a plain int because everything happens on this
  // thread.
  AdReportThreads threads(0);
  int ran = 0;
  threads.post(1, 20ms, [&] {
    ++ran;
    threads.post(2, 10ms, [&] { ++ran; });
  });
  ASSERT_TRUE(threads.waitIdle(5s));
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(threads.tasksRun(), 2u);
}

TEST(AdReportThreadsTest, BackOnTheSteadyClockATaskKeepsWhatWasLeftOfItsSteppedDelay) {
  AdReportThreads threads(1);
  threads.useSteppedTime();
  std::atomic<bool> ran{false};
  threads.post(1, 10s, [&] { ran = true; });
  // Leaves 10000 - 9950 = 50 ms of the delay, which is what must carry over to the steady clock.
  threads.advance(9950ms);
  ASSERT_TRUE(threads.waitDue(5s));
  EXPECT_FALSE(ran.load());
  const auto start = std::chrono::steady_clock::now();
  threads.useRealTime();
  EXPECT_FALSE(threads.steppedTime());
  ASSERT_TRUE(threads.waitIdle(5s)) << "the last 50 ms pass on the steady clock";
  EXPECT_TRUE(ran.load());
  // Had the task become due at the switch, hardly any time would have passed. The bound lies 5 ms
  // under the remaining 50 ms to allow for small differences in timing.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);
}

TEST(AdNetworkCurrentTest, CurrentIsMadeOnceAndReplacedByInstall) {
  // Clears whatever is installed, so that the next call to current() has to make a network.
  AdNetwork::install(nullptr);
  auto first = AdNetwork::current();
  EXPECT_EQ(first, AdNetwork::current());
  auto mine = AdNetwork::installForTest(instant());
  EXPECT_EQ(AdNetwork::current(), mine);
  EXPECT_NE(mine, first);
  AdSimulation other = instant();
  other.fillRate = 0.1;
  mine->useSettings(other);  // pinned: ignored
  EXPECT_DOUBLE_EQ(mine->simulation().fillRate, 1.0);
  // The first network is no longer current, but the shared pointer keeps it alive. It was never
  // pinned, so it does take the new settings.
  first->useSettings(other);
  EXPECT_DOUBLE_EQ(first->simulation().fillRate, 0.1);
  // Leaves no test network behind for whatever runs next in this process.
  AdNetwork::install(nullptr);
}

}  // namespace
}  // namespace platform
