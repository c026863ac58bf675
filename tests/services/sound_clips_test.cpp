// Tests of the sound clip loader: WAV header lengths, names from paths, caching, missing clips.
#include "services/sound_clips.h"

#include "services_fixture.h"

namespace {

using Quorvel_tangram::loadSoundClip;
using Quorvel_tangram::wavLength;
using services_test::ServicesTest;
using services_test::wavBytes;

TEST(WavLength, HeadersOfEveryShape) {
  std::string twoSeconds = wavBytes(2.0);
  std::string withList = twoSeconds.substr(0, 12) + std::string("LIST\x05\0\0\0abcde\0", 14) + twoSeconds.substr(12);
  struct Case {
    const char* what;
    std::string bytes;
    float seconds;
  };
  const Case cases[] = {
      {"plain", twoSeconds, 2.0f},
      {"header only", twoSeconds.substr(0, 44), 2.0f},
      {"odd-sized chunk before fmt", withList, 2.0f},
      {"short", twoSeconds.substr(0, 30), -1.0f},
      {"not RIFF", "RIFX" + twoSeconds.substr(4), -1.0f},
      {"not WAVE", twoSeconds.substr(0, 8) + "AVI " + twoSeconds.substr(12), -1.0f},
      {"empty", "", -1.0f},
      {"data before fmt", twoSeconds.substr(0, 12) + twoSeconds.substr(36, 8) + twoSeconds.substr(12, 24), -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(wavLength(c.bytes), c.seconds);
  }
}

class SoundClipsTest : public ServicesTest {};

TEST_F(SoundClipsTest, ClipsAreNamedByTheirPathAndLoadedOnce) {
  engine::AudioClipPtr click = loadSoundClip("sound/click");
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->name, "click");
  EXPECT_NEAR(click->length, 0.25f, 1e-3f);
  EXPECT_TRUE(std::filesystem::exists(click->path));
  EXPECT_EQ(loadSoundClip("sound/click"), click);
  EXPECT_NEAR(loadSoundClip("sound/bgmusic")->length, 30.0f, 1e-3f);
}

TEST_F(SoundClipsTest, MissingAndBrokenClipsAreNullAndReportedOnce) {
  std::ofstream(dir_ / "res" / "sound" / "broken.wav", std::ios::binary) << "not a wave file";
  engine::LogCapture log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(loadSoundClip("sound/none"), nullptr);
    EXPECT_EQ(loadSoundClip("sound/broken"), nullptr);
  }
  EXPECT_EQ(log.count("sound clip not found: \"sound/none\""), 1);
  EXPECT_EQ(log.count("sound clip \"sound/broken\""), 1);
  EXPECT_EQ(log.count("not a PCM WAV file"), 1);
}

TEST_F(SoundClipsTest, OtherResourceRootsAreLookedUpAfresh) {
  ASSERT_NEAR(loadSoundClip("sound/click")->length, 0.25f, 1e-3f);
  std::filesystem::create_directories(dir_ / "other" / "sound");
  std::ofstream(dir_ / "other" / "sound" / "click.wav", std::ios::binary) << wavBytes(1.5);
  services_test::useResourceRoots({dir_ / "other"});
  engine::AudioClipPtr other = loadSoundClip("sound/click");
  ASSERT_NE(other, nullptr);
  EXPECT_NEAR(other->length, 1.5f, 1e-3f);
  EXPECT_EQ(loadSoundClip("sound/win"), nullptr);
  services_test::useResourceRoots({dir_ / "res"});
  EXPECT_NEAR(loadSoundClip("sound/click")->length, 0.25f, 1e-3f);
  EXPECT_NE(loadSoundClip("sound/win"), nullptr);
}

}  // namespace
