// Stress: many adapters, the network reporting from several threads at once while the main thread runs
// frames and keeps asking for ads; no report is lost, every raise is on the main thread in a frame. Then
// every path (fill, no fill, watched, skipped, failed show, interstitial, banner and its landing page) is
// driven on purpose on the same threads, so that what the run covers never depends on luck or timing.
// ctest-labels: threaded
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ads/ad_mgr.h"
#include "ads/ad_mob_interstitial.h"
#include "ads/ad_mob_reward_ad.h"
#include "ads/admob_banner.h"
#include "engine/object.h"
#include "platform/ad_test_units.h"
#include "tests/ads/ad_world.h"
#include "tests/support/test_seed.h"

namespace {

using ads_test::AdWorld;
namespace test_units = platform::ad_test_units;
using Counts = std::map<std::string, int>;

// CI runs one fixed seed; TANGRAM_AD_STRESS_SEED explores others and replays a failure.
constexpr std::uint32_t kDefaultSeed = 20261225;
const std::string kLiveUnit = "ca-app-pub-1111111111111111/2222222222";  // not a test unit: fills by the rate

// Adapters of one kind on the three kinds of unit: a test unit (every load fills), no unit (every load
// fails) and a live unit (loads fill by the fill rate).
template <class Adapter>
struct Trio {
  std::vector<Adapter*> test, none, live;
  std::vector<Adapter*> all() const {
    std::vector<Adapter*> out = test;
    out.insert(out.end(), none.begin(), none.end());
    out.insert(out.end(), live.begin(), live.end());
    return out;
  }
};

template <class Adapter>
Trio<Adapter> makeTrio(Pellor::AdMgr& mgr, const char* name, std::string_view testUnit, int each) {
  Trio<Adapter> trio;
  auto add = [&](std::vector<Adapter*>& into, const std::string& unit) {
    for (int i = 0; i < each; ++i) {
      into.push_back(engine::Object::create(name)->addComponent<Adapter>());
      into.back()->Init(&mgr, unit, {});
    }
  };
  add(trio.test, std::string(testUnit));
  add(trio.none, "");
  add(trio.live, kLiveUnit);
  return trio;
}

Counts tally(const std::vector<std::string>& calls) {
  Counts counts;
  for (const auto& call : calls) ++counts[call];
  return counts;
}

// Settings with every outcome certain: reports at once, the viewer closes the ad by itself.
platform::AdSimulation certain(double fillRate, double showFailureRate, double watchToEndRate) {
  platform::AdSimulation sim = ads_test::instantSimulation();
  sim.fillRate = fillRate;
  sim.showFailureRate = showFailureRate;
  sim.watchToEndRate = watchToEndRate;
  return sim;
}

class AdStress : public ::testing::Test {
 protected:
  AdStress() : seed_(test_seed::fromEnvironment("TANGRAM_AD_STRESS_SEED", kDefaultSeed)), world_(storm(seed_)) {
    Pellor::AdMgr& mgr = world_.manager();
    rewards_ = makeTrio<Pellor::AdMobRewardAd>(mgr, "RewardAd", test_units::kRewarded, 6);
    interstitials_ = makeTrio<Pellor::AdMobInterstitial>(mgr, "Interstitial", test_units::kInterstitial, 3);
    banners_ = makeTrio<Pellor::AdmobBanner>(mgr, "Banner", test_units::kBanner, 2);
  }

  static platform::AdSimulation storm(std::uint32_t seed) {
    platform::AdSimulation sim = ads_test::instantSimulation();
    sim.threads = 6;
    sim.fillRate = 0.8;
    sim.showFailureRate = 0.1;
    sim.watchToEndRate = 0.7;
    sim.seed = seed;
    return sim;
  }

  // Runs `act`, lets every report it causes arrive, and returns what was raised meanwhile and how many
  // loads the network was asked for.
  template <class Act>
  std::pair<Counts, std::uint64_t> step(Act&& act) {
    world_.settle();
    const std::size_t from = world_.calls.size();
    const std::uint64_t loadsBefore = world_.network->counters().loads;
    act();
    world_.settle();
    const std::vector<std::string> calls(world_.calls.begin() + std::ptrdiff_t(from), world_.calls.end());
    return {tally(calls), world_.network->counters().loads - loadsBefore};
  }

  // Every delivered report was raised once, and every raise was on the main thread inside a frame.
  void expectNothingLost(const Counts& raised) {
    auto sum = [&](std::initializer_list<const char*> names) {
      std::uint64_t total = 0;
      for (const char* n : names) total += raised.count(n) ? raised.at(n) : 0;
      return total;
    };
    const auto counters = world_.network->counters();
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
    EXPECT_FALSE(world_.offMainThread);
    EXPECT_FALSE(world_.outsideFrame);
  }

  const std::uint32_t seed_;
  AdWorld world_;
  Trio<Pellor::AdMobRewardAd> rewards_;
  Trio<Pellor::AdMobInterstitial> interstitials_;
  Trio<Pellor::AdmobBanner> banners_;
};

TEST_F(AdStress, ReportsFromSeveralThreadsWhileFramesRunAreAllRaisedOnTheMainThread) {
  SCOPED_TRACE("seed " + std::to_string(seed_) + " (TANGRAM_AD_STRESS_SEED)");
  const auto rewards = rewards_.all();
  const auto interstitials = interstitials_.all();
  const auto banners = banners_.all();

  // The storm: requests chosen by the seed while six threads report at random rates. How the reports
  // interleave is up to the threads, so only what holds for every interleaving is checked here.
  std::mt19937 random(seed_);
  auto pick = [&](const auto& list) {
    return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
  };
  step([&] {
    for (int frame = 0; frame < 1500; ++frame) {
      const int requests = std::uniform_int_distribution<int>(0, 4)(random);
      for (int r = 0; r < requests; ++r) {
        switch (std::uniform_int_distribution<int>(0, 6)(random)) {
          case 0:
          case 1:
          case 2: pick(rewards)->Show(); break;
          case 3: pick(interstitials)->Show(); break;
          case 4: pick(banners)->Show(); break;
          case 5: pick(banners)->Hide(); break;
          case 6: pick(banners)->DestroyBanner(); break;
        }
      }
      if (frame % 97 == 0) world_.network->tapBanner();
      if (frame % 89 == 0) world_.network->closeFullScreen();
      world_.frame();
    }
  });
  // A banner's landing page stays up until the viewer closes it.
  world_.network->closeFullScreen();
  world_.settle();
  ASSERT_FALSE(world_.network->screen().fullScreen) << "nothing may cover the screen once the storm is over";
  const std::uint64_t stormLoads = world_.network->counters().loads;

  // Each path on purpose, with certain outcomes, one full-screen ad at a time (the screen holds one).
  const auto showEachInTurn = [&](const std::vector<Pellor::AdMobRewardAd*>& list) {
    return [&] {
      for (auto* adapter : list) {
        adapter->Show();
        world_.settle();
      }
    };
  };
  {
    SCOPED_TRACE("rewarded ads watched to the end");
    world_.network->pinSettings(certain(1, 0, 1));
    for (int round = 0; round < 4; ++round) {
      const auto [counts, loads] = step(showEachInTurn(rewards_.test));
      // Each show: opening, reward, closed, and the next ad loaded at once.
      const int n = int(rewards_.test.size());
      EXPECT_EQ(counts, (Counts{{"OnAdOpening_RewardAd", n},
                                {"OnUserEarnedReward", n},
                                {"OnAdClosed_RewardAd", n},
                                {"OnAdLoaded_RewardAd", n}}));
      EXPECT_EQ(loads, std::uint64_t(n));
    }
  }
  {
    SCOPED_TRACE("rewarded ads skipped halfway");
    world_.network->pinSettings(certain(1, 0, 0));
    const auto [counts, loads] = step(showEachInTurn(rewards_.test));
    const int n = int(rewards_.test.size());
    EXPECT_EQ(counts, (Counts{{"OnAdOpening_RewardAd", n}, {"OnAdClosed_RewardAd", n}, {"OnAdLoaded_RewardAd", n}}));
    EXPECT_EQ(loads, std::uint64_t(n));
  }
  {
    SCOPED_TRACE("rewarded ads that fail to show stay loaded");
    world_.network->pinSettings(certain(1, 1, 1));
    const auto [counts, loads] = step([&] {
      for (auto* adapter : rewards_.test) adapter->Show();  // all at once: no failure takes the screen
    });
    EXPECT_EQ(counts, (Counts{{"OnAdFailedToShow", int(rewards_.test.size())}}));
    EXPECT_EQ(loads, 0u);
  }
  {
    SCOPED_TRACE("rewarded loads that fail: no unit, and a live unit that never fills");
    world_.network->pinSettings(certain(0, 0, 1));
    // After the storm a live unit may hold a loaded ad; an adapter made now starts from a fresh load.
    std::vector<Pellor::AdMobRewardAd*> fresh;
    const auto [counts, loads] = step([&] {
      for (auto* adapter : rewards_.none) adapter->Show();  // all at once, reported by six threads
      for (int i = 0; i < 6; ++i) {
        fresh.push_back(engine::Object::create("RewardAd")->addComponent<Pellor::AdMobRewardAd>());
        fresh.back()->Init(&world_.manager(), kLiveUnit, {});
      }
    });
    EXPECT_EQ(counts, (Counts{{"OnAdFailedToLoad_RewardAd", int(rewards_.none.size() + fresh.size())}}));
    EXPECT_EQ(loads, rewards_.none.size() + fresh.size());
  }
  {
    SCOPED_TRACE("interstitials: a new load shown at once, then the next one loaded; and loads that fail");
    world_.network->pinSettings(certain(1, 0, 1));
    for (auto* adapter : interstitials_.all()) adapter->DestroyInterstitial();
    const auto [shown, shownLoads] = step([&] {
      for (auto* adapter : interstitials_.test) {
        adapter->Show();
        world_.settle();
      }
    });
    const int n = int(interstitials_.test.size());
    EXPECT_EQ(
        shown,
        (Counts{{"OnAdLoaded_Interstitial", 2 * n}, {"OnAdOpening_Interstitial", n}, {"OnAdClosed_Interstitial", n}}));
    EXPECT_EQ(shownLoads, 2u * n);
    world_.network->pinSettings(certain(0, 0, 1));
    const auto [failed, failedLoads] = step([&] {
      for (auto* adapter : interstitials_.none) adapter->Show();
      for (auto* adapter : interstitials_.live) adapter->Show();
    });
    const int m = int(interstitials_.none.size() + interstitials_.live.size());
    EXPECT_EQ(failed, (Counts{{"OnAdFailedToLoad_Interstitial", m}}));
    EXPECT_EQ(failedLoads, std::uint64_t(m));
  }
  {
    SCOPED_TRACE("banners: new views load or fail, a landing page opens and closes");
    world_.network->pinSettings(certain(0, 0, 1));
    for (auto* adapter : banners_.all()) adapter->DestroyBanner();
    const auto [failed, failedLoads] = step([&] {
      for (auto* adapter : banners_.none) adapter->Show();
      for (auto* adapter : banners_.live) adapter->Show();
    });
    const int m = int(banners_.none.size() + banners_.live.size());
    EXPECT_EQ(failed, (Counts{{"OnAdFailedToLoad_Banner", m}}));
    EXPECT_EQ(failedLoads, std::uint64_t(m));
    world_.network->pinSettings(certain(1, 0, 1));
    const auto [loaded, loadedLoads] = step([&] {
      for (auto* adapter : banners_.test) adapter->Show();
    });
    EXPECT_EQ(loaded, (Counts{{"OnAdLoaded_Banner", int(banners_.test.size())}}));
    EXPECT_EQ(loadedLoads, banners_.test.size());
    const auto [landing, landingLoads] = step([&] {
      ASSERT_TRUE(world_.network->tapBanner());
      world_.settle();
      ASSERT_TRUE(world_.network->closeFullScreen());
    });
    EXPECT_EQ(landing, (Counts{{"OnAdOpening_Banner", 1}, {"OnAdClosed_Banner", 1}}));
    EXPECT_EQ(landingLoads, 0u);
  }

  expectNothingLost(tally(world_.calls));
  std::printf("raised %zu notifications from %llu loads (%llu in the storm) over %ld frames\n", world_.calls.size(),
              static_cast<unsigned long long>(world_.network->counters().loads),
              static_cast<unsigned long long>(stormLoads), world_.framesRun);
}

}  // namespace
