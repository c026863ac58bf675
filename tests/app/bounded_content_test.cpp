// The installed game run with one damaged or oversized data file: it goes on, and says once what it refused.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/installed_tree.h"

namespace {

using test_support::InstalledTree;

class OversizedContent : public ::testing::Test {
 protected:
  void SetUp() override {
    tree = std::make_unique<InstalledTree>(std::filesystem::path(TANGRAM_TEST_TMP) / "installed" /
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                                           TANGRAM_EXE);
  }

  // A script file in the tree's scratch space.
  std::string script(const std::string& text) const {
    const auto path = tree->playerData().parent_path() / "play.txt";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  static int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  std::unique_ptr<InstalledTree> tree;
};

// A RIFF header, then a chunk whose size is near 4 GiB and 64 bytes of nothing.
std::string wavWithHugeChunk(char last) {
  return std::string("RIFF\x24\0\0\0WAVEjunk", 16) + last + std::string("\xff\xff\xff", 3) + std::string(64, '\0');
}

// The music starts with the main menu and the click with the first tap: both used to hang the game for ever.
TEST_F(OversizedContent, ASoundWithAChunkNear4GiBPlaysNothingWithOneLine) {
  struct Case {
    const char* sound;
    char sizeByte;
    const char* play;
  };
  const Case cases[] = {
      {"bgmusic", '\xf7', "frames 120\n"},
      {"bgmusic", '\xf8', "frames 120\n"},
      {"click", '\xf7', "frames 240\ntap @btnStart\nframes 60\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sound) + " " + std::to_string(std::uint8_t(c.sizeByte)));
    // A WAV an artist put in place of the sound, without an Ogg of it beside (which would be read first).
    const std::string file = std::string("sound/") + c.sound + ".wav";
    const std::string ogg = std::string("sound/") + c.sound + ".ogg";
    tree->replace(file, wavWithHugeChunk(c.sizeByte));
    tree->remove(ogg);
    const InstalledTree::Run r = tree->run("--headless --script '" + script(c.play) + "'", 30);
    tree->restore(file);
    tree->restore(ogg);
    EXPECT_EQ(r.code, 0) << r.output;
    const std::string line = std::string("sound clip \"sound/") + c.sound + "\" (";
    EXPECT_EQ(count(r.output, line), 1) << r.output;
    EXPECT_EQ(count(r.output, "a chunk runs past the end of the file); it plays as silence"), 1) << r.output;
  }
}

// Each outside file larger than its kind allows is refused with one line naming it and the limit, and the
// game goes on without it: the level is not built, the texts show their keys, the ads stay off, the
// pieces have no picture. Before, a 300 MB level line cost a gigabyte and two minutes.
TEST_F(OversizedContent, AnOversizedFileIsRefusedWithOneLineAndTheGameGoesOn) {
  const std::string level0 = "Tangram/0";
  std::vector<std::uint8_t> grey(4097u * 4096u, 0x80);
  std::string widePicture;  // a PNG under the .jpg name: the decoder reads either, whatever the name
  auto append = [](void* to, void* data, int size) {
    static_cast<std::string*>(to)->append(static_cast<char*>(data), size);
  };
  ASSERT_NE(stbi_write_png_to_func(append, &widePicture, 4097, 4096, 1, grey.data(), 4097), 0);
  struct Case {
    std::string file;
    std::string bytes;
    const char* limit;
  };
  const Case cases[] = {
      {level0, "{}\n" + std::string(2u << 20, ' ') + "\n", "more than the 1 MiB a level file may hold"},
      {"strings/English.txt", "title = x\n" + std::string(100u << 10, '#'),
       "more than the 64 KiB a string table may hold"},
      {"strings/languages.json", "{\"tables\": []}" + std::string(20u << 10, ' '),
       "more than the 16 KiB the list of string tables may hold"},
      {"AdMobSettings.json", "{}" + std::string(100u << 10, ' '), "more than the 64 KiB the ad settings may hold"},
      {"Tangram/Materials/tex0_0.jpg", widePicture, "4097 x 4096 pixels is more than the 16777216 a picture may have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    tree->replace(c.file, c.bytes);
    const InstalledTree::Run r = tree->run("--headless --autoplay 0 0", 60);
    tree->restore(c.file);
    EXPECT_NE(r.code, 124) << "the run hung: " << r.output;
    EXPECT_EQ(count(r.output, c.limit), 1) << r.output;
    EXPECT_NE(r.output.find((tree->data() / c.file).string()), std::string::npos) << "names the file: " << r.output;
    // Only the level file stops the level; the others leave a playable game.
    EXPECT_EQ(count(r.output, "1 solved, 0 failed"), c.file == level0 ? 0 : 1) << r.output;
  }
}

// A table or list saved by an editor that starts UTF-8 files with a byte-order mark reads as the same table.
TEST_F(OversizedContent, TablesStartingWithAByteOrderMarkAreRead) {
  for (const char* file : {"strings/English.txt", "strings/languages.json"}) {
    std::ifstream in(std::filesystem::path(TANGRAM_CONTENT_DIR) / file, std::ios::binary);
    tree->replace(file, "\xEF\xBB\xBF" + std::string(std::istreambuf_iterator<char>(in), {}));
  }
  const InstalledTree::Run r = tree->run("--headless --autoplay 0 0", 60);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output.find("error"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
}

}  // namespace
