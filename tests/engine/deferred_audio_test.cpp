// The stand-in device until the real one opens: early one-shots dropped, loops handed over and started.
#include "engine/deferred_audio.h"

#include <gtest/gtest.h>

namespace {

// Records what reaches the device.
class RecordingAudio : public engine::SilentAudio {
 public:
  // Forwarding to SilentAudio yields a real voice with a running time, which the advance() check
  // below depends on.
  Voice play(const engine::AudioClip& clip, bool loop, float volume) override {
    plays.push_back({clip.name, loop, volume});
    return SilentAudio::play(clip, loop, volume);
  }
  // Counts only the stops that reach the device; one that DeferredAudio handles by itself leaves
  // the count alone.
  void stop(Voice voice) override {
    ++stops;
    SilentAudio::stop(voice);
  }
  struct Play {
    std::string name;
    bool loop;
    float volume;
  };
  std::vector<Play> plays;
  int stops = 0;
};

engine::AudioClip clip(const char* name, float length) {
  engine::AudioClip c;
  c.name = name;
  c.length = length;
  return c;
}

TEST(DeferredAudio, BeforeTheDeviceOneShotsAreDroppedAndLoopsWaitForIt) {
  engine::DeferredAudio audio;
  const engine::AudioClip click = clip("click", 0.2f), music = clip("bgmusic", 60), other = clip("other", 60);
  EXPECT_EQ(audio.play(click, false, 1), 0) << "a one-shot before the device is not played, not even late";
  const auto bg = audio.play(music, true, 0.5f);
  const auto dropped = audio.play(other, true, 1);
  ASSERT_NE(bg, 0);
  EXPECT_TRUE(audio.isPlaying(bg)) << "it sounds as soon as the device is open";
  audio.setVolume(bg, 0.25f);
  // Cancels a loop that is still waiting, so attach must not start it.
  audio.stop(dropped);
  EXPECT_FALSE(audio.isPlaying(dropped));
  EXPECT_FALSE(audio.attached());

  auto device = std::make_unique<RecordingAudio>();
  // Taken before the move: ownership passes to audio, but the object stays where it is, so the
  // reference holds as long as audio keeps the device.
  RecordingAudio& rec = *device;
  audio.attach(std::move(device));
  ASSERT_TRUE(audio.attached());
  ASSERT_EQ(rec.plays.size(), 1u) << "only the loop still asked for starts";
  EXPECT_EQ(rec.plays[0].name, "bgmusic");
  EXPECT_TRUE(rec.plays[0].loop);
  // 0.25, not the 0.5 given to play: a volume set while waiting has to be kept with the loop.
  EXPECT_FLOAT_EQ(rec.plays[0].volume, 0.25f);
  EXPECT_TRUE(audio.isPlaying(bg)) << "the source's voice stays valid across the hand-over";
  audio.stop(bg);
  EXPECT_EQ(rec.stops, 1);
  EXPECT_FALSE(audio.isPlaying(bg));
}

TEST(DeferredAudio, AfterTheDeviceEveryCallGoesToIt) {
  engine::DeferredAudio audio;
  auto device = std::make_unique<RecordingAudio>();
  RecordingAudio& rec = *device;
  audio.attach(std::move(device));
  // If this replaced the first device, rec would refer to a destroyed object.
  audio.attach(std::make_unique<RecordingAudio>());  // ignored
  EXPECT_EQ(audio.device(), &rec);
  const engine::AudioClip click = clip("click", 0.2f);
  const auto a = audio.play(click, false, 1), b = audio.play(click, false, 1);
  // Voice 0 means nothing was started.
  ASSERT_NE(a, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(rec.plays.size(), 2u);
  EXPECT_TRUE(audio.isPlaying(a));
  // 0.3 s is past the clip's 0.2 s, so voice a has ended and the stop below must not reach the
  // device.
  audio.advance(0.3f);  // the device keeps time; finished voices are forgotten
  EXPECT_FALSE(audio.isPlaying(a));
  audio.stop(a);
  EXPECT_EQ(rec.stops, 0) << "nothing left to stop";
}

}  // namespace
