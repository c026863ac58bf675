// The web page's program: the game's start-up once the saved data is loaded, then one frame per browser frame.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_session.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/sdl/sdl_display.h"
#include "platform/ad_network.h"
#include "web/web_content.h"
#include "web/web_page.h"
#include "web/web_storage.h"

namespace app = Quorvel_tangram::app;
namespace web = Quorvel_tangram::web;

namespace {

// The session and what the page counts of its frames. It lives as long as the page: a browser never returns
// from main's loop.
struct Page {
  std::unique_ptr<app::GameSession> session;
  bool busy = true;         // the last frame asked for the next one at the display rate
  double wakeAt = 0;        // when idle: the time of the engine's next timed wake-up (infinity: none)
  bool musicAsked = false;  // the music's fetch starts after the first frame
  bool asleep = false;      // the main loop is paused: no animation frames are asked for
  bool hidden = false;      // the page is hidden: asleep, and nothing wakes it until it is shown
  long timer = 0;           // while asleep, the timer of the next timed wake-up (0: none)
  // For the browser test's figures: frames stepped and drawn, and how long each drawn one took.
  int stepped = 0;
  int drew = 0;
  std::vector<double> drawnMs;
};

Page* page = nullptr;

// The page's safe-area insets (a notch, rounded corners, a home bar) in the window's pixels. The page keeps
// them as the padding of its probe element (env(safe-area-inset-*), or what a test puts in their place).
engine::SafeInsets pageInsets(app::GameSession& session) {
  // One side a call (0 top, 1 right, 2 bottom, 3 left), in CSS pixels.
  auto side = [](int i) {
    return EM_ASM_DOUBLE(
        {
          var probe = document.getElementById('safeArea');
          if (!probe) return 0;
          var st = getComputedStyle(probe);
          var v = $0 == 0 ? st.paddingTop : $0 == 1 ? st.paddingRight : $0 == 2 ? st.paddingBottom : st.paddingLeft;
          return parseFloat(v) || 0;
        },
        i);
  };
  const double cssWidth = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().width; });
  // The window may count device pixels where the page counts CSS pixels.
  const double scale = cssWidth > 0 ? session.display().width() / cssWidth : 1.0;
  auto px = [scale](double v) { return static_cast<float>(std::max(0.0, v) * scale); };
  return {px(side(0)), px(side(1)), px(side(2)), px(side(3))};
}

// Steps the game one frame: its input, engine step and draw, and when it wants the next frame.
void step(Page& p, double now) {
  // The window's pixels are the canvas's drawable ones, CSS pixels times the device's ratio, which a zoom
  // or a move to another screen changes: lengths on the screen follow it before this frame's input.
  p.session->engine().setPixelsPerMillimetre(web::kCssPixelsPerMillimetre * web::drawablePixelsPerCssPixel());
  // A rotation or a browser bar changes the insets; the same ones again change nothing.
  p.session->engine().setSafeInsets(pageInsets(*p.session));
  const app::FrameWake wake = p.session->windowFrame().step();
  web::updateLateNotice();
  ++p.stepped;
  if (wake.drew) {
    ++p.drew;
    if (p.drawnMs.size() < 100000) p.drawnMs.push_back(emscripten_get_now() - now);
  }
  p.busy = wake.busy;
  p.wakeAt = wake.idleTimeoutMs < 0 ? std::numeric_limits<double>::infinity() : now + wake.idleTimeoutMs;
  if (!p.musicAsked) {
    p.musicAsked = true;
    web::fetchMusic();
  }
}

// Wakes a sleeping page: the main loop asks for an animation frame at once, so the frame that takes what
// woke it (input, a timer, a fetched file) is the browser's next one.
void wake() {
  if (!page || !page->asleep || page->hidden) return;
  page->asleep = false;
  if (page->timer) emscripten_clear_timeout(page->timer);
  page->timer = 0;
  emscripten_resume_main_loop();
}

void timerFired(void*) {
  page->timer = 0;
  wake();
}

// Stops asking for animation frames until wake(): input and outside news call it, and so does a timer
// `ms` from now (none when infinite). An idle page then costs the browser nothing per frame.
void sleepFor(double ms) {
  Page& p = *page;
  p.asleep = true;
  emscripten_pause_main_loop();
  if (std::isfinite(ms)) p.timer = emscripten_set_timeout(timerFired, std::max(0.0, std::ceil(ms)), nullptr);
}

// One browser frame. An idle page steps nothing and draws nothing until an event, a timed wake-up, or
// news from the page (an arrived picture or music, an ad report) comes; until then it asks for no frames.
void browserFrame() {
  Page& p = *page;
  platform::AdNetwork& ads = *platform::AdNetwork::current();
  bool news = ads.runDueReports() > 0;
  news = engine::Resources::instance().runQueuedDecode() || news;
  news = web::takePageNews() || news;
  SDL_PumpEvents();
  const double now = emscripten_get_now();
  if (p.busy || news || now >= p.wakeAt || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) step(p, now);
  if (p.busy || web::pageNewsWaiting() || engine::Resources::instance().hasQueuedDecode() ||
      SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
    return;
  // The ad network's reports come through these frames: sleep no longer than to the next one.
  const double ms = std::min(p.wakeAt - emscripten_get_now(), ads.secondsToNextReport() * 1000.0);
  if (ms > 0) sleepFor(ms);
}

// A confirmed quit goes back to the page before this one; with none, the player stays on the menu and may be
// asked again.
void leavePage() {
  if (web::leavePage()) return;
  engine::log("web: no page to go back to; staying on the menu");
  page->session->stayAfterQuit();
}

// The page's size in CSS pixels; the window is made at this size and follows it (SDL resizes the canvas's
// backing store to CSS size times the device pixel ratio). The page has no threads; its database is the
// tab's working copy in memory, filled from the store that every tab shares, and each change goes there.
void startGame() {
  app::SessionOptions so;
  web::viewportSize(so.width, so.height);
  so.audio = app::SessionOptions::Audio::Immediate;
  so.threads = false;
  so.dataDir = web::kDataDir;
  so.dataCopiedWhole = true;
  so.urlOpener = web::openInNewTab;
  so.screenshotDir = "/screenshots";
  page = new Page();
  std::string error;
  page->session = app::GameSession::create(so, error);
  if (!page->session) {
    engine::logError("web: " + error);
    return;
  }
  page->session->setQuitAction(leavePage);
  web::joinSharedStorage();
  web::setNewsListener(wake);
  emscripten_set_main_loop(browserFrame, 0, 0);
}

}  // namespace

extern "C" {

/// Called by the page once the saved data is back from the browser's storage.
EMSCRIPTEN_KEEPALIVE void tangramStorageReady() {
  engine::setLogFile({});
  engine::Resources::instance().decodeOnMainLoop(web::fetchPicture);
  startGame();
}

/// The state dump as JSON text, the same as a desktop script's `dump`. The pointer stays valid until the
/// next call.
EMSCRIPTEN_KEEPALIVE const char* tangramDump() {
  static std::string text;
  nlohmann::json j = nlohmann::json::object();
  if (page && page->session) page->session->dump(j);
  text = j.dump();
  return text.c_str();
}

/// Frames stepped and drawn since the last call, with the milliseconds of each drawn frame (its input,
/// engine step and draw), as JSON text; the counts start again from zero.
EMSCRIPTEN_KEEPALIVE const char* tangramFrameStats() {
  static std::string text;
  nlohmann::json j = {{"stepped", 0}, {"drew", 0}, {"drawnMs", nlohmann::json::array()}};
  if (page) {
    j = {{"stepped", page->stepped}, {"drew", page->drew}, {"drawnMs", page->drawnMs}};
    page->stepped = page->drew = 0;
    page->drawnMs.clear();
  }
  text = j.dump();
  return text.c_str();
}

/// Input reached the page (its listeners run before SDL's) or the saved data was stored: a sleeping page
/// asks for the next animation frame, which takes it.
EMSCRIPTEN_KEEPALIVE void tangramWake() { wake(); }

/// The page was hidden (hidden != 0): the loop stops, no timer wakes it, nothing is stepped or drawn; or it
/// was shown again: the next browser frame steps the game, whatever came meanwhile.
EMSCRIPTEN_KEEPALIVE void tangramHidden(int hidden) {
  if (!page || !page->session || page->hidden == (hidden != 0)) return;
  if (hidden) {
    if (!page->asleep) emscripten_pause_main_loop();
    page->asleep = true;
    if (page->timer) emscripten_clear_timeout(page->timer);
    page->timer = 0;
    page->hidden = true;
    engine::log("web: the page is hidden; the game rests");
    return;
  }
  page->hidden = false;
  engine::log("web: the page is shown again");
  web::notePageNews();
}

/// Whether the page asks for no animation frames now (the browser test's check of an idle page).
EMSCRIPTEN_KEEPALIVE int tangramAsleep() { return page && page->asleep ? 1 : 0; }

/// Holds back the ad network's reports (held != 0) or lets them come again, so that the browser test can
/// see the game wait for an ad network that does not answer.
EMSCRIPTEN_KEEPALIVE void tangramHoldAdReports(int held) {
  platform::AdNetwork::current()->holdReports(held != 0);
  wake();
}

/// The browser's back button: the game's back key, by the same way as the window's.
EMSCRIPTEN_KEEPALIVE void tangramBack() {
  if (!page || !page->session) return;
  page->session->backKey();
  web::notePageNews();
}
}

int main() {
  web::openStorage();  // calls tangramStorageReady when the saved data is read
  return 0;
}
