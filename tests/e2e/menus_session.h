// One run of the whole game inside a test, as the executable starts it, driven by taps and the back key.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/driver/dump.h"
#include "app/driver/game_pieces.h"
#include "app/wiring/game_hooks.h"
#include "core/game_data.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "platform/ad_network.h"
#include "platform/leaderboard.h"
#include "platform/store_links.h"
#include "screens/level_menu.h"
#include "screens/panel_fade.h"
#include "services/game_manager.h"
#include "services/music_script.h"
#include "tests/support/game_start.h"
#include "tests/support/process_state.h"

namespace menus_e2e {

namespace fs = std::filesystem;
using Quorvel_tangram::GameData;

inline constexpr float kDt = 1.0f / 60.0f;
inline constexpr int kWidth = 540;
inline constexpr int kHeight = 960;

/// A fresh process state and the game started on its first scene, with stored data in dataDir.
/// The simulated ad network reports at once (waited for after every frame), so nothing sleeps.
class Session {
 public:
  explicit Session(const fs::path& dataDir) : Session(dataDir, quickAds()) {}
  /// In a window of width x height pixels instead of the default one.
  Session(const fs::path& dataDir, int width, int height) : Session(dataDir, quickAds(), false, width, height) {}
  /// With the ad network behaving as sim says; with steppedAdTime its latency and ads run on the frames'
  /// game time, as in a script's run, instead of being waited for.
  Session(const fs::path& dataDir, const platform::AdSimulation& sim, bool steppedAdTime = false, int width = kWidth,
          int height = kHeight)
      : steppedAdTime_(steppedAdTime) {
    engine::setLogToStderr(false);
    engine::Prefs::useDirectory(dataDir);
    engine::Resources::instance().setRoots({TANGRAM_CONTENT_DIR, TANGRAM_GENERATED_DIR});
    test_support::resetProcessState();
    net_ = platform::AdNetwork::installForTest(sim);
    if (steppedAdTime_) net_->useSteppedTime();
    engine_ = test_support::startGame(width, height);
    frame();
  }
  ~Session() {
    engine_.reset();
    net_.reset();
    platform::AdNetwork::install(nullptr);
  }

  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      if (steppedAdTime_) {
        EXPECT_TRUE(net_->advanceTime(kDt)) << "the ad network's reports of a frame never came";
      }
      engine_->step(kDt);
      if (!steppedAdTime_) net_->waitIdle();
    }
  }
  void seconds(double s) { frame(static_cast<int>(std::ceil(s / kDt - 1e-6))); }

  /// Centre of an active object's rectangle on screen; fails the test when it has none.
  static engine::Vec2 centreOf(const std::string& name) {
    engine::Object* o = engine::find(name);
    EXPECT_NE(o, nullptr) << name;
    if (!o) return {-1, -1};
    auto r = Quorvel_tangram::app::rectOnScreen(*o);
    EXPECT_TRUE(r.has_value()) << name;
    if (!r) return {-1, -1};
    return {r->x + r->width / 2, r->y + r->height / 2};
  }
  /// A finger's tap: press, one frame, release, one frame.
  void tapAt(engine::Vec2 p) {
    engine_->queuePointer({engine::PointerEvent::Type::Press, p.x, p.y});
    frame();
    engine_->queuePointer({engine::PointerEvent::Type::Release, p.x, p.y});
    frame();
  }
  void tap(const std::string& name) { tapAt(centreOf(name)); }
  /// From the main menu to the level grid as a player goes: Start, then the difficulty, each followed by
  /// its one-second slide.
  void openGrid(const std::string& difficulty = "btneasy") {
    tap("btnStart");
    seconds(1.1);
    tap(difficulty);
    seconds(1.1);
  }
  /// openGrid, then a tap on the level's button and its slide to the game screen.
  void openLevel(const std::string& level = "level1", const std::string& difficulty = "btneasy") {
    openGrid(difficulty);
    tap(level);
    seconds(1.1);
  }
  /// A finger going down, moving and coming up, each followed by one frame.
  void press(engine::Vec2 p) { pointer(engine::PointerEvent::Type::Press, p); }
  void move(engine::Vec2 p) { pointer(engine::PointerEvent::Type::Move, p); }
  void release(engine::Vec2 p) { pointer(engine::PointerEvent::Type::Release, p); }
  void pointer(engine::PointerEvent::Type type, engine::Vec2 p) {
    engine_->queuePointer({type, p.x, p.y});
    frame();
  }
  /// A drag from a to b over the given frames, then the release.
  void drag(engine::Vec2 a, engine::Vec2 b, int frames) {
    engine_->queuePointer({engine::PointerEvent::Type::Press, a.x, a.y});
    frame();
    for (int i = 1; i <= frames; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(frames);
      engine_->queuePointer({engine::PointerEvent::Type::Move, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
      frame();
    }
    engine_->queuePointer({engine::PointerEvent::Type::Release, b.x, b.y});
    frame();
  }
  void back() {
    engine_->queueKey(engine::Key::Back);
    frame();
  }

  /// The executable's dump of this moment.
  static nlohmann::json dump() {
    nlohmann::json j;
    Quorvel_tangram::app::dumpState(j, kWidth, kHeight);
    return j;
  }
  static nlohmann::json menus() { return dump()["menus"]; }
  /// Clicks started so far: the engine's device is the silent one, which lists every clip it started.
  int clicks() const {
    const auto& played = static_cast<engine::SilentAudio&>(engine_->audio()).played();
    return static_cast<int>(std::count(played.begin(), played.end(), std::string("click")));
  }
  static GameData& data() { return *GameData::getInstance(); }

  /// Reports at once, and full-screen ads that close by themselves after 0.1 s.
  static platform::AdSimulation quickAds() {
    platform::AdSimulation sim;
    sim.latencySeconds = 0;
    sim.adSeconds = 0.1;
    return sim;
  }
  platform::AdNetwork& net() { return *net_; }

  engine::LogCapture log;

 private:
  bool steppedAdTime_ = false;
  std::shared_ptr<platform::AdNetwork> net_;
  std::unique_ptr<engine::Engine> engine_;
};

/// A temporary folder per test.
inline fs::path testDir(const std::string& kind) {
  const fs::path d = fs::temp_directory_path() / ("menus-" + kind + "-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

/// testDir(kind), removed again at the end of its scope: declare it before the Session that uses it.
struct ScratchDir {
  explicit ScratchDir(const std::string& kind) : path(testDir(kind)) {}
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path path;
};

}  // namespace menus_e2e
