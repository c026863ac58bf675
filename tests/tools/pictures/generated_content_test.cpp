// The build's own output: every picture and sound the game loads exists in the generated cache (or
// as an artist's file in content/) with the promised format.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/pictures/batch.h"
#include "tools/pictures/jpeg.h"
#include "tools/pictures/picture.h"
#include "tools/sounds/wav.h"

namespace fs = std::filesystem;

namespace {

// The file a resource resolves to: content first, then the generated cache.
fs::path resolve(const std::string& relative) {
  // An existing file in the content directory wins. When neither place has the file, the generated
  // path is returned unchecked, so a caller learns that it is missing only when opening it.
  fs::path shipped = fs::path(TANGRAM_TEST_CONTENT_DIR) / relative;
  return fs::exists(shipped) ? shipped : fs::path(TANGRAM_TEST_GENERATED_DIR) / relative;
}

}  // namespace

TEST(GeneratedContent, EveryLevelHasAFullSizePicture) {
  // Counts the levels actually visited, so that a shortened or emptied level table cannot let the
  // loops pass with little or nothing checked.
  int checked = 0;
  for (int d = 0; d < 5; ++d) {
    for (int l = 0; l < tangram_pictures::kLevelsPerDifficulty[size_t(d)]; ++l) {
      fs::path file = resolve("Tangram/Materials/" + tangram_pictures::pictureFileName(d, l));
      int w = 0, h = 0, c = 0;
      // stbi_info reads only the image header, which makes this cheap enough for full-size files.
      // It must be an ASSERT, since w and h say nothing about a file that could not be read.
      ASSERT_TRUE(stbi_info(file.string().c_str(), &w, &h, &c)) << file << " is missing or not an image";
      EXPECT_GE(w, 1024) << file;
      EXPECT_EQ(w, h) << file;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 320);
}

TEST(GeneratedContent, EveryShippedPictureLooksTheSameAsItsLosslessRender) {
  // One slot per level. Each callback writes only the slots of its own index, so calls running
  // side by side need no lock, and the EXPECT checks wait until parallelFor has returned.
  std::vector<double> worst(320, 0.0);
  std::vector<std::string> failures(320);
  std::vector<std::pair<int, int>> levels;
  for (int d = 0; d < 5; ++d)
    for (int l = 0; l < tangram_pictures::kLevelsPerDifficulty[size_t(d)]; ++l) levels.emplace_back(d, l);
  // The two result vectors have exactly 320 slots, so a longer level list has to stop here before
  // it indexes past their ends.
  ASSERT_EQ(levels.size(), size_t(320));
  tangram_pictures::parallelFor(int(levels.size()), 0, [&](int i) {
    auto [d, l] = levels[size_t(i)];
    fs::path file = resolve("Tangram/Materials/" + tangram_pictures::pictureFileName(d, l));
    if (file.string().rfind(TANGRAM_TEST_CONTENT_DIR, 0) == 0) {
      // Infinity passes the threshold below and never becomes the printed minimum while a
      // generated picture remains.
      worst[size_t(i)] = INFINITY;  // an artist's own picture has no render to match
      return;
    }
    int w = 0, h = 0, c = 0;
    stbi_uc* pixels = stbi_load(file.string().c_str(), &w, &h, &c, 3);
    if (!pixels) {
      // The slot in worst keeps its initial 0.0, so an undecodable file also shows up as 0 dB in
      // the printed minimum.
      failures[size_t(i)] = file.string() + " does not decode";
      return;
    }
    // The last argument of stbi_load forces three channels, so the buffer holds w * h * 3 bytes
    // whatever the file stores.
    std::vector<uint8_t> shipped(pixels, pixels + size_t(w) * size_t(h) * 3);
    stbi_image_free(pixels);
    // psnr gives 0.0 for buffers of different length, so a shipped picture of the wrong size gets
    // the worst score instead of a misaligned comparison.
    worst[size_t(i)] = tangram_pictures::psnr(tangram_pictures::renderPicture(d, l).rgb, shipped);
  });
  for (size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(failures[i], "");
    EXPECT_GE(worst[i], tangram_pictures::kMinPicturePsnr)
        << "level " << levels[i].second << " of difficulty " << levels[i].first;
  }
  std::printf("lowest PSNR of a shipped picture: %.2f dB\n", *std::min_element(worst.begin(), worst.end()));
}

TEST(GeneratedContent, EverySoundIsSixteenBitPcmAt44k) {
  for (const char* name : {"click", "win", "bgmusic"}) {
    fs::path file = resolve(std::string("sound/") + name + ".wav");
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file << " is missing";
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tangram_sounds::Pcm pcm;
    std::string error;
    ASSERT_TRUE(tangram_sounds::decodeWav(bytes, pcm, error)) << file << ": " << error;
    EXPECT_EQ(pcm.sampleRate, 44100) << file;
    EXPECT_GT(pcm.frames(), 0u) << file;
  }
}
