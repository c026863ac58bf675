// The ad unit adapters against the simulated network: their edge cases in one table, the one-show rule,
// raises in a later frame on the main thread, and the changes made on the reporting thread.
// ctest-labels: threaded
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/ad_mgr.h"
#include "ads/ad_mob_interstitial.h"
#include "ads/ad_mob_reward_ad.h"
#include "ads/admob_banner.h"
#include "ads/constants.h"
#include "engine/object.h"
#include "platform/ad_banner_view.h"
#include "platform/ad_full_screen.h"
#include "tests/ads/ad_world.h"

namespace {

using ads_test::AdWorld;
using Calls = std::vector<std::string>;

// Drives the banner, interstitial and rewarded adapters against a simulated ad network and
// compares the notifications raised through the manager with exact ordered lists. Adapters creates
// each adapter on first use, AdWorld supplies the network, the log and the frames, and a table of
// edge cases runs through one shared test body. Network reports arrive on another thread and their
// notifications are raised in a later frame, so tests hold reports to freeze a load half-way, wait
// for the network without a frame to see direct changes, and settle to let everything through.
const std::string kUnfilledUnit = "ca-app-pub-0000000000000000/0000000000";

// The three adapters of one test, each on its own object, reporting to the manager.
struct Adapters {
  // The manager is asked for before any adapter, since each accessor below hands its address to
  // Init.
  explicit Adapters(AdWorld& world) : world(world) { world.manager(); }

  // Creates the adapter on the first call only, and id counts only then. A test can therefore call
  // banner(kUnfilledUnit) once and plain banner() afterwards and still reach the adapter with the
  // first unit. Creating it requests no advertisement; Show does.
  Pellor::AdmobBanner& banner(const std::string& id = Constants::AD_ID_BANNER) {
    if (!bannerAdapter) {
      bannerAdapter = engine::Object::create("Banner")->addComponent<Pellor::AdmobBanner>();
      bannerAdapter->Init(&world.manager(), id, {});
    }
    return *bannerAdapter;
  }
  // The first call also starts a load, because Init preloads. A bare interstitial() in a test is
  // thus a step of its own, and the fill rate or the hold on reports must be set before it.
  Pellor::AdMobInterstitial& interstitial(const std::string& id = Constants::AD_ID_INTERSTITIAL) {
    if (!interstitialAdapter) {
      interstitialAdapter = engine::Object::create("Interstitial")->addComponent<Pellor::AdMobInterstitial>();
      interstitialAdapter->Init(&world.manager(), id, {});
    }
    return *interstitialAdapter;
  }
  // Init preloads here too, so requesting is true after the first call until the report comes.
  Pellor::AdMobRewardAd& reward(const std::string& id = Constants::AD_ID_REWARD_VIDEO) {
    if (!rewardAdapter) {
      rewardAdapter = engine::Object::create("RewardAd")->addComponent<Pellor::AdMobRewardAd>();
      rewardAdapter->Init(&world.manager(), id, {});
    }
    return *rewardAdapter;
  }
  // Starts from the settings in force, so only the fill rate changes. The tests use 0 to make
  // loads of kUnfilledUnit fail and 1 to let them succeed.
  void setFillRate(double rate) {
    platform::AdSimulation sim = world.network->simulation();
    sim.fillRate = rate;
    world.network->pinSettings(sim);
  }

  AdWorld& world;
  // The three pointers do not own their adapters, and null means not created yet. They are not
  // reset when an adapter's object is destroyed, so the accessor must not be used after that.
  Pellor::AdmobBanner* bannerAdapter = nullptr;
  Pellor::AdMobInterstitial* interstitialAdapter = nullptr;
  Pellor::AdMobRewardAd* rewardAdapter = nullptr;
};

// One row of the table: act drives the adapters, the test body compares the notifications and
// counters, and check then looks at what is left.
struct EdgeCase {
  const char* name;
  std::function<void(Adapters&)> act;
  // The complete list in order, so an extra notification fails the case as much as a missing one.
  Calls expected;
  // Counts every request made, including the preload, the one that follows a close, and one whose
  // advertisement was thrown away before it finished.
  std::uint64_t loads;
  std::uint64_t shows;
  std::uint64_t rewards;
  std::function<void(Adapters&)> check;  // further checks of the end state, may be empty
};

// One full viewing. The last entry belongs to the next advertisement, which is requested when the
// first one closes, so a plain viewing costs two loads.
const Calls kWatched = {"OnAdLoaded_RewardAd", "OnAdOpening_RewardAd", "OnUserEarnedReward", "OnAdClosed_RewardAd",
                        "OnAdLoaded_RewardAd"};

std::vector<EdgeCase> edgeCases() {
  return {
      {"banner shown twice before the first load finishes",
       [](Adapters& a) {
         // Keeps the first load unfinished, so that the second Show meets a banner that is still
         // loading.
         a.world.network->holdReports(true);
         a.banner().Show();
         // Holds on to the first view, because the second Show puts another one in mBanner.
         auto first = a.banner().mBanner;
         a.banner().Show();
         EXPECT_TRUE(first->isDestroyed());
         EXPECT_NE(a.banner().mBanner, first);
         // Both requests may report now, but the destroyed view raises nothing: two loads, one
         // OnAdLoaded_Banner.
         a.world.network->holdReports(false);
         a.world.settle();
       },
       {"OnAdLoaded_Banner"},
       2,
       0,
       0,
       [](Adapters& a) {
         EXPECT_TRUE(a.banner().mLoaded);
         EXPECT_EQ(a.banner().mBanner->size(), platform::AdSize::SmartBanner);
         EXPECT_EQ(a.banner().mBanner->position(), platform::AdPosition::Bottom);
         // The replaced view has left nothing behind on the screen.
         EXPECT_EQ(a.world.network->screen().banners.size(), 1u);
         EXPECT_EQ(a.world.network->screen().banners[0].position, platform::AdPosition::Bottom);
         EXPECT_EQ(a.world.log.count("ShowBanner"), 2);
       }},
      {"banner hidden and shown again without a new request",
       [](Adapters& a) {
         a.banner().Show();
         a.world.settle();
         auto view = a.banner().mBanner;
         // A failed ASSERT leaves only this lambda; the comparisons in the test body still run.
         ASSERT_EQ(a.world.network->screen().banners.size(), 1u);
         a.banner().Hide();
         EXPECT_TRUE(a.world.network->screen().banners.empty());
         a.banner().Show();
         a.world.settle();
         // The same view means that Hide kept it and the second Show only put it back, which is
         // why the case expects a single load.
         EXPECT_EQ(a.banner().mBanner, view);
       },
       {"OnAdLoaded_Banner"},
       1,
       0,
       0,
       [](Adapters& a) {
         EXPECT_EQ(a.world.network->screen().banners.size(), 1u);
         // The whole log is compared: a second "HandleAdLoaded" line would reveal a new request.
         EXPECT_EQ(a.world.log.lines(), (std::vector<std::string>{"ShowBanner", "HandleAdLoaded event received",
                                                                  "HideBanner", "ShowBanner"}));
       }},
      {"interstitial shown while the preloaded one is still loading",
       [](Adapters& a) {
         // Without the hold the preload could finish before Show, and Show would take the path for
         // a loaded advertisement.
         a.world.network->holdReports(true);
         a.interstitial();
         // Kept so that the state of the preload can be read after Show has replaced it.
         auto preload = a.interstitial().interstitial;
         a.interstitial().Show();
         // Show does not wait for the preload. It destroys it and requests another that shows
         // itself, so three loads are expected: the discarded one, the one shown and the one after
         // the close.
         EXPECT_EQ(preload->state(), platform::FullScreenAd::State::Destroyed);
         EXPECT_TRUE(a.interstitial().showAfterLoad);
         a.world.network->holdReports(false);
         a.world.settle();
       },
       {"OnAdLoaded_Interstitial", "OnAdOpening_Interstitial", "OnAdClosed_Interstitial", "OnAdLoaded_Interstitial"},
       3,
       1,
       0,
       [](Adapters& a) {
         EXPECT_TRUE(a.world.log.has("Interstitial IsLoaded: False"));
         EXPECT_FALSE(a.interstitial().showAfterLoad);
         // The advertisement loaded after the close stays unshown, since the flag was cleared.
         EXPECT_TRUE(a.interstitial().interstitial->isLoaded());
       }},
      {"interstitial closed, and the next one loads",
       [](Adapters& a) {
         a.interstitial();
         a.world.settle();
         // The preload has finished, so it is shown at once and no extra load is needed: two in
         // all, with the one after the close.
         a.interstitial().Show();
         a.world.settle();
       },
       {"OnAdLoaded_Interstitial", "OnAdOpening_Interstitial", "OnAdClosed_Interstitial", "OnAdLoaded_Interstitial"},
       2,
       1,
       0,
       [](Adapters& a) {
         EXPECT_TRUE(a.world.log.has("Interstitial IsLoaded: True"));
         EXPECT_TRUE(a.world.log.has("HandleAdClosed event received"));
         EXPECT_TRUE(a.interstitial().interstitial->isLoaded());
       }},
      {"rewarded shown during the preload: the waiting routine shows it, a second show restarts it",
       [](Adapters& a) {
         // Holding the preload's report keeps requesting true, which sends Show to the waiting
         // routine instead of a new request.
         a.world.network->holdReports(true);
         auto& r = a.reward();
         r.Show();
         ASSERT_TRUE(r.loadingRewardAdForShowingChecker.has_value());
         // Copied by value, since the second Show overwrites the member.
         const auto firstRoutine = *r.loadingRewardAdForShowingChecker;
         // Two frames let the routine run while there is still nothing to show.
         a.world.frame();
         a.world.frame();
         r.Show();
         ASSERT_TRUE(r.loadingRewardAdForShowingChecker.has_value());
         // A different id means that the first routine was replaced, so two calls of Show still
         // give one showing.
         EXPECT_NE(*r.loadingRewardAdForShowingChecker, firstRoutine);
         a.world.network->holdReports(false);
         a.world.settle();
       },
       kWatched, 2, 1, 1,
       [](Adapters& a) {
         // One line for each Show, both made before the load finished.
         EXPECT_EQ(a.world.log.count("RewardAd IsLoaded: False"), 2);
         EXPECT_FALSE(a.reward().requesting);
       }},
      {"rewarded shown after a failed load: a new load starts and shows itself",
       [](Adapters& a) {
         // Has to come before the accessor, which starts the preload.
         a.setFillRate(0);
         a.reward(kUnfilledUnit);
         a.world.settle();
         EXPECT_EQ(a.world.calls, (Calls{"OnAdFailedToLoad_RewardAd"}));
         EXPECT_FALSE(a.reward().requesting);
         a.setFillRate(1);
         // Freezes the new load, so that both flags can be read before its report clears them.
         a.world.network->holdReports(true);
         a.reward().Show();
         EXPECT_TRUE(a.reward().showAfterLoad);
         EXPECT_TRUE(a.reward().requesting);
         a.world.network->holdReports(false);
         a.world.settle();
       },
       [] {
         // The failed preload comes first, then a full viewing. With the load after the close that
         // makes three loads.
         Calls c{"OnAdFailedToLoad_RewardAd"};
         c.insert(c.end(), kWatched.begin(), kWatched.end());
         return c;
       }(),
       3, 1, 1,
       [](Adapters& a) {
         EXPECT_TRUE(a.world.log.has("HandleFailedToReceiveAd event received with message: No fill."));
       }},
      {"rewarded watched to the end: reward, then closed, and the next load starts",
       [](Adapters& a) {
         a.reward();
         a.world.settle();
         a.reward().Show();
         a.world.settle();
       },
       kWatched, 2, 1, 1,
       [](Adapters& a) {
         EXPECT_TRUE(a.world.log.has("RewardAd IsLoaded: True"));
         EXPECT_TRUE(a.world.log.has("HandleOnUserEarnedReward event received for"));
         EXPECT_TRUE(a.reward().rewardAd->isLoaded());
         EXPECT_FALSE(a.reward().showAfterLoad);
       }},
      {"interstitial whose load failed is not loaded again until the next Show",
       [](Adapters& a) {
         a.setFillRate(0);
         a.interstitial(kUnfilledUnit);
         a.world.settle();
         // Thirty frames give a retry made by frame or by timer the chance to show up in the load
         // count.
         for (int i = 0; i < 30; ++i) a.world.frame();
         a.world.settle();
         EXPECT_EQ(a.world.calls, (Calls{"OnAdFailedToLoad_Interstitial"}));
         EXPECT_EQ(a.world.network->counters().loads, 1u) << "no retry by itself";
         a.setFillRate(1);
         // Held, or the new load may show and close (clearing the flag) before it is looked at.
         a.world.network->holdReports(true);
         a.interstitial().Show();
         EXPECT_TRUE(a.interstitial().showAfterLoad);
         a.world.network->holdReports(false);
         a.world.settle();
       },
       {"OnAdFailedToLoad_Interstitial", "OnAdLoaded_Interstitial", "OnAdOpening_Interstitial",
        "OnAdClosed_Interstitial", "OnAdLoaded_Interstitial"},
       3,
       1,
       0,
       [](Adapters& a) {
         EXPECT_TRUE(a.world.log.has("Interstitial IsLoaded: False"));
         EXPECT_FALSE(a.interstitial().showAfterLoad);
       }},
      {"rewarded shown again while a load that shows itself is under way: nothing more",
       [](Adapters& a) {
         a.setFillRate(0);
         a.reward(kUnfilledUnit);
         a.world.settle();  // the preload failed: no load under way
         a.setFillRate(1);
         a.world.network->holdReports(true);
         auto& r = a.reward();
         r.Show();  // no load under way: one that shows itself
         ASSERT_TRUE(r.requesting);
         ASSERT_TRUE(r.showAfterLoad);
         // Kept to prove below that the second Show leaves this advertisement in place. The
         // interstitial differs: its Show replaces a preload that is still loading.
         const auto loading = r.rewardAd;
         r.Show();  // the load under way will show itself
         EXPECT_FALSE(r.loadingRewardAdForShowingChecker.has_value()) << "no waiting routine";
         EXPECT_EQ(r.rewardAd, loading) << "no second request";
         a.world.network->holdReports(false);
         a.world.settle();
         // A routine started by mistake would show the next loaded advertisement during these
         // frames, and the count of shows would reach 2.
         for (int i = 0; i < 10; ++i) a.world.frame();
         a.world.settle();
       },
       [] {
         Calls c{"OnAdFailedToLoad_RewardAd"};
         c.insert(c.end(), kWatched.begin(), kWatched.end());
         return c;
       }(),
       3, 1, 1,
       [](Adapters& a) {
         EXPECT_EQ(a.world.log.count("RewardAd IsLoaded: False"), 2);
         // No entry under this name means that no showing was refused, as a second one over the
         // first might be.
         EXPECT_EQ(a.world.network->counters().delivered.count("failedToShow"), 0u);
       }},
      // A routine still waiting from an earlier request, and a load asked to show itself: one request,
      // one showing, one reward; the routine does not show the advertisement loaded after the close.
      {"a waiting routine and a load that shows itself show one advertisement",
       [](Adapters& a) {
         a.setFillRate(0);
         // The failure must not arrive before Show, or Show would start a new load and no routine.
         a.world.network->holdReports(true);
         a.reward(kUnfilledUnit).Show();  // the preload is under way: the routine starts waiting
         a.world.network->holdReports(false);
         // Delivers the failure. The load is over, but the routine started above is still waiting.
         a.world.settle();
         EXPECT_EQ(a.world.calls, (Calls{"OnAdFailedToLoad_RewardAd"}));
         a.setFillRate(1);
         a.reward().Show();  // no load under way: a new one that shows itself
         a.world.settle();
         // Gives the waiting routine frames in which it could wrongly show the advertisement
         // loaded after the close.
         for (int i = 0; i < 10; ++i) a.world.frame();
         a.world.settle();
       },
       [] {
         Calls c{"OnAdFailedToLoad_RewardAd"};
         c.insert(c.end(), kWatched.begin(), kWatched.end());
         return c;
       }(),
       3, 1, 1,
       [](Adapters& a) {
         EXPECT_TRUE(a.reward().rewardAd->isLoaded());  // the next one waits, unshown
         EXPECT_EQ(a.world.network->counters().delivered.count("failedToShow"), 0u);
       }},
  };
}

TEST(AdAdapters, EdgeCases) {
  for (const EdgeCase& c : edgeCases()) {
    // Adds the name of the case to each failure message, as all cases share these lines.
    SCOPED_TRACE(c.name);
    // A new world for each case starts the counters, log and notifications afresh. It is declared
    // before the adapters, which keep a reference to it.
    AdWorld world;
    Adapters adapters(world);
    c.act(adapters);
    EXPECT_EQ(world.calls, c.expected);
    EXPECT_FALSE(world.offMainThread) << "a notification was raised off the main thread";
    EXPECT_FALSE(world.outsideFrame) << "a notification was raised outside a frame";
    const auto counters = world.network->counters();
    EXPECT_EQ(counters.loads, c.loads);
    EXPECT_EQ(counters.shows, c.shows);
    EXPECT_EQ(counters.rewards, c.rewards);
    // Calling an empty std::function would throw.
    if (c.check) c.check(adapters);
  }
}

TEST(AdAdapters, InitStoresTheUnitAndTheTestDevices) {
  AdWorld world;
  Pellor::AdMgr& mgr = world.manager();
  auto* reward = engine::Object::create("RewardAd")->addComponent<Pellor::AdMobRewardAd>();
  // The device lists differ between the adapters, so a mixed-up list would be noticed.
  reward->Init(&mgr, Constants::AD_ID_REWARD_VIDEO, {"device-a", "device-b"});
  auto* interstitial = engine::Object::create("Interstitial")->addComponent<Pellor::AdMobInterstitial>();
  interstitial->Init(&mgr, Constants::AD_ID_INTERSTITIAL, {"device-a"});
  auto* banner = engine::Object::create("Banner")->addComponent<Pellor::AdmobBanner>();
  banner->Init(&mgr, Constants::AD_ID_BANNER, {"device-c"});
  EXPECT_EQ(reward->mTestDeviceIDs, (std::vector<std::string>{"device-a", "device-b"}));
  EXPECT_EQ(interstitial->testDeviceIDs, (std::vector<std::string>{"device-a"}));
  EXPECT_EQ(banner->mTestDeviceIDs, (std::vector<std::string>{"device-c"}));
  // An advertisement object exists right after Init, because the rewarded and interstitial
  // adapters preload.
  EXPECT_EQ(reward->rewardAd->adUnitId(), Constants::AD_ID_REWARD_VIDEO);
  EXPECT_EQ(interstitial->interstitial->adUnitId(), Constants::AD_ID_INTERSTITIAL);
  EXPECT_EQ(banner->mBanner, nullptr);  // the banner loads nothing until shown
  EXPECT_EQ(reward->mAdMgr.get(), &mgr);
  EXPECT_EQ(interstitial->adMgr.get(), &mgr);
  // Lets the two preloads finish before the world goes away.
  world.settle();
}

TEST(AdAdapters, RaisesComeInALaterFrameNotOnTheReportingThread) {
  AdWorld world;
  Adapters adapters(world);
  adapters.reward();
  // Waits for the network without running a frame, which separates handling a report from raising
  // its notification.
  ASSERT_TRUE(world.network->waitIdle());
  // The report has been handled on the network's thread; the raise waits for the next frame.
  EXPECT_TRUE(world.log.has("HandleAdLoaded event received"));
  EXPECT_TRUE(world.calls.empty());
  // A single frame is enough to raise what was queued.
  world.frame();
  EXPECT_EQ(world.calls, (Calls{"OnAdLoaded_RewardAd"}));
  EXPECT_FALSE(world.offMainThread);
}

TEST(AdAdapters, DirectChangesHappenOnTheReportingThreadWithoutAFrame) {
  AdWorld world;
  Adapters adapters(world);
  // Without the hold, the report could clear requesting before the next check reads it.
  world.network->holdReports(true);
  auto& reward = adapters.reward();
  EXPECT_TRUE(reward.requesting);
  world.network->holdReports(false);
  ASSERT_TRUE(world.network->waitIdle());
  EXPECT_FALSE(reward.requesting);  // cleared where the loaded report came
  // Shows directly, since the preload is loaded although no frame has run.
  reward.Show();
  ASSERT_TRUE(world.network->waitIdle());
  // Opening, reward and close were reported and the next load was asked for, all before any frame.
  EXPECT_EQ(world.network->counters().loads, 2u);
  // The notifications are queued, not lost: settle below raises all five in order, starting with
  // that of the preload.
  EXPECT_TRUE(world.calls.empty());
  EXPECT_EQ(world.framesRun, 0);
  world.settle();
  EXPECT_EQ(world.calls, kWatched);
}

TEST(AdAdapters, BannerLoadFailureClearsLoadedAndIsNotRetried) {
  AdWorld world;
  Adapters adapters(world);
  adapters.setFillRate(0);
  // The banner loads on Show and not on Init, so the fill rate only has to be set before this
  // call.
  adapters.banner(kUnfilledUnit).Show();
  world.settle();
  EXPECT_EQ(world.calls, (Calls{"OnAdFailedToLoad_Banner"}));
  EXPECT_FALSE(adapters.banner().mLoaded);
  // Settling has run, and the failed request is still the only one.
  EXPECT_EQ(world.network->counters().loads, 1u);
  EXPECT_FALSE(world.log.has("HandleAdLoaded event received"));
  adapters.setFillRate(1);
  adapters.banner().Show();  // the next Show asks again
  world.settle();
  EXPECT_EQ(world.calls, (Calls{"OnAdFailedToLoad_Banner", "OnAdLoaded_Banner"}));
  EXPECT_EQ(world.network->counters().loads, 2u);
}

TEST(AdAdapters, BannerLandingPageRaisesOpeningAndClosed) {
  AdWorld world;
  Adapters adapters(world);
  adapters.banner().Show();
  world.settle();
  // Tapping the banner opens its landing page, which covers the screen until it is closed below.
  // ASSERT stops the test if there was no banner to tap.
  ASSERT_TRUE(world.network->tapBanner());
  world.settle();
  ASSERT_TRUE(world.network->closeFullScreen());
  world.settle();
  EXPECT_EQ(world.calls, (Calls{"OnAdLoaded_Banner", "OnAdOpening_Banner", "OnAdClosed_Banner"}));
  EXPECT_TRUE(world.log.has("HandleAdOpened event received"));
}

TEST(AdAdapters, RewardedFailedToShowIsReportedAndTheNextShowUsesTheLoadedAd) {
  platform::AdSimulation sim = ads_test::instantSimulation();
  // Every showing fails while loads still succeed.
  sim.showFailureRate = 1;
  AdWorld world(sim);
  Adapters adapters(world);
  adapters.reward();
  world.settle();
  adapters.reward().Show();
  world.settle();
  EXPECT_EQ(world.calls, (Calls{"OnAdLoaded_RewardAd", "OnAdFailedToShow"}));
  EXPECT_TRUE(
      world.log.has("HandleRewardedAdFailedToShow event received with message: The ad failed to show (simulated)."));
  // A failed showing does not use up the advertisement, so no new load is requested.
  EXPECT_TRUE(adapters.reward().rewardAd->isLoaded());
  sim.showFailureRate = 0;
  world.network->pinSettings(sim);
  // Shows the same advertisement again. The two loads counted below are the preload and the one
  // after this close.
  adapters.reward().Show();
  world.settle();
  EXPECT_EQ(world.calls, (Calls{"OnAdLoaded_RewardAd", "OnAdFailedToShow", "OnAdOpening_RewardAd", "OnUserEarnedReward",
                                "OnAdClosed_RewardAd", "OnAdLoaded_RewardAd"}));
  EXPECT_EQ(world.network->counters().loads, 2u);
}

TEST(AdAdapters, RewardedSkippedBeforeTheEndGrantsNoReward) {
  platform::AdSimulation sim = ads_test::instantSimulation();
  // No viewing reaches its end, so the sequence is that of kWatched without OnUserEarnedReward.
  sim.watchToEndRate = 0;
  AdWorld world(sim);
  Adapters adapters(world);
  adapters.reward();
  world.settle();
  adapters.reward().Show();
  world.settle();
  EXPECT_EQ(world.calls,
            (Calls{"OnAdLoaded_RewardAd", "OnAdOpening_RewardAd", "OnAdClosed_RewardAd", "OnAdLoaded_RewardAd"}));
}

TEST(AdAdapters, StopCheckingEndsTheWaitingRoutine) {
  AdWorld world;
  Adapters adapters(world);
  // Keeps the preload under way, so that Show starts the waiting routine.
  world.network->holdReports(true);
  auto& reward = adapters.reward();
  reward.Show();
  ASSERT_TRUE(reward.loadingRewardAdForShowingChecker.has_value());
  // Ends the routine only. The load goes on and still raises OnAdLoaded_RewardAd.
  reward.StopCheckingLoadingRewardAdForShowing();
  EXPECT_FALSE(reward.loadingRewardAdForShowingChecker.has_value());
  world.network->holdReports(false);
  world.settle();
  EXPECT_EQ(world.calls, (Calls{"OnAdLoaded_RewardAd"}));  // loaded, and nothing showed it
  EXPECT_EQ(world.network->counters().shows, 0u);
}

TEST(AdAdapters, ADestroyedAdapterIgnoresLaterReports) {
  AdWorld world;
  Adapters adapters(world);
  world.network->holdReports(true);
  // A Ref turns empty when its component is destroyed, so it can be tested afterwards, unlike the
  // plain pointer in Adapters.
  engine::Ref<Pellor::AdMobRewardAd> reward = &adapters.reward();
  engine::destroy(&reward->object());
  world.frame();  // the destroy happens at the end of this frame
  EXPECT_FALSE(reward);
  // The preload's report is let go only now, when its adapter no longer exists.
  world.network->holdReports(false);
  world.settle();
  EXPECT_TRUE(world.calls.empty());
  // The handler did not even reach its log line, so the report was dropped before it was handled
  // and not merely left unraised.
  EXPECT_FALSE(world.log.has("HandleAdLoaded event received"));
}

}  // namespace
