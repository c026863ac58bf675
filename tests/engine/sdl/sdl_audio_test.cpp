// Tests of the SDL2_mixer device: the fall-back chain when no device opens, many one-shots, loops.
// ctest-labels: threaded
#include "engine/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/log.h"
#include "tests/support/wav_bytes.h"

namespace {

using engine::sdl::openAudio;
using engine::sdl::SdlAudio;
using engine::sdl::SdlAudioOptions;

// A mono 16-bit WAV file of a quiet 440 Hz tone.
std::vector<std::uint8_t> sineWav(double seconds, int rate = 44100) {
  // The last argument is the phase step in radians per sample: at 44100 Hz it is about 0.063, so
  // one wave takes roughly 100 samples.
  return test_support::toneWav(seconds, rate, 2000, 2 * M_PI * 440.0 / rate);
}

// Bytes and length come from the same number of seconds and have to agree, since the silent device
// test expects a 0.5 s clip to be over after 0.6 s. The clip starts with no backend; playing it on
// the mixer fills that in.
engine::AudioClip clipOf(std::string name, double seconds) {
  engine::AudioClip clip;
  clip.name = std::move(name);
  clip.bytes = sineWav(seconds);
  clip.length = float(seconds);
  return clip;
}

// SDL keeps its hints until SDL_Quit, as the game's main does at exit.
class SdlQuitAtExit : public ::testing::Environment {
 public:
  void TearDown() override { SDL_Quit(); }
};
// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object, so nothing here may delete it.
const auto* const kSdlQuit = ::testing::AddGlobalTestEnvironment(new SdlQuitAtExit);

// The tests never rely on a sound card: the default driver is made to fail on purpose.
class SdlAudioTest : public ::testing::Test {
 protected:
  // The final 1 overwrites a value already in the environment, so a driver chosen on the
  // developer's machine cannot change the results.
  void SetUp() override { ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1); }
  void TearDown() override { ::unsetenv("SDL_AUDIODRIVER"); }
};

// With the first driver failing and default options, the chain ends at "dummy", which is still a
// real mixer and not the silent device.
TEST_F(SdlAudioTest, NoDeviceFallsBackToTheDummyDriverWithOneLogLine) {
  engine::LogCapture log;
  std::unique_ptr<engine::Audio> audio = openAudio();
  // The concrete type tells which link of the chain answered; the assertion below ends the test
  // before a null pointer is used.
  auto* mixer = dynamic_cast<SdlAudio*>(audio.get());
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(mixer->driverName(), "dummy");
  // An assertion, not an expectation, because the next lines index the first entry.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("no audio device opened"), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find("\"dummy\" driver"), std::string::npos) << log.lines()[0];

  // Two seconds is far longer than these calls take, so the voice goes quiet because of the stop
  // and not because the clip ran out.
  engine::AudioClip clip = clipOf("click", 2.0);
  engine::Audio::Voice voice = audio->play(clip, false, 1.0f);
  EXPECT_NE(voice, 0);
  EXPECT_TRUE(audio->isPlaying(voice));
  audio->stop(voice);
  EXPECT_FALSE(audio->isPlaying(voice));
  // Still the single line from opening: playing and stopping add nothing to the log.
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SdlAudioTest, NoDriverAtAllGivesTheSilentDeviceWithOneLogLine) {
  engine::LogCapture log;
  SdlAudioOptions options;
  // Both the first driver and the fall-back now fail, which leaves the silent device as the last
  // resort.
  options.fallbackDriver = "another-missing-driver";
  std::unique_ptr<engine::Audio> audio = openAudio(options);
  ASSERT_NE(dynamic_cast<engine::SilentAudio*>(audio.get()), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("plays without sound"), std::string::npos) << log.lines()[0];
  // The silent device keeps time, so the game runs on as with sound.
  engine::AudioClip clip = clipOf("win", 0.5);
  engine::Audio::Voice voice = audio->play(clip, false, 1.0f);
  EXPECT_TRUE(audio->isPlaying(voice));
  // Moves the device's time 0.1 s past the end of the 0.5 s clip without any real waiting.
  audio->advance(0.6f);
  EXPECT_FALSE(audio->isPlaying(voice));
  // The override did not stick: the next open tries the normal chain again.
  audio.reset();
  EXPECT_NE(dynamic_cast<SdlAudio*>(openAudio().get()), nullptr);
}

TEST_F(SdlAudioTest, ManyOneShotsAtOnceAndOneLoopingSource) {
  SdlAudioOptions options;
  // The test needs 41 voices, one loop and 40 shots, so the pool has to grow from 8 while staying
  // below the limit of 64.
  options.initialVoices = 8;
  options.maximumVoices = 64;
  std::unique_ptr<engine::Audio> audio = openAudio(options);
  auto* mixer = dynamic_cast<SdlAudio*>(audio.get());
  ASSERT_NE(mixer, nullptr);
  // Long enough that no shot can end during the 400 ms wait below, which the last check depends
  // on.
  engine::AudioClip click = clipOf("click", 10.0);
  engine::AudioClip music = clipOf("bgmusic", 0.2);

  engine::Audio::Voice loop = audio->play(music, true, 0.5f);
  std::vector<engine::Audio::Voice> shots;
  for (int i = 0; i < 40; ++i) shots.push_back(audio->play(click, false, 1.0f));
  // A lower bound, so the test does not fix the step by which the pool grows.
  EXPECT_GE(mixer->allocatedVoices(), 41);
  for (engine::Audio::Voice v : shots) {
    EXPECT_NE(v, 0);
    EXPECT_TRUE(audio->isPlaying(v));
  }
  EXPECT_EQ(mixer->playingVoices(), 41);
  // The decoded copy is made once and kept on the clip.
  EXPECT_NE(click.backend, nullptr);

  // The 0.2 s loop outlives its length; waiting on the device's own clock is the only way here.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // 400 ms is twice the loop's length, so a clip played just once would have ended by now.
  EXPECT_TRUE(audio->isPlaying(loop));
  audio->stop(loop);
  EXPECT_FALSE(audio->isPlaying(loop));
  // Stopping the loop must leave the other channels alone.
  EXPECT_TRUE(audio->isPlaying(shots.back()));
}

TEST_F(SdlAudioTest, ChannelsAreReusedAndTheLimitRefusesWithoutStealing) {
  SdlAudioOptions options;
  // Voices a and b fit the initial two channels, c makes the pool grow to its limit of 3, and the
  // fourth play has nowhere to go.
  options.initialVoices = 2;
  options.maximumVoices = 3;
  std::unique_ptr<engine::Audio> audio = openAudio(options);
  ASSERT_NE(dynamic_cast<SdlAudio*>(audio.get()), nullptr);
  engine::AudioClip clip = clipOf("click", 10.0);
  engine::Audio::Voice a = audio->play(clip, false, 1.0f);
  engine::Audio::Voice b = audio->play(clip, false, 1.0f);
  engine::Audio::Voice c = audio->play(clip, false, 1.0f);
  // Capture starts after the three successful plays, so the count below belongs to the refused
  // one.
  engine::LogCapture log;
  // Zero is the "no voice" result; the three running voices must survive the refusal.
  EXPECT_EQ(audio->play(clip, false, 1.0f), 0);
  EXPECT_EQ(log.count("channels are busy"), 1);
  EXPECT_TRUE(audio->isPlaying(a) && audio->isPlaying(b) && audio->isPlaying(c));
  audio->stop(b);
  // The limit is still 3, so this play can succeed only on the channel that b gave up. The handles
  // b and d must differ even though they share it.
  engine::Audio::Voice d = audio->play(clip, false, 1.0f);
  EXPECT_NE(d, 0);
  EXPECT_TRUE(audio->isPlaying(d));
  EXPECT_FALSE(audio->isPlaying(b));  // its channel now belongs to d
  audio->stop(b);                     // a stale voice stops nothing
  EXPECT_TRUE(audio->isPlaying(d));
}

// While nothing sounds, SDL's device is paused so that the mixer mixes no silence; it runs again before
// the next sound starts, and the clip's own length (from its samples) times the wake-up for the pause.
TEST_F(SdlAudioTest, TheDevicePausesWhileNothingSoundsAndRunsBeforeTheNextSound) {
  std::unique_ptr<engine::Audio> audio = openAudio();
  auto* mixer = dynamic_cast<SdlAudio*>(audio.get());
  ASSERT_NE(mixer, nullptr);
  ASSERT_NE(mixer->deviceId(), 0u) << "the mixer's device was not found";
  auto status = [&] { return SDL_GetAudioDeviceStatus(mixer->deviceId()); };
  EXPECT_EQ(status(), SDL_AUDIO_PLAYING) << "open: the device runs";
  engine::AudioClip music = clipOf("bgmusic", 10.0);
  engine::AudioClip click = clipOf("click", 2.0);

  engine::Audio::Voice loop = audio->play(music, true, 1.0f);
  EXPECT_EQ(audio->idleSeconds(), engine::AudioIdle::kForever) << "the music needs no wake-up";
  audio->advance(60.0f);
  EXPECT_EQ(status(), SDL_AUDIO_PLAYING) << "the music keeps it running";
  audio->stop(loop);  // the music muted
  EXPECT_NEAR(audio->idleSeconds(), engine::AudioIdle::kLingerSeconds, 1e-9);
  audio->advance(float(engine::AudioIdle::kLingerSeconds));
  EXPECT_EQ(status(), SDL_AUDIO_PAUSED);
  EXPECT_FALSE(mixer->mixing());
  EXPECT_EQ(audio->idleSeconds(), engine::AudioIdle::kForever);

  engine::Audio::Voice shot = audio->play(click, false, 1.0f);
  EXPECT_EQ(status(), SDL_AUDIO_PLAYING) << "running again before the effect's first samples";
  EXPECT_TRUE(audio->isPlaying(shot));
  EXPECT_NEAR(audio->idleSeconds(), 2.0 + engine::AudioIdle::kLingerSeconds, 1e-3) << "the clip's 2 s, measured";
  audio->stop(shot);
  audio->advance(float(engine::AudioIdle::kLingerSeconds));
  EXPECT_EQ(status(), SDL_AUDIO_PAUSED);
}

TEST_F(SdlAudioTest, UndecodableClipIsReportedOnceAndPlaysNothing) {
  std::unique_ptr<engine::Audio> audio = openAudio();
  ASSERT_NE(dynamic_cast<SdlAudio*>(audio.get()), nullptr);
  engine::AudioClip broken;
  broken.name = "broken";
  // Nine bytes of plain text, without the RIFF header a WAV file starts with.
  broken.bytes = {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'};
  engine::AudioClip empty;
  empty.name = "empty";
  engine::LogCapture log;
  EXPECT_EQ(audio->play(broken, false, 1.0f), 0);
  // The second try, this time as a loop, is refused again without another log line: the failure is
  // remembered for the clip.
  EXPECT_EQ(audio->play(broken, true, 1.0f), 0);
  EXPECT_EQ(audio->play(empty, false, 1.0f), 0);
  EXPECT_EQ(log.count("cannot decode clip \"broken\""), 1);
  EXPECT_EQ(log.count("cannot decode clip \"empty\""), 1);
  // The result of a refused play can be passed straight back in and counts as not playing.
  EXPECT_FALSE(audio->isPlaying(0));
}

TEST_F(SdlAudioTest, ASecondDeviceWhileOneIsOpenIsSilent) {
  std::unique_ptr<engine::Audio> first = openAudio();
  ASSERT_NE(dynamic_cast<SdlAudio*>(first.get()), nullptr);
  engine::LogCapture log;
  std::unique_ptr<engine::Audio> second = openAudio();
  EXPECT_NE(dynamic_cast<engine::SilentAudio*>(second.get()), nullptr);
  EXPECT_EQ(log.count("already open"), 1);
  // Destroying the silent device first shows that it does not close the mixer that the first
  // device still uses.
  second.reset();
  engine::AudioClip clip = clipOf("click", 2.0);
  EXPECT_TRUE(first->isPlaying(first->play(clip, false, 1.0f)));
}

// The worker's attempt, then the main thread's fall-back: the same device and log line as openAudio.
TEST_F(SdlAudioTest, OpeningBesideTheMainThreadEndsWithTheDeviceOpenAudioWouldGive) {
  struct Case {
    const char* fallback;
    bool mixer;
    const char* logFragment;
  };
  // The first case ends at the dummy driver, the second at the silent device.
  for (const Case& c :
       {Case{"dummy", true, "\"dummy\" driver"}, Case{"missing-driver", false, "plays without sound"}}) {
    SCOPED_TRACE(c.fallback);
    engine::LogCapture log;
    SdlAudioOptions options;
    options.fallbackDriver = c.fallback;
    // The callback runs on the worker thread, hence the atomic. It is declared before the opening
    // so that it outlives the worker that increments it.
    std::atomic<int> reports{0};
    std::unique_ptr<engine::Audio> audio;
    {
      engine::sdl::AudioOpening opening(options, [&reports] { ++reports; });
      // Polls up to 500 times at 10 ms, about 5 s, so a stuck worker fails the test instead of
      // hanging it.
      for (int i = 0; i < 500 && !opening.done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_TRUE(opening.done());
      EXPECT_EQ(reports.load(), 1) << "the worker says once that it is done";
      // Taking moves ownership out of the opening, so a second take gives null, and the device
      // stays usable after the block destroys the opening.
      audio = opening.take();
      ASSERT_NE(audio, nullptr);
      EXPECT_EQ(opening.take(), nullptr) << "taken once";
    }
    EXPECT_EQ(dynamic_cast<SdlAudio*>(audio.get()) != nullptr, c.mixer);
    EXPECT_EQ(log.count(c.logFragment), 1);
    engine::AudioClip clip = clipOf("click", 2.0);
    EXPECT_TRUE(audio->isPlaying(audio->play(clip, false, 1.0f))) << "the device outlives the opening";
  }
}

TEST_F(SdlAudioTest, AnOpeningNeverTakenClosesTheMixerItOpened) {
  {
    SdlAudioOptions options;
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // the worker itself opens a device
    // No take follows, so the opening still owns the device when the block ends and its destructor
    // has to close it.
    engine::sdl::AudioOpening opening(options);
    for (int i = 0; i < 500 && !opening.done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(opening.done());
  }
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // If the mixer were still held, this call would return the silent device, as for any second
  // open, and the cast below would give null.
  std::unique_ptr<engine::Audio> audio = openAudio();
  auto* mixer = dynamic_cast<SdlAudio*>(audio.get());
  ASSERT_NE(mixer, nullptr) << "the mixer is free again";
  EXPECT_EQ(mixer->driverName(), "dummy");
}

}  // namespace
