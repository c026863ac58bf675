// Costs of the application services: start-up progress load, one effect play, string tables.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/game_data.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "services/game_manager.h"
#include "services/localization.h"
#include "services/music_script.h"
#include "services/sound_clips.h"
#include "services/string_table.h"

namespace {

namespace fs = std::filesystem;
using namespace Quorvel_tangram;

fs::path scratch() {
  fs::path dir = fs::temp_directory_path() / ("bench-services-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

// init with a stored progress of 100 solved levels: 325 keys read from the preference database.
void BM_GameManagerInit(benchmark::State& state) {
  engine::setLogToStderr(false);
  fs::path dir = scratch();
  engine::Prefs::useDirectory(dir);
  for (int l = 0; l < 88; ++l) engine::Prefs::instance().setInt(GameData::levelStateKey(0, l), 1);
  for (int l = 0; l < 12; ++l) engine::Prefs::instance().setInt(GameData::levelStateKey(1, l), 1);
  engine::Engine eng;
  for (auto _ : state) {
    GameData::resetForTests();
    GameManager::resetForTests();
    GameManager::getInstance()->init();
    benchmark::DoNotOptimize(GameData::getInstance()->bestScore);
    engine::MainThreadQueue::instance().clear();
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_GameManagerInit)->Unit(benchmark::kMicrosecond);

// One "click" through the manager and the sound object, with the frame that follows it; the
// bounding routine keeps the sources at 16 to 30.
void BM_PlaySfxAndFrame(benchmark::State& state) {
  engine::setLogToStderr(false);
  fs::path dir = scratch();
  fs::create_directories(dir / "sound");
  {
    std::ofstream wav(dir / "sound" / "click.wav", std::ios::binary);
    const char header[44] = {'R', 'I', 'F', 'F', 36, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',        't',
                             ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x40, 0x1f, 0,   0,   (char)0x80, 0x3e,
                             0,   0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    wav.write(header, sizeof header);
  }
  engine::Prefs::useDirectory(dir / "data");
  engine::Resources::instance().setRoots({dir});
  clearSoundClips();
  engine::Engine eng;
  GameData::resetForTests();
  GameManager::resetForTests();
  musicScript::resetForTests();
  engine::Object::create("music")->addComponent<musicScript>();
  eng.step(1.0f / 60);
  GameManager* manager = GameManager::getInstance();
  for (auto _ : state) {
    benchmark::DoNotOptimize(manager->playSfx("click"));
    eng.step(1.0f / 60);
  }
  engine::Resources::instance().setRoots({TANGRAM_CONTENT_DIR, TANGRAM_GENERATED_DIR});
  fs::remove_all(dir);
}
BENCHMARK(BM_PlaySfxAndFrame)->Unit(benchmark::kMicrosecond);

// Parsing the shipped English table, as each scene's Localization does once.
void BM_ParseEnglishTable(benchmark::State& state) {
  std::string text = engine::Resources::instance().loadText("strings/English").value_or("");
  for (auto _ : state) benchmark::DoNotOptimize(parseStringTable(text, "English"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseEnglishTable)->Unit(benchmark::kMicrosecond);

// A label lookup through the scene's instance (the search is done once, then the stored handle).
void BM_LocalizationGet(benchmark::State& state) {
  engine::setLogToStderr(false);
  engine::Engine eng;
  auto* localization = engine::Object::create("Localization")->addComponent<Localization>();
  localization->languages = loadShippedStringTables();
  for (auto _ : state) benchmark::DoNotOptimize(Localization::Get("levelComplete"));
}
BENCHMARK(BM_LocalizationGet);

}  // namespace
