// Tests of the sound clip loader: WAV header lengths, names from paths, caching, missing clips.
#include "services/sound_clips.h"

#include "services_fixture.h"

namespace {

using Quorvel_tangram::forgetSoundClip;
using Quorvel_tangram::loadSoundClip;
using Quorvel_tangram::oggVorbisLength;
using Quorvel_tangram::wavLength;
using services_test::ServicesTest;
using services_test::wavBytes;

// Without a file size argument, wavLength trusts the size fields in the header, so the length
// comes from the data size divided by the byte rate, and -1 stands for every input it cannot
// measure.
TEST(WavLength, HeadersOfEveryShape) {
  std::string twoSeconds = wavBytes(2.0);
  // The LIST chunk goes in after the 12 bytes of RIFF header. Its size field says 5, but a RIFF
  // chunk of odd size is followed by a pad byte, so it takes 8 + 5 + 1 = 14 bytes. A walk that
  // forgot the pad would look for "fmt " one byte early. The explicit 14 is needed because the
  // literal holds NUL bytes.
  std::string withList = twoSeconds.substr(0, 12) + std::string("LIST\x05\0\0\0abcde\0", 14) + twoSeconds.substr(12);
  struct Case {
    const char* what;
    std::string bytes;
    float seconds;
  };
  // The tone is 8000 samples of 2 bytes a second, so two seconds are 32000 data bytes behind a
  // 44-byte header. "header only" still gives 2.0 because the samples themselves are not needed.
  // The 30-byte case ends inside the fmt chunk, which runs from byte 12 to 36, and in the last
  // case the data chunk comes before any byte rate is known.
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

// A chunk before the samples whose size, near 4 GiB, once wrapped the 32-bit walk back onto itself: the
// game hung reading the header. Every chunk is bounded by the file's size, and samples cut short by the
// end of the file count only as far as they go.
TEST(WavLength, ChunkSizesAreBoundedByTheFile) {
  const std::string twoSeconds = wavBytes(2.0);
  // Builds 12 bytes of RIFF header, a chunk header with the given little-endian size, and 64 zero
  // bytes. With the first chunk at offset 12, a size of 0xfffffff8 plus the 8-byte chunk header is
  // exactly 2^32, which is 0 in 32 bits, so the walk would stay at 12. 0xfffffff7 gets there too
  // once it is padded to even.
  auto junk = [](std::uint32_t size) {
    std::string chunk = "junk";
    for (int i = 0; i < 4; ++i) chunk += char((size >> (8 * i)) & 0xff);
    return std::string("RIFF\x24\0\0\0WAVE", 12) + chunk + std::string(64, '\0');
  };
  std::string hugeData = twoSeconds;
  // Bytes 40 to 43 hold the size of the data chunk.
  hugeData.replace(40, 4, "\xff\xff\xff\xff");
  struct Case {
    const char* what;
    std::string bytes;
    std::uint64_t fileSize;
    float seconds;
  };
  // The file size is passed apart from the bytes, since a caller may hold only the start of a
  // file. The 44-byte header with the full size therefore still gives 2.0. With the huge data
  // size, the 32000 bytes that really follow the header count, and the cut file has 8000 / 16000 =
  // 0.5 seconds.
  const Case cases[] = {
      {"junk of 0xfffffff7 bytes", junk(0xfffffff7u), 88, -1.0f},
      {"junk of 0xfffffff8 bytes", junk(0xfffffff8u), 88, -1.0f},
      {"junk of 0xfffffff8 bytes, file size not told", junk(0xfffffff8u), Quorvel_tangram::kUnknownFileSize, -1.0f},
      {"junk of 0xffffffff bytes", junk(0xffffffffu), 88, -1.0f},
      {"a chunk past the end before the samples", junk(100), 88, -1.0f},
      {"the header of a larger file", twoSeconds.substr(0, 44), twoSeconds.size(), 2.0f},
      {"a data size of 4 GiB in a two-second file", hugeData, hugeData.size(), 2.0f},
      {"samples cut short", twoSeconds.substr(0, 44 + 8000), 44 + 8000, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string problem;
    EXPECT_FLOAT_EQ(wavLength(c.bytes, c.fileSize, &problem), c.seconds);
    // A reason is given exactly when the length is refused, so a success must leave the string
    // empty.
    EXPECT_EQ(problem.empty(), c.seconds >= 0) << problem;
  }
}

// An Ogg page header with the given granule position (the sample count at its end).
std::string oggPage(std::uint64_t granule, std::string_view body) {
  std::string page = "OggS";
  page += std::string("\0\0", 2);
  // The granule position is 64 bits, little-endian, starting at byte 6 of the page.
  for (int i = 0; i < 8; ++i) page += char((granule >> (8 * i)) & 0xff);
  page += std::string(12, '\x11');  // serial, sequence, checksum, segment count: not read
  return page + std::string(body);
}

// The first page of a Vorbis stream: the identification header with the sample rate.
std::string vorbisHead(std::uint32_t rate) {
  // Packet type 1, the word "vorbis", a four-byte version of zero and two channels make 12 bytes,
  // so the rate follows at byte 12 of the packet. The length is spelled out because the literal
  // contains NULs.
  std::string id("\x01vorbis\0\0\0\0\x02", 12);
  for (int i = 0; i < 4; ++i) id += char((rate >> (8 * i)) & 0xff);
  return oggPage(0, id + std::string(13, '\0'));
}

TEST(OggVorbisLength, FromTheRateAndTheLastGranule) {
  const std::string head = vorbisHead(44100);
  struct Case {
    const char* what;
    std::string head, tail;
    float seconds;
  };
  // The length is the granule of the last page in the tail divided by the rate in the head: 44100
  // / 44100 gives 1.0 even though an earlier page says 9 seconds. A granule of all ones is Ogg's
  // mark for a page on which no packet ends, so it must not be taken as a sample count.
  const Case cases[] = {
      {"two seconds", head, oggPage(88200, "audio") + oggPage(44100 * 3, "last"), 3.0f},
      {"the last page counts, not the largest", head, oggPage(44100 * 9, "") + oggPage(44100, ""), 1.0f},
      {"not Ogg", "RIFF" + head.substr(4), oggPage(44100, ""), -1.0f},
      {"no identification header", oggPage(0, "theora"), oggPage(44100, ""), -1.0f},
      {"zero rate", vorbisHead(0), oggPage(44100, ""), -1.0f},
      {"no last page", head, "just bytes", -1.0f},
      {"a last page that ends no packet", head, oggPage(~0ull, ""), -1.0f},
      {"empty", "", "", -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(oggVorbisLength(c.head, c.tail), c.seconds);
  }
}

TEST(OggVorbisLength, TheLastGranuleIsBoundedByTheFileSize) {
  const std::string head = vorbisHead(44100);
  // 2^62 samples cannot come from 4096 bytes, so the granule is refused instead of giving an
  // absurd length. The limit has to stay generous, as silence packs tightly: 132300 samples in the
  // same 4096 bytes must still pass below.
  const std::string tail = oggPage(std::uint64_t(1) << 62, "end");
  std::string problem;
  EXPECT_FLOAT_EQ(oggVorbisLength(head, tail, 4096, &problem), -1.0f);
  EXPECT_NE(problem.find("more samples than"), std::string::npos) << problem;
  // A real stream of the same pages is no longer than its bytes allow.
  EXPECT_FLOAT_EQ(oggVorbisLength(head, oggPage(44100 * 3, "end"), 4096), 3.0f);
}

// The fixture empties the clip cache and points the resource root at a temporary folder, so each
// test starts with no remembered hits or misses.
class SoundClipsTest : public ServicesTest {};

TEST_F(SoundClipsTest, AnOggClipArrivingLaterIsFoundOnceForgotten) {
  EXPECT_EQ(loadSoundClip("sound/late"), nullptr);
  // The stream is a temporary that closes at the end of this statement, so the whole file is on
  // disk before the next lookup. The filler keeps the two pages far apart, and the length is 88200
  // / 22050 = 4 seconds.
  std::ofstream(dir_ / "res" / "sound" / "late.ogg", std::ios::binary)
      << vorbisHead(22050) << std::string(100000, 'x') << oggPage(22050 * 4, "end");
  EXPECT_EQ(loadSoundClip("sound/late"), nullptr) << "a missing clip is looked up once";
  // Misses are remembered like hits, so a file that appears later stays unseen until its entry is
  // dropped.
  forgetSoundClip("sound/late");
  engine::AudioClipPtr late = loadSoundClip("sound/late");
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->name, "late");
  EXPECT_NEAR(late->length, 4.0f, 1e-3f);
}

TEST_F(SoundClipsTest, ClipsAreNamedByTheirPathAndLoadedOnce) {
  engine::AudioClipPtr click = loadSoundClip("sound/click");
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->name, "click");
  EXPECT_NEAR(click->length, 0.25f, 1e-3f);
  EXPECT_TRUE(std::filesystem::exists(click->path));
  // Equal pointers show that the second call returned the cached clip and did not load another.
  EXPECT_EQ(loadSoundClip("sound/click"), click);
  EXPECT_NEAR(loadSoundClip("sound/bgmusic")->length, 30.0f, 1e-3f);
}

TEST_F(SoundClipsTest, MissingAndBrokenClipsAreNullAndReportedOnce) {
  std::ofstream(dir_ / "res" / "sound" / "broken.wav", std::ios::binary) << "not a wave file";
  engine::LogCapture log;
  // Three rounds over both names tell a remembered failure from a repeated one: a loader that
  // tried again would log three times.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(loadSoundClip("sound/none"), nullptr);
    EXPECT_EQ(loadSoundClip("sound/broken"), nullptr);
  }
  EXPECT_EQ(log.count("sound clip not found: \"sound/none\""), 1);
  EXPECT_EQ(log.count("sound clip \"sound/broken\""), 1);
  EXPECT_EQ(log.count("not a PCM WAV or Ogg Vorbis file (it does not start as a RIFF WAVE file)"), 1);
}

TEST_F(SoundClipsTest, OtherResourceRootsAreLookedUpAfresh) {
  ASSERT_NEAR(loadSoundClip("sound/click")->length, 0.25f, 1e-3f);
  std::filesystem::create_directories(dir_ / "other" / "sound");
  std::ofstream(dir_ / "other" / "sound" / "click.wav", std::ios::binary) << wavBytes(1.5);
  // The cache must not outlive a change of roots. Otherwise "sound/click" would keep its 0.25
  // seconds here, and the null found for "sound/win" under the other root would still be returned
  // after switching back.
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
