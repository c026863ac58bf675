// Stress: many adapters, the network reporting from several threads at once while the main thread runs
// frames and keeps asking for ads; no report is lost, every raise is on the main thread in a frame.
// ctest-labels: threaded
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ads/ad_mgr.h"
#include "ads/ad_mob_interstitial.h"
#include "ads/ad_mob_reward_ad.h"
#include "ads/admob_banner.h"
#include "engine/object.h"
#include "tests/ads/ad_world.h"

namespace {

using ads_test::AdWorld;

TEST(AdStress, ReportsFromSeveralThreadsWhileFramesRunAreAllRaisedOnTheMainThread) {
  const std::uint32_t seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  platform::AdSimulation sim = ads_test::instantSimulation();
  sim.threads = 6;
  sim.fillRate = 0.8;
  sim.showFailureRate = 0.1;
  sim.watchToEndRate = 0.7;
  sim.seed = seed;
  AdWorld world(sim);
  Pellor::AdMgr& mgr = world.manager();
  const std::string unit = "ca-app-pub-1111111111111111/2222222222";  // not a test unit: fills by the rate

  std::vector<Pellor::AdMobRewardAd*> rewards;
  std::vector<Pellor::AdMobInterstitial*> interstitials;
  std::vector<Pellor::AdmobBanner*> banners;
  for (int i = 0; i < 12; ++i) {
    rewards.push_back(engine::Object::create("RewardAd")->addComponent<Pellor::AdMobRewardAd>());
    rewards.back()->Init(&mgr, unit, {});
  }
  for (int i = 0; i < 6; ++i) {
    interstitials.push_back(engine::Object::create("Interstitial")->addComponent<Pellor::AdMobInterstitial>());
    interstitials.back()->Init(&mgr, unit, {});
  }
  for (int i = 0; i < 4; ++i) {
    banners.push_back(engine::Object::create("Banner")->addComponent<Pellor::AdmobBanner>());
    banners.back()->Init(&mgr, unit, {});
  }

  std::mt19937 random(seed);
  for (int frame = 0; frame < 1500; ++frame) {
    const int requests = std::uniform_int_distribution<int>(0, 4)(random);
    for (int r = 0; r < requests; ++r) {
      switch (std::uniform_int_distribution<int>(0, 6)(random)) {
        case 0:
        case 1:
        case 2: rewards[random() % rewards.size()]->Show(); break;
        case 3: interstitials[random() % interstitials.size()]->Show(); break;
        case 4: banners[random() % banners.size()]->Show(); break;
        case 5: banners[random() % banners.size()]->Hide(); break;
        case 6: banners[random() % banners.size()]->DestroyBanner(); break;
      }
    }
    if (frame % 97 == 0) world.network->tapBanner();
    if (frame % 89 == 0) world.network->closeFullScreen();
    world.frame();
  }
  world.settle();

  std::map<std::string, int> raised;
  for (const auto& call : world.calls) ++raised[call];
  auto sum = [&](std::initializer_list<const char*> names) {
    int total = 0;
    for (const char* n : names) total += raised[n];
    return static_cast<std::uint64_t>(total);
  };
  const auto counters = world.network->counters();
  auto delivered = [&](const char* kind) {
    auto it = counters.delivered.find(kind);
    return it == counters.delivered.end() ? std::uint64_t{0} : it->second;
  };
  EXPECT_EQ(sum({"OnAdLoaded_Banner", "OnAdLoaded_Interstitial", "OnAdLoaded_RewardAd"}), delivered("loaded"));
  EXPECT_EQ(sum({"OnAdFailedToLoad_Banner", "OnAdFailedToLoad_Interstitial", "OnAdFailedToLoad_RewardAd"}),
            delivered("failedToLoad"));
  EXPECT_EQ(sum({"OnAdOpening_Banner", "OnAdOpening_Interstitial", "OnAdOpening_RewardAd"}), delivered("opening"));
  EXPECT_EQ(sum({"OnAdClosed_Banner", "OnAdClosed_Interstitial", "OnAdClosed_RewardAd"}), delivered("closed"));
  EXPECT_EQ(sum({"OnAdFailedToShow"}), delivered("failedToShow"));
  EXPECT_EQ(sum({"OnUserEarnedReward"}), delivered("reward"));
  EXPECT_EQ(sum({"OnUserEarnedReward"}), counters.rewards);
  EXPECT_EQ(sum({"OnInit", "OnAdLeavingApplication_Banner", "OnAdLeavingApplication_Interstitial"}), 0u);
  EXPECT_FALSE(world.offMainThread);
  EXPECT_FALSE(world.outsideFrame);
  // The run did exercise every path.
  EXPECT_GT(raised["OnAdLoaded_RewardAd"], 50);
  EXPECT_GT(raised["OnAdFailedToLoad_RewardAd"], 5);
  EXPECT_GT(raised["OnUserEarnedReward"], 20);
  EXPECT_GT(raised["OnAdFailedToShow"], 5);
  EXPECT_GT(raised["OnAdClosed_Interstitial"], 5);
  EXPECT_GT(raised["OnAdLoaded_Banner"], 5);
  EXPECT_GT(counters.loads, 200u);
  std::printf("raised %zu notifications from %llu loads over %ld frames\n", world.calls.size(),
              static_cast<unsigned long long>(counters.loads), world.framesRun);
}

}  // namespace
