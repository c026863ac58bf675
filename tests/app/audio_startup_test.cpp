// The audio device opened on a worker beside the first frames and handed to the engine by a frame.
// ctest-labels: threaded
#include "app/wiring/audio_startup.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/deferred_audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/sdl/sdl_audio.h"
#include "tests/support/wav_bytes.h"

namespace {

using engine::Audio;
using Quorvel_tangram::app::AudioStartup;

// SDL keeps its audio driver and hints until SDL_Quit, as the game's main does at exit.
class SdlQuitAtExit : public ::testing::Environment {
 public:
  void TearDown() override { SDL_Quit(); }
};
const auto* const kSdlQuit = ::testing::AddGlobalTestEnvironment(new SdlQuitAtExit);

engine::AudioClip clipOf(std::string name, double seconds) {
  engine::AudioClip clip;
  clip.name = std::move(name);
  clip.bytes = test_support::toneWav(seconds, 44100, 2000, 2 * M_PI * 440.0 / 44100);
  clip.length = float(seconds);
  return clip;
}

// The worker's hand-over, queued for the main thread; the bound only stops a hung worker from hanging
// the test (the dummy driver opens in milliseconds).
bool handOverQueued() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (engine::MainThreadQueue::instance().pendingCount() == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The engine with the stand-in device, and what the game asked of it before the device opened: its music
// (a loop) and a click (a one-shot).
class AudioStartupTest : public ::testing::Test {
 protected:
  void TearDown() override { ::unsetenv("SDL_AUDIODRIVER"); }
  void start(const char* driver) {
    ::setenv("SDL_AUDIODRIVER", driver, 1);
    auto deferred = std::make_unique<engine::DeferredAudio>();
    audio = deferred.get();
    eng.setAudio(std::move(deferred));
    musicVoice = audio->play(music, true, 0.5f);
    clickVoice = audio->play(click, false, 1.0f);
  }
  void frame() { eng.step(1.0f / 60.0f); }

  // Declared before the engine, which holds the device that plays them.
  const engine::AudioClip music = clipOf("bgmusic", 0.2);
  const engine::AudioClip click = clipOf("click", 5.0);
  engine::Engine eng{engine::EngineOptions{}};
  engine::DeferredAudio* audio = nullptr;
  Audio::Voice musicVoice = 0;
  Audio::Voice clickVoice = 0;
};

TEST_F(AudioStartupTest, TheDeviceArrivesInTheFrameAfterTheWorkerTheMusicStartsTheEarlyClickIsDropped) {
  start("dummy");
  EXPECT_NE(musicVoice, 0);
  EXPECT_EQ(clickVoice, 0) << "a one-shot before the device is dropped";
  {
    AudioStartup startup(*audio);
    ASSERT_TRUE(handOverQueued());
    EXPECT_FALSE(audio->attached()) << "the worker never attaches the device itself; a frame does";
    frame();
    ASSERT_TRUE(audio->attached());
  }
  auto* mixer = dynamic_cast<engine::sdl::SdlAudio*>(audio->device());
  ASSERT_NE(mixer, nullptr) << "the opened device, not a silent one";
  EXPECT_EQ(mixer->driverName(), "dummy");
  EXPECT_EQ(mixer->playingVoices(), 1) << "the music alone sounds: the early click was not played late";
  EXPECT_TRUE(audio->isPlaying(musicVoice)) << "the music keeps its voice across the hand-over";
  // From now on a click sounds at once, and stopping the music reaches the device.
  const Audio::Voice later = audio->play(click, false, 1.0f);
  EXPECT_NE(later, 0);
  EXPECT_EQ(mixer->playingVoices(), 2);
  audio->stop(musicVoice);
  EXPECT_FALSE(audio->isPlaying(musicVoice));
  EXPECT_EQ(mixer->playingVoices(), 1);
}

TEST_F(AudioStartupTest, WithoutASoundCardTheSilentDeviceArrivesAndNoFallBackDriverIsTried) {
  start("no-such-driver");
  engine::LogCapture log;
  {
    AudioStartup startup(*audio);
    ASSERT_TRUE(handOverQueued());
    frame();
  }
  ASSERT_TRUE(audio->attached());
  EXPECT_NE(dynamic_cast<engine::SilentAudio*>(audio->device()), nullptr)
      << "the silent device keeps the clips' time without a mixing thread";
  EXPECT_EQ(log.count("the game plays without sound"), 1);
  EXPECT_FALSE(log.has("\"dummy\" driver"));
  EXPECT_TRUE(audio->isPlaying(musicVoice)) << "the music still keeps time";
}

TEST_F(AudioStartupTest, DestroyedBeforeTheFrameItsHandOverAttachesNothing) {
  start("dummy");
  {
    AudioStartup startup(*audio);
    ASSERT_TRUE(handOverQueued());
  }
  frame();
  EXPECT_FALSE(audio->attached()) << "the hand-over of a start-up that is gone is dropped";
  EXPECT_EQ(engine::MainThreadQueue::instance().pendingCount(), 0u);
  EXPECT_TRUE(audio->isPlaying(musicVoice)) << "the music waits for a device still";
}

}  // namespace
