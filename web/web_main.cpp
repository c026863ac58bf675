// The web page's program: the game's start-up once the saved data is loaded, then one frame per browser frame.
#include <SDL.h>
#include <emscripten.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/driver/dump.h"
#include "app/window_frame.h"
#include "app/wiring/ad_startup.h"
#include "app/wiring/game_hooks.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "platform/ad_network.h"
#include "platform/store_links.h"
#include "web/web_content.h"
#include "web/web_page.h"

namespace app = Quorvel_tangram::app;
namespace web = Quorvel_tangram::web;

namespace {

// Everything the frames use. It lives as long as the page: a browser never returns from main's loop.
struct Game {
  engine::Engine engine;
  std::unique_ptr<engine::sdl::Display> display;
  std::unique_ptr<engine::sdl::Drawer> drawer;
  std::unique_ptr<app::WindowFrame> frame;
  bool busy = true;         // the last frame asked for the next one at the display rate
  double wakeAt = 0;        // when idle: the time of the engine's next timed wake-up (infinity: none)
  bool musicAsked = false;  // the music's fetch starts after the first frame
  // For the browser test's figures: frames stepped and drawn, and how long each drawn one took.
  int stepped = 0;
  int drew = 0;
  std::vector<double> drawnMs;
  explicit Game(const engine::EngineOptions& o) : engine(o) {}
};

Game* game = nullptr;

// One browser frame. An idle page steps nothing and draws nothing until an event, a timed wake-up, or
// news from the page (an arrived picture or music, an ad report) comes.
void browserFrame() {
  Game& g = *game;
  bool news = platform::AdNetwork::current()->runDueReports() > 0;
  news = engine::Resources::instance().runQueuedDecode() || news;
  news = web::takePageNews() || news;
  SDL_PumpEvents();
  const double now = emscripten_get_now();
  if (!g.busy && !news && now < g.wakeAt && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  const app::FrameWake wake = g.frame->step();
  ++g.stepped;
  if (wake.drew) {
    ++g.drew;
    if (g.drawnMs.size() < 100000) g.drawnMs.push_back(emscripten_get_now() - now);
  }
  g.busy = wake.busy;
  g.wakeAt = wake.idleTimeoutMs < 0 ? std::numeric_limits<double>::infinity() : now + wake.idleTimeoutMs;
  if (!g.musicAsked) {
    g.musicAsked = true;
    web::fetchMusic();
  }
}

// The page's size in CSS pixels; the window is made at this size and follows it (SDL resizes the
// canvas's backing store to CSS size times the device pixel ratio).
void startGame() {
  int cssWidth = 0, cssHeight = 0;
  web::viewportSize(cssWidth, cssHeight);
  engine::EngineOptions eo;
  eo.windowWidth = cssWidth;
  eo.windowHeight = cssHeight;
  game = new Game(eo);
  Game& g = *game;
  g.engine.setAudio(engine::sdl::openAudio());
  app::wireGame();
  web::wirePage();
  platform::UrlOpener::setHandler(web::openInNewTab);

  g.display = engine::sdl::Display::createWindow("Tangram", cssWidth, cssHeight);
  if (!g.display) {
    engine::logError("web: no canvas to draw on (see above)");
    return;
  }
  g.engine.setWindowSize(g.display->width(), g.display->height());
  g.drawer = std::make_unique<engine::sdl::Drawer>(*g.display, TANGRAM_FONT);
  const app::GameHooks& hooks = app::gameHooks();
  if (hooks.overlay) g.drawer->setOverlay(hooks.overlay);
  const std::string first = hooks.firstScene;
  if (app::opensGameScene(first)) app::startAdsForDirectGame();
  engine::Scenes::loadScene(first);
  g.frame = std::make_unique<app::WindowFrame>(g.engine, *g.display, *g.drawer, "/screenshots", hooks.pressFilter);
  emscripten_set_main_loop(browserFrame, 0, 0);
}

}  // namespace

extern "C" {

/// Called by the page once the saved data is back from the browser's storage.
EMSCRIPTEN_KEEPALIVE void tangramStorageReady() {
  engine::Prefs::useDirectory(web::kDataDir);
  engine::setLogFile({});
  engine::Resources::instance().decodeOnMainLoop(web::fetchPicture);
  engine::Prefs::setWriteListener(web::syncStorage);
  startGame();
}

/// The state dump as JSON text, the same as a desktop script's `dump`. The pointer stays valid until the
/// next call.
EMSCRIPTEN_KEEPALIVE const char* tangramDump() {
  static std::string text;
  nlohmann::json j;
  const int w = game && game->display ? game->display->width() : 0;
  const int h = game && game->display ? game->display->height() : 0;
  app::dumpState(j, w, h);
  text = j.dump();
  return text.c_str();
}

/// Frames stepped and drawn since the last call, with the milliseconds of each drawn frame (its input,
/// engine step and draw), as JSON text; the counts start again from zero.
EMSCRIPTEN_KEEPALIVE const char* tangramFrameStats() {
  static std::string text;
  nlohmann::json j = {{"stepped", 0}, {"drew", 0}, {"drawnMs", nlohmann::json::array()}};
  if (game) {
    j = {{"stepped", game->stepped}, {"drew", game->drew}, {"drawnMs", game->drawnMs}};
    game->stepped = game->drew = 0;
    game->drawnMs.clear();
  }
  text = j.dump();
  return text.c_str();
}

/// The browser's back button: the game's back key.
EMSCRIPTEN_KEEPALIVE void tangramBack() {
  if (!game) return;
  game->engine.queueKey(engine::Key::Back);
  web::notePageNews();
}
}

int main() {
  web::mountStorage();  // calls tangramStorageReady when the data is loaded
  return 0;
}
