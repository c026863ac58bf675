// Fetches into the page's file system with the browser's own requests; completions run on the main thread.
#include "web/web_content.h"

#include <emscripten.h>

#include <filesystem>
#include <memory>

#include "core/game_data.h"
#include "engine/log.h"
#include "services/game_manager.h"
#include "services/sound_clips.h"
#include "web/web_page.h"

namespace Quorvel_tangram::web {

namespace {

using Done = std::function<void(bool)>;

void arrived(unsigned, void* arg, const char*) {
  std::unique_ptr<Done> done(static_cast<Done*>(arg));
  notePageNews();
  (*done)(true);
}

void failed(unsigned, void* arg, int status) {
  std::unique_ptr<Done> done(static_cast<Done*>(arg));
  notePageNews();
  engine::logWarning("web: fetch failed with HTTP status " + std::to_string(status));
  (*done)(false);
}

// Fetches the page-relative file into kFetchedRoot/file.
void fetch(const std::string& file, Done done) {
  const std::filesystem::path target = std::filesystem::path(kFetchedRoot) / file;
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  emscripten_async_wget2(file.c_str(), target.c_str(), "GET", "", new Done(std::move(done)), arrived, failed, nullptr);
}

}  // namespace

void fetchPicture(const std::string& file, std::function<void(bool arrived)> done) { fetch(file, std::move(done)); }

void fetchMusic() {
  fetch("sound/bgmusic.ogg", [](bool ok) {
    if (!ok) {
      engine::logWarning("web: the music did not arrive; the game plays without it");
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
