// When an audio device stops mixing and starts again: after the last sound and a linger, before the next.
#include "engine/audio_idle.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/sound_source.h"

namespace {

using engine::AudioIdle;
constexpr double kLinger = 0.25;
constexpr double kEps = 1e-9;

// The device's switch as AudioIdle drives it, and which voices still sound.
struct FakeDevice {
  std::vector<bool> switches;  // every setRunning call, in order
  std::set<engine::Audio::Voice> sounding;
  AudioIdle idle{[this](bool on) { switches.push_back(on); }, kLinger};
  void play(engine::Audio::Voice v, double seconds) {
    idle.beforePlay();
    sounding.insert(v);
    idle.started(v, seconds);
  }
  void advance(double dt) {
    idle.advance(dt, [this](engine::Audio::Voice v) { return sounding.count(v) > 0; });
  }
};

TEST(AudioIdleTest, AOneShotKeepsTheDeviceOnUntilItEndsAndTheLingerHasPassed) {
  FakeDevice d;
  EXPECT_TRUE(d.idle.running()) << "a device is on when it opens";
  EXPECT_NEAR(d.idle.secondsToPause(), kLinger, kEps) << "nothing plays yet: off after the linger";
  d.play(1, 0.5);
  EXPECT_NEAR(d.idle.secondsToPause(), 0.5 + kLinger, kEps);
  d.advance(0.3);
  EXPECT_NEAR(d.idle.secondsToPause(), 0.2 + kLinger, kEps);
  d.sounding.erase(1);  // it ended 0.2 s into the next frame's 0.3 s
  d.advance(0.3);
  EXPECT_TRUE(d.idle.running()) << "0.1 s of quiet is less than the linger";
  EXPECT_NEAR(d.idle.secondsToPause(), kLinger - 0.1, kEps);
  d.advance(kLinger - 0.1);
  EXPECT_FALSE(d.idle.running());
  EXPECT_EQ(d.switches, std::vector<bool>{false});
  EXPECT_EQ(d.idle.secondsToPause(), AudioIdle::kForever) << "off: no more wake-ups";
  d.advance(10);
  EXPECT_EQ(d.switches, std::vector<bool>{false}) << "switched off once";
}

// The frame after a long idle sleep finds the sound long over: the device goes off in that frame.
TEST(AudioIdleTest, AFrameAfterALongSleepSwitchesOffAtOnce) {
  FakeDevice d;
  d.play(1, 0.2);
  d.sounding.erase(1);
  d.advance(5.0);
  EXPECT_FALSE(d.idle.running());
}

// Cases where the device must stay on.
TEST(AudioIdleTest, LoopsLaterOneShotsAndSoundsCutShortKeepTheDeviceOn) {
  {
    SCOPED_TRACE("a loop (the music) keeps it on until stopped, then the linger runs from the stop");
    FakeDevice d;
    d.play(1, AudioIdle::kForever);
    EXPECT_EQ(d.idle.secondsToPause(), AudioIdle::kForever);
    d.advance(60);
    EXPECT_TRUE(d.idle.running());
    d.sounding.erase(1);
    d.idle.stopped(1);
    EXPECT_NEAR(d.idle.secondsToPause(), kLinger, kEps);
    d.advance(kLinger / 2);
    EXPECT_TRUE(d.idle.running());
    d.advance(kLinger / 2);
    EXPECT_FALSE(d.idle.running());
  }
  {
    SCOPED_TRACE("of two one-shots, the one that ends last decides");
    FakeDevice d;
    d.play(1, 0.1);
    d.play(2, 0.8);
    EXPECT_NEAR(d.idle.secondsToPause(), 0.8 + kLinger, kEps);
    d.sounding.erase(1);
    d.advance(0.5);
    EXPECT_NEAR(d.idle.secondsToPause(), 0.3 + kLinger, kEps);
    EXPECT_TRUE(d.idle.running());
  }
  {
    SCOPED_TRACE("a sound that ends sooner than its length said ended no sooner than the frame before");
    FakeDevice d;
    d.play(1, 2.0);
    d.sounding.erase(1);
    d.advance(0.1);
    EXPECT_TRUE(d.idle.running());
    EXPECT_NEAR(d.idle.secondsToPause(), kLinger, kEps);
  }
}

TEST(AudioIdleTest, TheNextSoundSwitchesTheDeviceOnBeforeItStarts) {
  FakeDevice d;
  d.advance(kLinger);
  ASSERT_FALSE(d.idle.running());
  bool onWhenStarted = false;
  d.idle.beforePlay();
  onWhenStarted = d.idle.running();
  d.idle.started(7, 0.4);
  d.sounding.insert(7);
  EXPECT_TRUE(onWhenStarted);
  EXPECT_EQ(d.switches, (std::vector<bool>{false, true}));
  d.idle.beforePlay();
  EXPECT_EQ(d.switches.size(), 2u) << "already on: no second switch";
  EXPECT_NEAR(d.idle.secondsToPause(), 0.4 + kLinger, kEps) << "the linger starts again after the new sound";
}

// A silent device that pauses the way the SDL one does, inside an engine with the game's sound sources.
class PausingAudio : public engine::SilentAudio {
 public:
  Voice play(const engine::AudioClip& clip, bool loop, float volume) override {
    idle.beforePlay();
    const Voice v = SilentAudio::play(clip, loop, volume);
    idle.started(v, loop ? AudioIdle::kForever : clip.length);
    return v;
  }
  void stop(Voice voice) override {
    SilentAudio::stop(voice);
    idle.stopped(voice);
  }
  void advance(float dt) override {
    SilentAudio::advance(dt);
    idle.advance(dt, [this](Voice v) { return isPlaying(v); });
  }
  double idleSeconds() const override { return idle.secondsToPause(); }
  std::vector<bool> switches;
  AudioIdle idle{[this](bool on) { switches.push_back(on); }};
};

// The engine's idle time covers the device's: an idle loop wakes once when the last effect has ended and
// the device goes off then; the music keeps it on, and muting it lets it go off.
TEST(AudioIdleTest, TheEngineWakesOnceToSwitchTheDeviceOffAfterTheLastEffect) {
  engine::Engine eng;
  auto owned = std::make_unique<PausingAudio>();
  PausingAudio& audio = *owned;
  eng.setAudio(std::move(owned));
  auto click = std::make_shared<engine::AudioClip>();
  click->name = "click";
  click->length = 0.5f;
  engine::Object* player = engine::Object::create("player");
  auto* source = player->addComponent<engine::SoundSource>();
  source->clip = click;
  eng.step(1.0f / 60);
  eng.step(1.0f / 60);
  source->play();
  eng.step(0.1f);
  ASSERT_TRUE(audio.idle.running());
  EXPECT_NEAR(eng.idleSeconds(), 0.4 + AudioIdle::kLingerSeconds, 1e-4) << "sleep until the click and linger end";
  eng.step(float(eng.idleSeconds()));
  EXPECT_FALSE(audio.idle.running()) << "the one wake-up switched the device off";
  EXPECT_EQ(eng.idleSeconds(), AudioIdle::kForever) << "then nothing is due at all";

  source->loop = true;
  source->play();
  EXPECT_EQ(audio.switches, (std::vector<bool>{false, true}));
  eng.step(30.0f);
  EXPECT_TRUE(audio.idle.running()) << "the music keeps the device on";
  EXPECT_EQ(eng.idleSeconds(), AudioIdle::kForever) << "and asks for no frames while it plays";
  source->stop();
  eng.step(float(eng.idleSeconds()));
  EXPECT_FALSE(audio.idle.running()) << "muted: off after the linger";
}

}  // namespace
