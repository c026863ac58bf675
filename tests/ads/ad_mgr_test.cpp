// The ad manager facade: its lists, Init and re-Init, requests before and after the network's
// initialization, clearing on destroy, the persistent singleton accessor, and the settings resource.
// ctest-labels: threaded
#include "ads/ad_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/ad_mgr_imp_admob.h"
#include "ads/ad_mob_interstitial.h"
#include "ads/ad_mob_reward_ad.h"
#include "ads/ad_mob_settings.h"
#include "ads/admob_banner.h"
#include "ads/constants.h"
#include "ads/main_thread_queue.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "platform/ad_banner_view.h"
#include "platform/ad_full_screen.h"
#include "platform/ad_test_units.h"
#include "tests/ads/ad_world.h"

namespace {

using ads_test::AdWorld;
using Calls = std::vector<std::string>;

// Checks the ad manager from its notification lists down to its settings: what Init builds, which
// requests reach an adapter, what destruction takes down, and how the singleton accessor finds or
// makes a manager. Init creates an "AD" object with three adapters under the manager, and show
// requests go to the newest implementation once the initialization has been raised in a frame.
// Tests therefore settle the world between Init and a request, or leave that out on purpose. Where
// several loads run side by side, notifications are compared sorted, since their order is not
// fixed.
Calls sorted(Calls calls) {
  std::sort(calls.begin(), calls.end());
  return calls;
}

// ---- the lists ----

TEST(AdMgr, EveryListStartsWithOneEntryAndRaisingAnyIsSafe) {
  AdWorld world;
  Pellor::AdMgr* mgr = Pellor::AdMgr::instance();
  for (const auto& [name, list] : ads_test::allLists()) {
    SCOPED_TRACE(name);
    // Each list has an entry before any test or adapter adds one.
    EXPECT_EQ((mgr->*list).listenerCount(), 1u);
  }
  EXPECT_FALSE(mgr->IsInit());
  // Raises every list with no adapter built. OnInit is among them, so IsInit turns true without a
  // network report.
  for (const auto& [name, list] : ads_test::allLists()) (mgr->*list).invoke();
  // The one entry of OnInit is HandleOnInit.
  EXPECT_TRUE(mgr->IsInit());
  EXPECT_TRUE(world.log.has("HandleOnInit"));
}

// ---- Init and requests ----

TEST(AdMgr, RequestsBeforeTheInitializationReportAreDroppedWithoutCallback) {
  AdWorld world;
  Pellor::AdMgr& mgr = world.manager();
  // No frame runs between this call and the requests below, and that is what makes them too early.
  mgr.Init();
  // The network may have reported already, but the raise waits for a frame: init is still false.
  mgr.ShowRewardVideo();
  mgr.ShowInterstitial();
  mgr.ShowBanner();
  mgr.HideBanner();
  world.settle();
  // Only the initialization and the two preloads are raised. The early requests are not kept for
  // later.
  EXPECT_EQ(sorted(world.calls), sorted({"OnInit", "OnAdLoaded_Interstitial", "OnAdLoaded_RewardAd"}));
  // The missing log lines show that the requests stopped at the manager and did not reach an
  // adapter.
  EXPECT_FALSE(world.log.has("Show RewardAd"));
  EXPECT_FALSE(world.log.has("Show Interstitial"));
  EXPECT_FALSE(world.log.has("ShowBanner"));
  EXPECT_EQ(world.network->counters().shows, 0u);
  EXPECT_TRUE(mgr.IsInit());
  EXPECT_FALSE(world.offMainThread);
}

TEST(AdMgr, InitBuildsTheAdaptersAndInitializesTheNetwork) {
  AdWorld world;
  Pellor::AdMgr& mgr = world.manager();
  mgr.Init();
  // Init hangs the implementation under the manager's own object, so it lives and dies with it.
  engine::Object* ad = mgr.object().findChild("AD");
  ASSERT_NE(ad, nullptr);
  auto* imp = ad->getComponent<AdMgrImpAdmob>();
  ASSERT_NE(imp, nullptr);
  EXPECT_EQ(mgr.mImp.get(), imp);
  EXPECT_EQ(imp->mAdMgr.get(), &mgr);
  ASSERT_NE(ad->findChild("Banner"), nullptr);
  ASSERT_NE(ad->findChild("Interstitial"), nullptr);
  ASSERT_NE(ad->findChild("RewardAd"), nullptr);
  // Each pointer must lead to the adapter on the child of the matching name, which catches
  // adapters wired crosswise.
  EXPECT_EQ(imp->mBanner.get(), ad->findChild("Banner")->getComponent<Pellor::AdmobBanner>());
  EXPECT_EQ(imp->mInterstitial.get(), ad->findChild("Interstitial")->getComponent<Pellor::AdMobInterstitial>());
  EXPECT_EQ(imp->rewardAd.get(), ad->findChild("RewardAd")->getComponent<Pellor::AdMobRewardAd>());
  // The shipped settings name the network's test units.
  EXPECT_EQ(imp->mBanner->mID, std::string(platform::ad_test_units::kBanner));
  EXPECT_EQ(imp->mInterstitial->id, std::string(platform::ad_test_units::kInterstitial));
  EXPECT_EQ(imp->rewardAd->mID, std::string(platform::ad_test_units::kRewarded));
  EXPECT_EQ(imp->mBanner->mBanner, nullptr);  // nothing loads for the banner
  world.settle();
  EXPECT_EQ(world.network->counters().initializations, 1u);
  // One for the interstitial and one for the rewarded advertisement; the banner waits for a
  // request.
  EXPECT_EQ(world.network->counters().loads, 2u);
  EXPECT_EQ(world.log.count("OnInit::AdMgrImpAdmob - initstatus: SimulatedAdNetwork: Ready"), 1);
  EXPECT_TRUE(world.log.has("HandleOnInit"));
  // After the initialization, a rewarded request is shown and closes with the reward.
  world.takeCalls();
  mgr.ShowRewardVideo();
  world.settle();
  // The list was emptied before the request, so the OnAdLoaded_RewardAd at the end belongs to the
  // advertisement after the close.
  EXPECT_EQ(world.calls,
            (Calls{"OnAdOpening_RewardAd", "OnUserEarnedReward", "OnAdClosed_RewardAd", "OnAdLoaded_RewardAd"}));
}

TEST(AdMgr, ASecondInitAddsAnotherImplementationAndRequestsGoToTheNewest) {
  platform::AdSimulation sim = ads_test::instantSimulation();
  sim.autoClose = false;  // a shown ad stays up, so the test can see which one showed
  AdWorld world(sim);
  Pellor::AdMgr& mgr = world.manager();
  mgr.Init();
  world.settle();
  // Kept because the next Init puts another implementation in mImp.
  auto* first = static_cast<AdMgrImpAdmob*>(mgr.mImp.get());
  mgr.Init();
  world.settle();
  auto* second = static_cast<AdMgrImpAdmob*>(mgr.mImp.get());
  ASSERT_NE(first, second);
  EXPECT_EQ(std::count(world.calls.begin(), world.calls.end(), "OnInit"), 2);
  EXPECT_TRUE(mgr.IsInit());
  // The second Init leaves the first "AD" object in place, so both are children of the manager.
  EXPECT_EQ(mgr.object().childCount(), 2u);
  EXPECT_EQ(mgr.object().child(0)->name(), "AD");
  EXPECT_EQ(mgr.object().child(1)->name(), "AD");
  EXPECT_EQ(world.log.count("HandleOnInit"), 2);
  mgr.ShowRewardVideo();
  world.settle();
  // Two rewarded advertisements are loaded, and only the state of each tells which one the request
  // reached.
  EXPECT_EQ(second->rewardAd->rewardAd->state(), platform::FullScreenAd::State::Showing);
  EXPECT_TRUE(first->rewardAd->rewardAd->isLoaded());
  // With autoClose off, the advertisement stays up until it is closed here.
  ASSERT_TRUE(world.network->closeFullScreen());
  world.settle();
}

TEST(AdMgr, AfterASecondInitTheFirstImplementationsAdaptersStillRaiseTheSameLists) {
  AdWorld world;
  Pellor::AdMgr& mgr = world.manager();
  // Both implementations' first loads complete after the second Init: each raises its own.
  world.network->holdReports(true);
  mgr.Init();
  // A Ref, so that the check below can tell whether the first implementation outlived the second
  // Init.
  const engine::Ref<AdMgrImpAdmob> first = static_cast<AdMgrImpAdmob*>(mgr.mImp.get());
  mgr.Init();
  const engine::Ref<AdMgrImpAdmob> second = static_cast<AdMgrImpAdmob*>(mgr.mImp.get());
  ASSERT_NE(first.get(), second.get());
  world.network->holdReports(false);
  world.settle();
  ASSERT_TRUE(first) << "the first implementation stays alive under the manager";
  // Everything comes twice, once for each implementation.
  EXPECT_EQ(sorted(world.takeCalls()), sorted({"OnInit", "OnInit", "OnAdLoaded_Interstitial", "OnAdLoaded_Interstitial",
                                               "OnAdLoaded_RewardAd", "OnAdLoaded_RewardAd"}));

  // An older adapter shown (as an ad already up when the menu started again): the manager's lists hear it.
  first->rewardAd->Show();
  world.settle();
  // takeCalls also empties the list, so each comparison sees only its own step.
  EXPECT_EQ(world.takeCalls(),
            (Calls{"OnAdOpening_RewardAd", "OnUserEarnedReward", "OnAdClosed_RewardAd", "OnAdLoaded_RewardAd"}));
  first->mInterstitial->Show();
  world.settle();
  EXPECT_EQ(world.takeCalls(),
            (Calls{"OnAdOpening_Interstitial", "OnAdClosed_Interstitial", "OnAdLoaded_Interstitial"}));
  EXPECT_TRUE(second->rewardAd->rewardAd->isLoaded()) << "the newest implementation's ads were not touched";
  EXPECT_TRUE(second->mInterstitial->interstitial->isLoaded());
  // Both showings came from the first implementation's adapters.
  EXPECT_EQ(world.network->counters().shows, 2u);
}

TEST(AdMgr, DestroyingTheManagerDestroysTheBannerAndInterstitialOnly) {
  // With its object, the adapters' objects go too (children first); alone, the manager's own clear is all
  // that takes the banner and the interstitial down while the "AD" object and its adapters stay.
  for (const bool wholeObject : {true, false}) {
    SCOPED_TRACE(wholeObject ? "the manager's object destroyed" : "the manager component alone destroyed");
    // Built inside the loop, so the second round starts with a new manager.
    AdWorld world;
    Pellor::AdMgr& mgr = world.manager();
    mgr.Init();
    world.settle();
    mgr.ShowBanner();
    world.settle();
    auto* imp = static_cast<AdMgrImpAdmob*>(mgr.mImp.get());
    // Tells after the destruction whether the implementation still exists. The plain pointer imp
    // is not used beyond that point.
    engine::Ref<AdMgrImpAdmob> impAlive = imp;
    // These three pointers keep the advertisements themselves alive, so their state can be read
    // after the adapters have gone.
    auto banner = imp->mBanner->mBanner;
    auto interstitial = imp->mInterstitial->interstitial;
    auto reward = imp->rewardAd->rewardAd;
    ASSERT_TRUE(banner && interstitial && reward);
    EXPECT_EQ(world.network->screen().banners.size(), 1u);
    if (wholeObject) {
      engine::destroy(&mgr.object());
    } else {
      engine::destroy(&mgr);
    }
    // The destruction takes effect in this frame.
    world.frame();
    // Destroying only the component leaves the "AD" object and its implementation alive.
    EXPECT_EQ(bool(impAlive), !wholeObject);
    EXPECT_TRUE(banner->isDestroyed());
    EXPECT_EQ(interstitial->state(), platform::FullScreenAd::State::Destroyed);
    // The rewarded advertisement stays loaded in both rounds.
    EXPECT_TRUE(reward->isLoaded());
    EXPECT_TRUE(world.network->screen().banners.empty());
  }
}

TEST(AdMgr, MissingSettingsResourceIsLoggedAndEveryLoadFailsWithAReport) {
  // The roots are shared by the whole process, so they are put back at the end for later tests.
  const auto saved = engine::Resources::instance().roots();
  const auto empty = std::filesystem::temp_directory_path() / "tangram-ads-no-settings";
  std::filesystem::create_directories(empty);
  // The empty directory becomes the only root, so the settings cannot be found.
  engine::Resources::instance().setRoots({empty});
  {
    // The inner block ends the world while the empty root is still in force.
    AdWorld world;
    Pellor::AdMgr& mgr = world.manager();
    mgr.Init();
    world.settle();
    EXPECT_EQ(world.log.count("AdMobSettings: the resource \"AdMobSettings\" could not be read"), 1);
    // The initialization still succeeds. The unit ids stay empty, so both preloads are refused
    // with a report.
    EXPECT_EQ(sorted(world.calls), sorted({"OnInit", "OnAdFailedToLoad_Interstitial", "OnAdFailedToLoad_RewardAd"}));
    EXPECT_TRUE(world.log.has(
        "HandleFailedToReceiveAd event received with message: Invalid request: the ad unit id is empty."));
  }
  engine::Resources::instance().setRoots(saved);
}

// ---- the singleton accessor ----

TEST(SingletonMBTest, MakesOnePersistentManagerOnDemand) {
  AdWorld world;
  // There is no manager yet, so the accessor makes one and names its object after the type.
  Pellor::AdMgr* mgr = Pellor::AdMgr::instance();
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->object().name(), "_Pellor::AdMgr");
  EXPECT_EQ(Pellor::AdMgr::instance(), mgr);
  engine::Scenes::registerBuilder("AdsTestScene", [](engine::Scene&) { engine::Object::create("thing"); });
  // A Single load replaces the current scene, which would take an ordinary object with it.
  engine::Scenes::loadScene("AdsTestScene", engine::LoadMode::Single);
  world.frame();
  EXPECT_EQ(Pellor::AdMgr::instance(), mgr);
  EXPECT_EQ(engine::find("_Pellor::AdMgr"), &mgr->object());
  // The same manager survived, and no second one was made beside it.
  EXPECT_EQ(engine::findObjectsOfType<Pellor::AdMgr>().size(), 1u);
}

TEST(SingletonMBTest, FindsAManagerInTheSceneWithoutMakingItPersistent) {
  AdWorld world;
  engine::Scenes::registerBuilder("AdsWithManager",
                                  [](engine::Scene&) { engine::Object::create("ads")->addComponent<Pellor::AdMgr>(); });
  engine::Scenes::registerBuilder("AdsEmpty", [](engine::Scene&) { engine::Object::create("nothing"); });
  engine::Scenes::loadScene("AdsWithManager", engine::LoadMode::Single);
  world.frame();
  Pellor::AdMgr* mgr = Pellor::AdMgr::instance();
  ASSERT_NE(mgr, nullptr);
  // The name shows that the scene's own manager was found. One made by the accessor would be
  // called "_Pellor::AdMgr".
  EXPECT_EQ(mgr->object().name(), "ads");
  EXPECT_FALSE(world.log.has(
      "[SingletonMB] Something went really wrong  - there should never be more than 1 singleton! Reopening the "
      "scene might fix it."));
  // This manager is not persistent, so replacing its scene destroys it.
  engine::Scenes::loadScene("AdsEmpty", engine::LoadMode::Single);
  world.frame();
  // The scene's manager went with its scene; the accessor makes a persistent one.
  Pellor::AdMgr* next = Pellor::AdMgr::instance();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->object().name(), "_Pellor::AdMgr");
}

TEST(SingletonMBTest, TwoManagersLogTheErrorAndTheFirstFoundIsReturned) {
  AdWorld world;
  auto* a = engine::Object::create("first")->addComponent<Pellor::AdMgr>();
  engine::Object::create("second")->addComponent<Pellor::AdMgr>();
  Pellor::AdMgr* found = Pellor::AdMgr::instance();
  EXPECT_EQ(found, a);
  // One call of instance gives one error line.
  EXPECT_EQ(world.log.count("[SingletonMB] Something went really wrong  - there should never be more than 1 "
                            "singleton! Reopening the scene might fix it."),
            1);
  // The accessor returned an existing manager and did not add a third.
  EXPECT_EQ(engine::find("_Pellor::AdMgr"), nullptr);
}

TEST(SingletonMBTest, TheQueueComponentExistsAfterInitAndRunsActionsNextFrame) {
  AdWorld world;
  // Makes the queue's component on the main thread before another thread enqueues anything.
  Pellor::MainThreadQueue::Init();
  EXPECT_NE(engine::find("_Pellor::MainThreadQueue"), nullptr);
  std::vector<int> order;
  std::thread other([&] {
    // i is captured by value because the actions run after the loop has ended.
    for (int i = 0; i < 3; ++i) Pellor::MainThreadQueue::Enqueue([&order, i] { order.push_back(i); });
  });
  // After the join all three actions are queued, so the empty list below proves that Enqueue did
  // not run them on the other thread.
  other.join();
  EXPECT_TRUE(order.empty());
  world.frame();
  // The actions ran within one frame and in the order they were queued.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

// ---- settings and constants ----

TEST(AdMobSettingsTest, GettersPickTheLiveOrTheTestAndroidFields) {
  AdMobSettings s;
  s.mTestDeviceIDs = {"device-1"};
  s.mBannerID_Real_Android = "b-real";
  s.mBannerID_Test_Android = "b-test";
  // The iOS field has a text of its own, so a getter that picked it would return "b-ios" and fail.
  s.mBannerID_Real_iOS = "b-ios";
  s.mInterstitialID_Real_Android = "i-real";
  s.mInterstitialID_Test_Android = "i-test";
  s.rewardAdID_Real_Android = "r-real";
  s.rewardAdID_Test_Android = "r-test";
  struct Case {
    bool real;
    const char *banner, *interstitial, *reward;
    std::vector<std::string> devices;
  };
  // The live row expects no test devices although one is set: the list is given out only while
  // mReal is false.
  const Case cases[] = {{true, "b-real", "i-real", "r-real", {}}, {false, "b-test", "i-test", "r-test", {"device-1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.real);
    s.mReal = c.real;
    EXPECT_EQ(s.GetBannerID(), c.banner);
    EXPECT_EQ(s.GetInterstitialID(), c.interstitial);
    EXPECT_EQ(s.GetRewardAdID(), c.reward);
    EXPECT_EQ(s.GetTestDeviceIDs(), c.devices);
  }
}

TEST(AdMobSettingsTest, BadMembersAreNamedAndDefaultsKept) {
  struct Case {
    const char* json;
    const char* fragment;
  };
  const Case cases[] = {
      {R"({"mReal":"no"})", "\"mReal\""},
      {R"({"mTestDeviceIDs":"abc"})", "\"mTestDeviceIDs\""},
      {R"({"mTestDeviceIDs":[1]})", "\"mTestDeviceIDs\""},
      {R"({"rewardAdID_Test_Android":5})", "\"rewardAdID_Test_Android\" must be a string"},
      {R"("text")", "JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    AdMobSettings s;
    // FromJson reports a problem through the returned text, which must name the offending member.
    const std::string error = AdMobSettings::FromJson(nlohmann::json::parse(c.json), s);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    // The bad member leaves its default in place, here an empty id.
    EXPECT_EQ(s.GetRewardAdID(), "");
    EXPECT_FALSE(s.mReal);
  }
  AdMobSettings s;
  // The fill rate of 3 is refused, while the reward id beside it is good and must be kept.
  const std::string error = AdMobSettings::FromJson(
      nlohmann::json::parse(R"({"rewardAdID_Test_Android":"r","simulation":{"fillRate":3}})"), s);
  EXPECT_NE(error.find("\"fillRate\""), std::string::npos) << error;
  EXPECT_EQ(s.GetRewardAdID(), "r");  // a bad simulation block drops only the simulation
  EXPECT_FALSE(s.simulation.has_value());
}

TEST(AdMobSettingsTest, ShippedResourceUsesTheTestUnitsOfConstants) {
  // Has to exist before Load, so that it catches what loading logs.
  engine::LogCapture log;
  const AdMobSettings s = AdMobSettings::Load();
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  EXPECT_FALSE(s.mReal);
  // The shipped settings and the constants hold the unit ids separately, and these checks keep the
  // two in step.
  EXPECT_EQ(s.GetBannerID(), Constants::AD_ID_BANNER);
  EXPECT_EQ(s.GetInterstitialID(), Constants::AD_ID_INTERSTITIAL);
  EXPECT_EQ(s.GetRewardAdID(), Constants::AD_ID_REWARD_VIDEO);
  EXPECT_TRUE(s.simulation.has_value());
  EXPECT_FALSE(Constants::REAL_AD);
  // Constants are the network's own test units, which always fill.
  EXPECT_TRUE(platform::ad_test_units::isTestUnit(Constants::AD_ID_BANNER));
  EXPECT_TRUE(platform::ad_test_units::isTestUnit(Constants::AD_ID_INTERSTITIAL));
  EXPECT_TRUE(platform::ad_test_units::isTestUnit(Constants::AD_ID_REWARD_VIDEO));
}

}  // namespace
