// One call that gives a test a fresh process: every class-wide state of the game back to its first use.
#pragma once

#include "core/game_data.h"
#include "engine/main_thread_queue.h"
#include "engine/prefs_database.h"
#include "platform/ad_report_threads.h"
#include "platform/leaderboard.h"
#include "platform/store_links.h"
#include "screens/level_menu.h"
#include "screens/panel_fade.h"
#include "services/game_manager.h"
#include "services/music_script.h"

namespace test_support {

/// Empties the main-thread queue and resets GameData, GameManager, the sound object's class state, the
/// leaderboard service, the store-link opener and the screens' class-wide flags, as in a new process.
/// The screens' state is header-only, so tests below the screens may call this without linking them.
inline void resetProcessState() {
  engine::MainThreadQueue::instance().clear();
  Quorvel_tangram::GameData::resetForTests();
  Quorvel_tangram::GameManager::resetForTests();
  Quorvel_tangram::musicScript::resetForTests();
  platform::LeaderboardService::resetInstance();
  platform::UrlOpener::resetForTests();
  Quorvel_tangram::PanelFade::quitRequested = false;
  Quorvel_tangram::PanelFade::quitHandler = {};
  Quorvel_tangram::LevelMenu::islock = false;
  engine::SqliteDatabase::setJournalMode(engine::JournalMode::Wal);
  platform::AdReportThreads::setThreadsAvailable(true);
}

}  // namespace test_support
