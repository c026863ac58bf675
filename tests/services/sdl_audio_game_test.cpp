// The game's sound path on the SDL mixer device when the machine has no audio device.
#include <cstdlib>

#include "engine/scene.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/sound_source.h"
#include "services_fixture.h"

namespace {

using Quorvel_tangram::GameManager;
using services_test::ServicesTest;

// An unknown driver name makes SDL's own choice of device fail on any machine, so the fallback
// path is tested even where real sound hardware exists. The variable must be set before
// openAudio() runs, which each test calls in its body, after this constructor.
class NoAudioDevice : public ServicesTest {
 protected:
  NoAudioDevice() {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The sound object loads the main menu on its first start.
    engine::Scenes::registerBuilder("MainMenu", [](engine::Scene&) { engine::Object::create("all_mainMenu"); });
  }
  ~NoAudioDevice() override {
    // The engine is a member of the base fixture and still alive here, so the SDL device is taken
    // off it before the variable goes and before the base destructor resets the game manager.
    eng_.setAudio(nullptr);
    ::unsetenv("SDL_AUDIODRIVER");
  }
};

TEST_F(NoAudioDevice, OneLogLineThenMusicAndEffectsPlayOnTheDummyDriver) {
  // Capture starts before the device is opened, because the one line counted at the end is the
  // line that openAudio() writes.
  engine::LogCapture log;
  eng_.setAudio(engine::sdl::openAudio());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("no audio device opened"), std::string::npos);
  ASSERT_NE(dynamic_cast<engine::sdl::SdlAudio*>(&eng_.audio()), nullptr);

  makeSoundObject();
  GameManager* manager = GameManager::getInstance();
  manager->startMenuMusic();
  engine::SoundSource* win = manager->playSfx("win");
  ASSERT_NE(win, nullptr);
  for (int i = 0; i < 20; ++i) ASSERT_NE(manager->playSfx("click"), nullptr);  // below the recycling bound
  // Thirty frames of 1/60 s make half a second, well inside the 2 s win clip and the 30 s music,
  // so both must still be playing.
  step(30);
  ASSERT_TRUE(manager->bgMusic);
  EXPECT_TRUE(manager->bgMusic->isPlaying()) << "decoded from the WAV file and mixed";
  EXPECT_TRUE(win->isPlaying());
  manager->stopAllSFX();
  manager->stopBGMusic();
  EXPECT_FALSE(win->isPlaying());
  EXPECT_FALSE(manager->bgMusic->isPlaying());
  EXPECT_EQ(log.count("audio"), 1) << "nothing more about sound while playing";
}

TEST_F(NoAudioDevice, WithoutAnyDriverTheGamePlaysOnSilently) {
  engine::LogCapture log;
  engine::sdl::SdlAudioOptions options;
  options.fallbackDriver = "";
  eng_.setAudio(engine::sdl::openAudio(options));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("plays without sound"), std::string::npos);
  makeSoundObject();
  GameManager* manager = GameManager::getInstance();
  manager->startMenuMusic();
  // Even without a driver the caller gets a real source that starts and later ends by itself, so
  // game code needs no special case for silence.
  engine::SoundSource* click = manager->playSfx("click");
  ASSERT_NE(click, nullptr);
  EXPECT_TRUE(click->isPlaying());
  step(30);  // the silent device keeps time: the 0.25 s click is over
  EXPECT_FALSE(click->isPlaying());
  EXPECT_TRUE(manager->bgMusic->isPlaying());
  EXPECT_EQ(log.count("audio"), 1) << "nothing more about sound while playing";
}

}  // namespace
