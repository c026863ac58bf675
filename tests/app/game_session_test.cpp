// The game session as a host builds it: the first scene, the back key's one way in, what the host says of itself.
// ctest-labels: threaded
#include "app/game_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/driver/script.h"
#include "core/game_data.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "platform/ad_network.h"
#include "tests/support/process_state.h"

namespace {

namespace fs = std::filesystem;
namespace app = Quorvel_tangram::app;

// A fresh data folder and process state, and the session headless on stepped time, as `--headless --script` runs.
class GameSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::setLogToStderr(false);
    dir = fs::path(TANGRAM_TEST_TMP) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    engine::Resources::instance().setRoots({TANGRAM_CONTENT_DIR, TANGRAM_GENERATED_DIR});
    test_support::resetProcessState();
    platform::AdNetwork::install(nullptr);
  }
  void TearDown() override {
    session.reset();
    platform::AdNetwork::install(nullptr);
    test_support::resetProcessState();
    fs::remove_all(dir);
  }

  app::SessionOptions options() const {
    app::SessionOptions o;
    o.headless = true;
    o.steppedTime = true;
    o.dataDir = dir / "data";
    return o;
  }

  void start(const app::SessionOptions& o) {
    std::string error;
    session = app::GameSession::create(o, error);
    ASSERT_TRUE(session) << error;
    session->scriptDriver().frame();
  }

  void play(const std::string& text) {
    const app::ParsedScript script = app::parseScript(text);
    ASSERT_TRUE(script.ok()) << script.error;
    ASSERT_TRUE(session->scriptDriver().run(script.commands)) << session->scriptDriver().error();
  }

  nlohmann::json dump() const {
    nlohmann::json j;
    session->dump(j);
    return j;
  }

  fs::path dir;
  std::unique_ptr<app::GameSession> session;
};

TEST_F(GameSessionTest, TheBackKeyUnderTheVideoAdClosesTheAdAndNeverReachesTheGame) {
  start(options());
  ASSERT_TRUE(session->openLevel(0, 0));
  play("wait 2\n");  // the network starts and the video loads, each after its latency
  ASSERT_EQ(engine::Scenes::activeSceneName(), "Game");
  play("tap @btnAdHint\nwait 0.5\n");
  ASSERT_TRUE(dump()["ads"]["fullScreenAd"]) << "the rewarded video is up";

  // The key as the page's back button sends it, and as a script's `key back`.
  session->backKey();
  play("wait 0.5\n");
  const nlohmann::json d = dump();
  EXPECT_FALSE(d["ads"]["fullScreenAd"]) << "the back key closes the ad long before its countdown ends";
  EXPECT_EQ(d["activeScene"], "Game") << "the game underneath never saw the key";
  const auto& data = *Quorvel_tangram::GameData::getInstance();
  EXPECT_EQ(data.currentStartPoses[0], (engine::Vec2{-1, -1})) << "no hint for a video closed early";
  EXPECT_FALSE(data.isUILock) << "the board plays again";

  // With the ad gone the key is the game's: the game screen alone goes to level selection.
  play("key back\nframes 3\n");
  EXPECT_EQ(engine::Scenes::activeSceneName(), "LevelMenu");
}

TEST_F(GameSessionTest, AHostThatCopiesItsDataWholeGetsADatabaseFileThatHoldsEveryCommit) {
  struct Case {
    const char* name;
    bool copiedWhole;
    bool walBeside;
  };
  for (const Case& c : {Case{"the desktop", false, true}, Case{"the page", true, false}}) {
    SCOPED_TRACE(c.name);
    app::SessionOptions o = options();
    o.dataDir = dir / c.name;
    o.dataCopiedWhole = c.copiedWhole;
    start(o);
    engine::Prefs::instance().setInt("levelPassed0", 7);
    EXPECT_EQ(fs::exists(o.dataDir / "prefs.sqlite-wal"), c.walBeside);
    if (c.copiedWhole) {
      // What the page copies: the database file alone, opened elsewhere, has the write.
      const fs::path copy = dir / "copy";
      fs::create_directories(copy);
      fs::copy_file(o.dataDir / "prefs.sqlite", copy / "prefs.sqlite");
      engine::Prefs elsewhere(copy);
      EXPECT_EQ(elsewhere.getInt("levelPassed0"), 7);
    }
    session.reset();
  }
}

TEST_F(GameSessionTest, AFirstSceneThatDoesNotExistIsRefusedWithItsName) {
  app::SessionOptions o = options();
  o.firstScene = "Nowhere";
  std::string error;
  EXPECT_EQ(app::GameSession::create(o, error), nullptr);
  EXPECT_EQ(error, "no scene named \"Nowhere\"");
}

}  // namespace
