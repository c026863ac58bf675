// Shared set-up of the services tests: a fresh engine, preference store, resources and singletons.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "platform/leaderboard.h"
#include "services/game_manager.h"
#include "services/music_script.h"
#include "services/sound_clips.h"
#include "tests/support/process_state.h"
#include "tests/support/wav_bytes.h"

namespace services_test {

namespace fs = std::filesystem;

/// A mono 16-bit WAV file of seconds of a quiet tone.
inline std::string wavBytes(double seconds, int rate = 8000) {
  const std::vector<std::uint8_t> bytes = test_support::toneWav(seconds, rate, 1000, 0.3);
  return std::string(bytes.begin(), bytes.end());
}

/// Sets the resource roots of the game's loader (kept out of this header: it clashes with the widgets).
void useResourceRoots(const std::vector<fs::path>& roots);
/// The shipped content and generated roots, as the game uses them.
void useDefaultResourceRoots();

/// Frame time of every stepped frame.
inline constexpr float kDt = 1.0f / 60.0f;

/// A fresh process state per test: engine, preference database and sound clips in a temporary
/// folder, and every class-wide state of the game reset.
class ServicesTest : public ::testing::Test {
 protected:
  ServicesTest() {
    engine::setLogToStderr(false);
    dir_ = fs::temp_directory_path() / ("services-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "res" / "sound");
    writeClip("click", 0.25);
    writeClip("win", 2.0);
    writeClip("bgmusic", 30.0);
    writeClip("jingle", 3.0);
    engine::Prefs::useDirectory(dir_ / "data");
    useResourceRoots({dir_ / "res"});
    Quorvel_tangram::clearSoundClips();
    test_support::resetProcessState();
  }
  ~ServicesTest() override {
    platform::LeaderboardService::resetInstance();
    Quorvel_tangram::GameManager::resetForTests();
    useDefaultResourceRoots();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void writeClip(const std::string& name, double seconds) {
    std::ofstream(dir_ / "res" / "sound" / (name + ".wav"), std::ios::binary) << wavBytes(seconds);
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) eng_.step(kDt);
  }
  /// Steps frames until seconds of game time have passed.
  void stepSeconds(double seconds) { step(static_cast<int>(std::ceil(seconds / kDt - 1e-6))); }
  engine::SilentAudio& audio() { return dynamic_cast<engine::SilentAudio&>(eng_.audio()); }

  /// The persistent sound object of the start-up scene, with its component started.
  Quorvel_tangram::musicScript* makeSoundObject() {
    engine::Object* music = engine::Object::create("music");
    auto* script = music->addComponent<Quorvel_tangram::musicScript>();
    step();  // start runs before the first update
    return script;
  }

  fs::path dir_;
  engine::Engine eng_;
};

}  // namespace services_test
