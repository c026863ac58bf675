// Sounds: valid 16-bit 44.1 kHz WAV, the promised lengths and character, and a seamless music loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/sounds/generate.h"
#include "tools/sounds/synth.h"
#include "tools/sounds/wav.h"

using namespace tangram_sounds;
namespace fs = std::filesystem;

namespace {

// Samples are interleaved, so channel c starts at index c and recurs every pcm.channels entries:
// of the stereo samples 1, -1, 32767, -32768, 0, 5, channel 0 is 1, 32767, 0.
std::vector<int> channel(const Pcm& pcm, int c) {
  std::vector<int> out;
  for (size_t i = size_t(c); i < pcm.samples.size(); i += size_t(pcm.channels)) out.push_back(pcm.samples[i]);
  return out;
}

int peak(const Pcm& pcm) {
  int most = 0;
  // Taken as an int, -32768 has the magnitude 32768, which an int16_t could not hold.
  for (int16_t s : pcm.samples) most = std::max(most, std::abs(int(s)));
  return most;
}

// Root mean square over the half-open range [from, to), where to must not exceed x.size(). An
// empty range gives 0, because the divisor is held at 1 or more.
double rms(const std::vector<int>& x, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += double(x[i]) * double(x[i]);
  return std::sqrt(sum / double(std::max<size_t>(1, to - from)));
}

// How the jump from the last sample back to the first compares with the steps inside the signal:
// the seam step divided by the median step. A seamless loop gives about 1 or less.
double seamRatio(const std::vector<int>& x) {
  // x must hold at least two samples, otherwise there is no step to take a median of.
  std::vector<int> steps;
  for (size_t i = 0; i + 1 < x.size(); ++i) steps.push_back(std::abs(x[i + 1] - x[i]));
  // nth_element puts only the middle element in its sorted place, which is all a median needs and
  // cheaper than sorting over a million steps of music. For an even count it is the upper of the
  // two middle values.
  std::nth_element(steps.begin(), steps.begin() + long(steps.size() / 2), steps.end());
  // The floor of 1 avoids dividing by zero when at least half of the steps are 0, as in a mostly
  // constant signal.
  double median = std::max(1, steps[steps.size() / 2]);
  return double(std::abs(x.front() - x.back())) / median;
}

// Reads four bytes, lowest first, so 44 AC 00 00 in hex gives 44100. Each byte is widened to
// uint32_t before shifting, because a top byte of 0x80 or more would not fit a signed int. The
// caller makes sure at + 3 is inside the buffer.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Synthesises the music once for the whole suite and shares it between the tests, which must
// therefore only read it.
class Music : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { music_ = new Pcm(synthMusic()); }
  static void TearDownTestSuite() {
    delete music_;
    music_ = nullptr;
  }
  static Pcm* music_;
};
Pcm* Music::music_ = nullptr;

}  // namespace

TEST(Wav, HeaderDescribesSixteenBitPcm) {
  Pcm pcm{44100, 2, {1, -1, 32767, -32768, 0, 5}};
  std::vector<uint8_t> b = encodeWav(pcm);
  // A 44-byte header, then six samples of two bytes each.
  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
  // The RIFF size leaves out the first eight bytes, the tag and the size field itself: 56 - 8 =
  // 48.
  EXPECT_EQ(le32(b, 4), 36u + 12u);
  EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(le32(b, 16), 16u);
  EXPECT_EQ(le16(b, 20), 1);        // PCM
  EXPECT_EQ(le16(b, 22), 2);        // channels
  EXPECT_EQ(le32(b, 24), 44100u);   // sample rate
  // 44100 frames a second times 2 channels times 2 bytes.
  EXPECT_EQ(le32(b, 28), 176400u);  // byte rate
  EXPECT_EQ(le16(b, 32), 4);        // block align
  EXPECT_EQ(le16(b, 34), 16);       // bits
  EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
  EXPECT_EQ(le32(b, 40), 12u);
  // The data starts at byte 44, so byte 48 is the third sample, 32767. This checks the byte order
  // without relying on the decoder.
  EXPECT_EQ(le16(b, 48), 32767);
  Pcm back;
  std::string error;
  ASSERT_TRUE(decodeWav(b, back, error)) << error;
  EXPECT_EQ(back.samples, pcm.samples);
  EXPECT_EQ(back.channels, 2);
  EXPECT_EQ(back.sampleRate, 44100);
}

TEST(Wav, DecoderRejectsWhatItCannotRead) {
  std::vector<uint8_t> good = encodeWav(Pcm{44100, 1, {1, 2, 3}});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The full file is 44 + 6 bytes. This keeps the header, which still announces 6 data bytes, and
  // only the first sample.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 46);
  std::vector<uint8_t> eightBit = good;
  // Byte 34 is the low byte of the bits-per-sample field, so 16 becomes 8 while all else stays
  // valid.
  eightBit[34] = 8;
  std::vector<uint8_t> notWave = good;
  notWave[8] = 'X';
  for (const Case& c :
       {Case{"empty", {}}, Case{"truncated", truncated}, Case{"8-bit", eightBit}, Case{"not WAVE", notWave}}) {
    Pcm pcm;
    std::string error;
    EXPECT_FALSE(decodeWav(c.bytes, pcm, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(Sounds, ClickIsShortSoftAndStartsAtOnce) {
  Pcm click = synthClick();
  EXPECT_EQ(click.sampleRate, 44100);
  EXPECT_EQ(click.channels, 2);
  EXPECT_GE(click.seconds(), 0.02);
  EXPECT_LE(click.seconds(), 0.12);
  // The bounds work out in integers as 19660 above and 3276 below.
  EXPECT_LT(peak(click), 32767 * 6 / 10) << "a click should be soft";
  EXPECT_GT(peak(click), 32767 / 10) << "but audible";
  std::vector<int> left = channel(click, 0);
  // A waveform that begins near zero and ends on it does not add a jump of its own when playback
  // starts or stops.
  EXPECT_LE(std::abs(left.front()), 100);
  EXPECT_EQ(left.back(), 0);
  // Most of its energy lies in the first 20 ms: a tap, not a tone.
  size_t early = size_t(0.02 * 44100);
  // The squared RMS times the sample count is the plain sum of squares, so the two energies can be
  // divided although their ranges differ in length. The early part is 0.02 * 44100 = 882 samples.
  double earlyEnergy = std::pow(rms(left, 0, early), 2) * double(early);
  double allEnergy = std::pow(rms(left, 0, left.size()), 2) * double(left.size());
  EXPECT_GT(earlyEnergy / allEnergy, 0.8);
  // A second synthesis must give identical samples, so the generator may not depend on the clock
  // or on unseeded randomness.
  EXPECT_EQ(synthClick().samples, click.samples);
}

TEST(Sounds, WinIsTwoBrightSecondsEndingInSilence) {
  Pcm win = synthWin();
  EXPECT_EQ(win.frames(), size_t(2 * 44100));
  EXPECT_LT(peak(win), 32767) << "no clipping";
  std::vector<int> left = channel(win, 0);
  EXPECT_LT(rms(left, left.size() - 441, left.size()), 50.0) << "the last 10 ms are silent";
  EXPECT_EQ(left.back(), 0);
  EXPECT_GT(rms(left, 0, 44100), 1500.0) << "the first second carries the phrase";
  // Brightness: the phrase sits around C5 to C7, so the signal crosses zero often.
  int crossings = 0;
  // Counts sign changes over the first second, with zero counted as positive. A steady tone
  // crosses twice per cycle, so 900 crossings correspond to about 450 Hz, and C5 at about 523 Hz
  // gives some 1046.
  for (size_t i = 1; i < 44100; ++i) crossings += (left[i - 1] < 0) != (left[i] < 0);
  EXPECT_GT(crossings, 900);
  EXPECT_EQ(synthWin().samples, win.samples);
}

TEST_F(Music, LoopIsLongCalmAndNeverSilent) {
  const Pcm& m = *music_;
  EXPECT_EQ(m.sampleRate, 44100);
  EXPECT_EQ(m.channels, 2);
  EXPECT_GE(m.seconds(), 30.0);
  EXPECT_LT(peak(m), 32767 * 8 / 10) << "calm: headroom, no clipping";
  std::vector<int> left = channel(m, 0);
  // Steps through whole seconds only. A remainder shorter than a second at the end is not
  // measured.
  for (size_t s = 0; s + 44100 <= left.size(); s += 44100) {
    double r = rms(left, s, s + 44100);
    EXPECT_GT(r, 500.0) << "second " << s / 44100 << " is nearly silent";
    EXPECT_LT(r, 12000.0) << "second " << s / 44100 << " is loud";
  }
}

TEST_F(Music, LoopSeamIsNoBiggerThanATypicalStep) {
  for (int c = 0; c < 2; ++c) {
    std::vector<int> x = channel(*music_, c);
    EXPECT_LE(seamRatio(x), 2.0) << "channel " << c << ": first " << x.front() << ", last " << x.back();
  }
}

TEST_F(Music, StartsNearSilenceSoTheFirstPlayDoesNotTick) {
  for (int c = 0; c < 2; ++c) {
    std::vector<int> x = channel(*music_, c);
    std::vector<int> steps;
    for (size_t i = 0; i + 1 < x.size(); ++i) steps.push_back(std::abs(x[i + 1] - x[i]));
    std::nth_element(steps.begin(), steps.begin() + long(steps.size() / 2), steps.end());
    // The first play jumps from silence to the first sample, so that sample's own size is the step
    // to limit. Unlike seamRatio there is no floor: with a median of 0 the first sample has to be
    // 0.
    EXPECT_LE(std::abs(x.front()), 2 * steps[steps.size() / 2]) << "channel " << c;
  }
}

TEST(SeamMeasure, CatchesALoopCutMidWave) {
  // A sine that does not complete its last cycle jumps at the seam; one that does, does not.
  auto sine = [](double cycles) {
    // The buffer is one second long, so the cycle count is also the frequency in Hz.
    std::vector<int> x(44100);
    for (size_t i = 0; i < x.size(); ++i)
      x[i] = int(std::lround(10000.0 * std::sin(6.283185307 * cycles * double(i) / 44100.0)));
    return x;
  };
  // The last sample stops about 0.36 of the way through a cycle, near 7700, while the first is 0.
  // With a median step of about 443 the ratio is around 17.
  EXPECT_GT(seamRatio(sine(440.37)), 5.0);
  // Even a perfect loop exceeds 1 here: the seam falls on the zero crossing, where a sine is
  // steepest, so the step is about 626 against a median of 443, or 1.4. That is why the limit is
  // 2.
  EXPECT_LE(seamRatio(sine(440.0)), 2.0);
}

TEST(SoundFiles, WrittenOnceThenKeptAndArtistFilesRespected) {
  fs::path dir = fs::temp_directory_path() /
                 ("tangram_sounds_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // Leftovers from an earlier run with the same name would make the first call skip files instead
  // of writing them.
  fs::remove_all(dir);
  fs::path art = dir / "art", out = dir / "out";
  fs::create_directories(art);
  // The text is not a valid WAV, which shows that an artist's file counts by its presence and not
  // its content. The temporary stream closes at the end of the statement, so the file is complete
  // before generateSounds looks for it.
  std::ofstream(art / "bgmusic.wav") << "artist";
  SoundsReport first = generateSounds(out.string(), art.string(), false);
  EXPECT_EQ(first.written, 2);
  EXPECT_EQ(first.overridden, 1);
  EXPECT_EQ(first.failed, 0);
  EXPECT_FALSE(fs::exists(out / "bgmusic.wav"));
  EXPECT_TRUE(fs::exists(out / soundsStampName()));
  for (const char* name : {"click.wav", "win.wav"}) {
    std::ifstream in(out / name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Pcm pcm;
    std::string error;
    EXPECT_TRUE(decodeWav(bytes, pcm, error)) << name << ": " << error;
    EXPECT_GT(pcm.frames(), 0u) << name;
  }
  SoundsReport second = generateSounds(out.string(), art.string(), false);
  EXPECT_EQ(second.written, 0);
  EXPECT_EQ(second.skipped, 2);
  // Both WAV files stay in place and only the stamp goes, so the rewrite shows that existing
  // sounds alone are not enough for a skip.
  fs::remove(out / soundsStampName());
  EXPECT_EQ(generateSounds(out.string(), art.string(), false).written, 2) << "no stamp: made again";
  fs::remove_all(dir);
}
