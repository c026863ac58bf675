// The build's own output: every picture and sound the game loads exists in the generated cache (or
// as an artist's file in content/) with the promised format.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/pictures/picture.h"
#include "tools/sounds/wav.h"

namespace fs = std::filesystem;

namespace {

// The file a resource resolves to: content first, then the generated cache.
fs::path resolve(const std::string& relative) {
  fs::path shipped = fs::path(TANGRAM_TEST_CONTENT_DIR) / relative;
  return fs::exists(shipped) ? shipped : fs::path(TANGRAM_TEST_GENERATED_DIR) / relative;
}

}  // namespace

TEST(GeneratedContent, EveryLevelHasAFullSizePicture) {
  int checked = 0;
  for (int d = 0; d < 5; ++d) {
    for (int l = 0; l < tangram_pictures::kLevelsPerDifficulty[size_t(d)]; ++l) {
      fs::path file = resolve("Tangram/Materials/" + tangram_pictures::pictureFileName(d, l));
      int w = 0, h = 0, c = 0;
      ASSERT_TRUE(stbi_info(file.string().c_str(), &w, &h, &c)) << file << " is missing or not an image";
      EXPECT_GE(w, 1024) << file;
      EXPECT_EQ(w, h) << file;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 320);
}

TEST(GeneratedContent, EverySoundIsSixteenBitPcmAt44k) {
  for (const char* name : {"click", "win", "bgmusic"}) {
    fs::path file = resolve(std::string("sound/") + name + ".wav");
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file << " is missing";
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tangram_sounds::Pcm pcm;
    std::string error;
    ASSERT_TRUE(tangram_sounds::decodeWav(bytes, pcm, error)) << file << ": " << error;
    EXPECT_EQ(pcm.sampleRate, 44100) << file;
    EXPECT_GT(pcm.frames(), 0u) << file;
  }
}
