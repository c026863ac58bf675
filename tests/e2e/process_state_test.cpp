// A fresh process for tests: every process-wide static of the game registers its reset, and one call runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "engine/main_thread_queue.h"
#include "engine/prefs_database.h"
#include "engine/process_reset.h"
#include "platform/ad_report_threads.h"
#include "platform/leaderboard.h"
#include "platform/store_links.h"
#include "screens/level_menu.h"
#include "screens/panel_fade.h"
#include "services/game_manager.h"
#include "services/music_script.h"
#include "tests/support/process_state.h"

namespace {

using namespace Quorvel_tangram;

// Each static the game keeps for the whole process, moved away from its first-use value.
void disturbEveryStatic(bool& handlerCalled) {
  // The job does nothing because only its place in the queue matters: pendingCount() has to be
  // back at 0 after the reset.
  engine::MainThreadQueue::instance().enqueue([] {});
  GameData::getInstance()->cLevel = 5;
  GameData::difficulty = 3;
  GameData::shrink = 0.5f;
  GameData::totalLevel[0] = 1;
  GameData::lastWindow = "somewhere";
  GameManager::inited = true;
  musicScript::loaded = true;
  musicScript::nTick = 12;
  platform::LeaderboardService::resetInstance({.signInSucceeds = false});
  // The lambda sets the caller's flag and returns true in one expression. It holds that flag by
  // reference, so the handler must be dropped before the test's local variable goes out of scope;
  // the reset does that.
  platform::UrlOpener::setHandler([&handlerCalled](const std::string&) { return handlerCalled = true; });
  // Has to follow setHandler: this one call both raises the flag through the handler and leaves a
  // request behind for the reset to clear.
  platform::UrlOpener::open("https://example.org/a");
  PanelFade::quitRequested = true;
  PanelFade::quitHandler = [] {};
  LevelMenu::islock = true;
  engine::SqliteDatabase::setJournalMode(engine::JournalMode::Rollback);
  platform::AdReportThreads::setThreadsAvailable(false);
}

TEST(ProcessStateTest, OneCallPutsEveryProcessWideStaticBackToItsFirstUse) {
  bool handlerCalled = false;
  disturbEveryStatic(handlerCalled);
  // Proves the handler worked before the reset; without this, the flag staying false afterwards
  // would say nothing.
  ASSERT_TRUE(handlerCalled);
  test_support::resetProcessState();

  EXPECT_EQ(engine::MainThreadQueue::instance().pendingCount(), 0u);
  EXPECT_EQ(GameData::getInstance()->cLevel, 0) << "a new GameData";
  EXPECT_EQ(GameData::difficulty, 0);
  EXPECT_EQ(GameData::shrink, 0.15f);
  EXPECT_EQ(GameData::totalLevel[0], 88);
  EXPECT_TRUE(GameData::lastWindow.empty());
  EXPECT_FALSE(GameManager::inited);
  EXPECT_FALSE(musicScript::loaded);
  EXPECT_EQ(musicScript::nTick, 0);
  EXPECT_TRUE(platform::LeaderboardService::instance().settings().signInSucceeds);
  // Checked before the next open(), which makes a request of its own.
  EXPECT_TRUE(platform::UrlOpener::requests().empty());
  // Still true from the first open(), so it is lowered by hand before the handler is tried again.
  handlerCalled = false;
  platform::UrlOpener::open("https://example.org/b");
  EXPECT_FALSE(handlerCalled) << "the opener's handler is gone";
  EXPECT_FALSE(PanelFade::quitRequested);
  EXPECT_FALSE(PanelFade::quitHandler);
  EXPECT_FALSE(LevelMenu::islock);
  EXPECT_EQ(engine::SqliteDatabase::journalMode(), engine::JournalMode::Wal);
  EXPECT_TRUE(platform::AdReportThreads::threadsAvailable());
  // Clears what the second open() left, so the next test in this process starts fresh.
  test_support::resetProcessState();
}

TEST(ProcessStateTest, EachStaticRegistersItsResetOnce) {
  const std::vector<std::string> names = engine::ProcessReset::names();
  // A count of exactly 1 catches both a static that never registered (0) and one that registered
  // twice (2).
  for (const char* name : {"engine::MainThreadQueue", "GameData", "GameManager", "musicScript",
                           "platform::LeaderboardService", "platform::UrlOpener", "PanelFade::quit",
                           "LevelMenu::islock", "engine::SqliteDatabase journal", "platform::AdReportThreads threads"})
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
}

}  // namespace
