// The game session's start-up, in the order that puts the window's first frame before everything else.
#include "app/game_session.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/driver/dump.h"
#include "app/window_check.h"
#include "app/wiring/ad_startup.h"
#include "app/wiring/audio_startup.h"
#include "app/wiring/back_key.h"
#include "engine/deferred_audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "platform/ad_report_threads.h"
#include "platform/store_links.h"

namespace Quorvel_tangram::app {

namespace {

// The 64-pixel icon the install rules also put into the desktop's icon theme; none when it is missing.
std::optional<engine::DecodedImage> loadIcon() {
  auto bytes = engine::Resources::instance().loadBytes("icons/tangram-64", engine::Resources::imageExtensions());
  return bytes ? engine::decodeImage(*bytes) : std::nullopt;
}

// The store's journal and the ad network's threads are fixed when each is first made: say what the host is
// before anything opens either.
void describeHost(const SessionOptions& o) {
  engine::SqliteDatabase::setJournalMode(o.dataCopiedWhole ? engine::JournalMode::Rollback : engine::JournalMode::Wal);
  platform::AdReportThreads::setThreadsAvailable(o.threads);
  engine::Prefs::setRetryThreadAvailable(o.threads);
  if (o.dataDir.empty()) return;
  // The durable open runs beside the window's start-up where it can; the menu's start, the first to read
  // the store (the sound switches, before its fade-in lifts), waits for it.
  if (o.openDataInBackground)
    engine::Prefs::openInBackground(o.dataDir);
  else
    engine::Prefs::useDirectory(o.dataDir);
}

}  // namespace

std::unique_ptr<GameSession> GameSession::create(const SessionOptions& options, std::string& error) {
  std::unique_ptr<GameSession> session(new GameSession());
  if (!session->build(options, error)) return nullptr;
  return session;
}

bool GameSession::build(const SessionOptions& o, std::string& error) {
  describeHost(o);
  engine::EngineOptions eo;
  eo.windowWidth = o.width;
  eo.windowHeight = o.height;
  engine_ = std::make_unique<engine::Engine>(eo);
  // The window comes first: nothing the game needs later stands between the start and the first frame.
  display_ = o.headless ? engine::sdl::Display::createHeadless(o.width, o.height)
                        : engine::sdl::Display::createWindow("Tangram", o.width, o.height, o.softwareRenderer);
  if (!display_) {
    error = "no window could be opened (see the log)";
    return false;
  }
  if (std::string why = windowShowsNothing(*display_); !why.empty()) {
    error = why;
    return false;
  }
  // Black, as the menu's fade-in starts: the window shows at once, before fonts and scenes load.
  if (o.blankFirstFrame) {
    display_->presentBlank();
    display_->setIcon(loadIcon());
  }

  switch (o.audio) {
    case SessionOptions::Audio::Silent: engine::log("audio: headless run, sounds play silently"); break;
    case SessionOptions::Audio::Deferred: {
      auto deferred = std::make_unique<engine::DeferredAudio>();
      audioStartup_ = std::make_unique<AudioStartup>(*deferred);
      engine_->setAudio(std::move(deferred));
      break;
    }
    case SessionOptions::Audio::Immediate: engine_->setAudio(engine::sdl::openAudio()); break;
  }

  wireGame();
  // A script or autoplay steps game time without sleeping: the ad network must keep that time too, or its
  // reports would come by the wall clock, seldom or never within the run.
  if (o.steppedTime && hooks_.useSteppedTime) hooks_.useSteppedTime();
  if (o.urlOpener) platform::UrlOpener::setHandler(o.urlOpener);

  engine_->setWindowSize(display_->width(), display_->height());
  drawer_ = std::make_unique<engine::sdl::Drawer>(*display_, TANGRAM_FONT);
  if (hooks_.overlay) drawer_->setOverlay(hooks_.overlay);

  const std::string first = !o.firstScene.empty() ? o.firstScene : hooks_.firstScene;
  if (!engine::Scenes::hasBuilder(first)) {
    error = "no scene named \"" + first + "\"";
    return false;
  }
  // Opened on the game screen, the main menu's start of the ads never runs: do it before the scene starts.
  if (opensGameScene(first)) startAdsForDirectGame();
  engine::Scenes::loadScene(first);

  auto backKey = [this] { this->backKey(); };
  windowFrame_ =
      std::make_unique<WindowFrame>(*engine_, *display_, *drawer_, o.screenshotDir, hooks_.pressFilter, backKey);
  scriptDriver_ = std::make_unique<ScriptDriver>(*engine_, display_.get(), drawer_.get());
  scriptDriver_->setPressFilter(hooks_.pressFilter);
  scriptDriver_->setBackKey(backKey);
  scriptDriver_->setBeforeStep([this](float dt) {
    if (hooks_.stepTime) hooks_.stepTime(dt);
  });
  scriptDriver_->setSolver(hooks_.solveLevel);
  return true;
}

GameSession::~GameSession() {
  scriptDriver_.reset();
  windowFrame_.reset();
  drawer_.reset();
  audioStartup_.reset();
  engine_.reset();
  display_.reset();
  if (hooks_.shutdown) hooks_.shutdown();
}

void GameSession::backKey() { pressBackKey(*engine_, hooks_); }

bool GameSession::openLevel(int difficulty, int level) {
  if (!hooks_.openLevel) {
    engine::logWarning("--level: this build has no game to open a level in");
    return false;
  }
  hooks_.openLevel(difficulty, level);
  // The game scene is queued now and starts in the next frame; the ads start here unless the main menu
  // already started them on the way.
  startAdsForDirectGame();
  return true;
}

std::optional<int> GameSession::autoplay(int difficulty, std::optional<int> level) {
  if (!hooks_.autoplay) return std::nullopt;
  return hooks_.autoplay(difficulty, level);
}

void GameSession::goLive() {
  if (hooks_.useRealTime) hooks_.useRealTime();
}

void GameSession::setQuitAction(std::function<void()> quit) { hooks_.quit = std::move(quit); }

void GameSession::stayAfterQuit() {
  if (hooks_.stayAfterQuit) hooks_.stayAfterQuit();
}

void GameSession::dump(nlohmann::json& out) const { dumpState(out, display_->width(), display_->height()); }

}  // namespace Quorvel_tangram::app
