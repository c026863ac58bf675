// Test support for the advertising code: an engine, a simulated network with pinned settings, frames
// run until the network and the main-thread queue are quiet, and a record of raised notifications.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ads/ad_mgr.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "platform/ad_network.h"
#include "platform/ad_simulation.h"
#include "tests/support/instant_ads.h"

namespace ads_test {

/// The instant network of test_support::instantAds (every report at once, every ad filled and watched),
/// Three report threads, so that reports also race each other.
inline platform::AdSimulation instantSimulation() {
  platform::AdSimulation sim = test_support::instantAds();
  sim.threads = 3;
  return sim;
}

/// The names of the manager's seventeen lists with their members, in field order.
inline const std::vector<std::pair<const char*, Pellor::AdMgr::Callback Pellor::AdMgr::*>>& allLists() {
  using M = Pellor::AdMgr;
  static const std::vector<std::pair<const char*, M::Callback M::*>> lists = {
      {"OnInit", &M::OnInit},
      {"OnAdLoaded_Banner", &M::OnAdLoaded_Banner},
      {"OnAdFailedToLoad_Banner", &M::OnAdFailedToLoad_Banner},
      {"OnAdOpening_Banner", &M::OnAdOpening_Banner},
      {"OnAdClosed_Banner", &M::OnAdClosed_Banner},
      {"OnAdLeavingApplication_Banner", &M::OnAdLeavingApplication_Banner},
      {"OnAdLoaded_Interstitial", &M::OnAdLoaded_Interstitial},
      {"OnAdFailedToLoad_Interstitial", &M::OnAdFailedToLoad_Interstitial},
      {"OnAdOpening_Interstitial", &M::OnAdOpening_Interstitial},
      {"OnAdClosed_Interstitial", &M::OnAdClosed_Interstitial},
      {"OnAdLeavingApplication_Interstitial", &M::OnAdLeavingApplication_Interstitial},
      {"OnAdLoaded_RewardAd", &M::OnAdLoaded_RewardAd},
      {"OnAdFailedToLoad_RewardAd", &M::OnAdFailedToLoad_RewardAd},
      {"OnAdOpening_RewardAd", &M::OnAdOpening_RewardAd},
      {"OnAdFailedToShow", &M::OnAdFailedToShow},
      {"OnUserEarnedReward", &M::OnUserEarnedReward},
      {"OnAdClosed_RewardAd", &M::OnAdClosed_RewardAd},
  };
  return lists;
}

/// One test's world. Made on the test's (main) thread.
class AdWorld {
 public:
  explicit AdWorld(const platform::AdSimulation& sim = instantSimulation())
      : network(platform::AdNetwork::installForTest(sim)), engine(std::make_unique<engine::Engine>()) {
    engine::setLogToStderr(false);
  }

  ~AdWorld() {
    network->holdReports(false);
    EXPECT_TRUE(network->waitIdle(std::chrono::seconds(10)));
    engine.reset();  // adapters go first, so no handler of theirs runs after this
    platform::AdNetwork::install(nullptr);
  }

  /// The manager, made on first use; every list raised is recorded.
  Pellor::AdMgr& manager() {
    Pellor::AdMgr* mgr = Pellor::AdMgr::instance();
    if (recorded_ != mgr) {
      recorded_ = mgr;
      for (const auto& [name, list] : allLists()) {
        (mgr->*list).addListener([this, name = std::string(name)] {
          calls.push_back(name);
          if (std::this_thread::get_id() != mainThread_) offMainThread = true;
          if (!engine->inFrame()) outsideFrame = true;
        });
      }
    }
    return *mgr;
  }

  /// One frame of 1/60 s.
  void frame() {
    engine->step(1.0f / 60);
    ++framesRun;
  }

  /// Waits for the network, runs a frame, and repeats until for three rounds in a row nothing was queued
  /// for the main thread and the network had nothing left to report.
  void settle(int maxRounds = 300) {
    int quiet = 0;
    for (int round = 0; round < maxRounds && quiet < 3; ++round) {
      ASSERT_TRUE(network->waitIdle(std::chrono::seconds(10)));
      const bool nothingQueued = engine::MainThreadQueue::instance().pendingCount() == 0;
      frame();
      quiet = nothingQueued ? quiet + 1 : 0;
    }
    ASSERT_GE(quiet, 3) << "the ads never settled";
  }

  /// Recorded calls, then forgets them.
  std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }

  std::shared_ptr<platform::AdNetwork> network;
  std::unique_ptr<engine::Engine> engine;
  engine::LogCapture log;
  std::vector<std::string> calls;
  bool offMainThread = false;
  bool outsideFrame = false;
  long framesRun = 0;

 private:
  const std::thread::id mainThread_ = std::this_thread::get_id();
  Pellor::AdMgr* recorded_ = nullptr;
};

}  // namespace ads_test
