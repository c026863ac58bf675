// Fetches into the page's file system with the browser's own requests; completions run on the main thread.
#include "web/web_content.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "core/game_data.h"
#include "engine/log.h"
#include "services/game_manager.h"
#include "services/sound_clips.h"
#include "web/web_page.h"

namespace Quorvel_tangram::web {

namespace {

// What a fetch ends with: arrived, or the HTTP status of its failure (0: no answer at all).
using Done = std::function<void(bool arrived, int status)>;

void arrived(unsigned, void* arg, const char*) {
  std::unique_ptr<Done> done(static_cast<Done*>(arg));
  notePageNews();
  (*done)(true, 200);
}

void failed(unsigned, void* arg, int status) {
  std::unique_ptr<Done> done(static_cast<Done*>(arg));
  notePageNews();
  (*done)(false, status);
}

// Fetches the page-relative file into kFetchedRoot/file.
void fetch(const std::string& file, Done done) {
  const std::filesystem::path target = std::filesystem::path(kFetchedRoot) / file;
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  emscripten_async_wget2(file.c_str(), target.c_str(), "GET", "", new Done(std::move(done)), arrived, failed, nullptr);
}

// A picture that failed for a reason that passes (no network, a server error, a time-out) is asked for
// again, later each time, while the page says quietly that it is late; one the server does not have
// under this name fails at once, so that the next file name is tried.
struct PictureFetch {
  std::string file;
  std::function<void(bool)> done;
  int failures = 0;
};

std::map<long, std::shared_ptr<PictureFetch>> waiting;  // by the key of their next attempt
std::set<std::string> failing;                          // pictures between a failed attempt and their end
bool noticeShown = false;

}  // namespace

// The note shows while the picture of the level on the board is failing, not for one fetched ahead.
void updateLateNotice() {
  if (failing.empty() && !noticeShown) return;
  GameData* game = GameData::getInstance();
  const std::string onBoard =
      game->currentScene == sceneIndex::kGame
          ? "Tangram/Materials/tex" + std::to_string(GameData::difficulty) + "_" + std::to_string(game->cLevel) + "."
          : std::string("-");
  const bool show =
      std::any_of(failing.begin(), failing.end(), [&](const std::string& f) { return f.rfind(onBoard, 0) == 0; });
  if (show == noticeShown) return;
  noticeShown = show;
  EM_ASM(
      {
        if (Module.tangramNotice) Module.tangramNotice(UTF8ToString($0));
      },
      show ? "The picture is late; trying again…" : "");
}

namespace {

bool worthRetrying(int status) { return status != 404 && status != 410; }

void attempt(std::shared_ptr<PictureFetch> p);

void retryFired(void* arg) {
  const long timer = long(reinterpret_cast<intptr_t>(arg));
  auto it = waiting.find(timer);
  if (it == waiting.end()) return;
  std::shared_ptr<PictureFetch> p = it->second;
  waiting.erase(it);
  attempt(p);
}

void attempt(std::shared_ptr<PictureFetch> p) {
  fetch(p->file, [p](bool ok, int status) {
    if (ok || !worthRetrying(status)) {
      failing.erase(p->file);
      updateLateNotice();
      if (!ok)
        engine::logWarning("web: no picture " + p->file + " on the server (HTTP " + std::to_string(status) + ")");
      p->done(ok);
      return;
    }
    ++p->failures;
    failing.insert(p->file);
    updateLateNotice();
    const int seconds = pictureRetryDelaySeconds(p->failures);
    engine::logWarning("web: picture " + p->file + " did not arrive (" +
                       (status ? "HTTP " + std::to_string(status) : std::string("no answer")) + "); trying again in " +
                       std::to_string(seconds) + " s");
    // A key of its own names the attempt, so that an attempt made sooner (back online) leaves its timer
    // nothing to do.
    static long nextKey = 1;
    const long key = nextKey++;
    waiting[key] = p;
    emscripten_set_timeout(retryFired, seconds * 1000.0, reinterpret_cast<void*>(intptr_t(key)));
  });
}

}  // namespace

int pictureRetryDelaySeconds(int failures) {
  int seconds = 1;
  for (int k = 1; k < failures && seconds < kPictureRetryMaxSeconds; ++k) seconds *= 2;
  return std::min(seconds, kPictureRetryMaxSeconds);
}

void fetchPicture(const std::string& file, std::function<void(bool arrived)> done) {
  static const bool listening = [] {
    EM_ASM({
      window.addEventListener(
          'online', function() { Module._tangramOnline(); });
    });
    return true;
  }();
  (void)listening;
  attempt(std::make_shared<PictureFetch>(PictureFetch{file, std::move(done)}));
}

void retryPicturesNow() {
  std::map<long, std::shared_ptr<PictureFetch>> due;
  due.swap(waiting);  // their timers find nothing when they fire
  for (auto& [key, p] : due) attempt(p);
}

void fetchMusic() {
  fetch("sound/bgmusic.ogg", [](bool ok, int status) {
    if (!ok) {
      engine::logWarning("web: the music did not arrive (HTTP " + std::to_string(status) +
                         "); the game plays without it");
      return;
    }
    forgetSoundClip("sound/bgmusic");
    engine::log("web: the music arrived");
    // Before the main menu's start the music switch plays it itself; after, it asked for a clip that was
    // not there yet, so ask again now.
    if (GameManager::inited && GameData::getInstance()->isSoundOn == 0)
      GameManager::getInstance()->playMusic("bgmusic", false);
  });
}

}  // namespace Quorvel_tangram::web

/// The browser is online again: the pictures waiting for their next attempt are tried now.
extern "C" EMSCRIPTEN_KEEPALIVE void tangramOnline() { Quorvel_tangram::web::retryPicturesNow(); }
