// The installed game run with one damaged or oversized data file: it goes on, and says once what it refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/installed_tree.h"

namespace {

using test_support::InstalledTree;

class DamagedContent : public ::testing::Test {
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
TEST_F(DamagedContent, ASoundWithAChunkNear4GiBPlaysNothingWithOneLine) {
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
    const std::string file = std::string("sound/") + c.sound + ".wav";
    tree->replace(file, wavWithHugeChunk(c.sizeByte));
    const InstalledTree::Run r = tree->run("--headless --script '" + script(c.play) + "'", 30);
    tree->restore(file);
    EXPECT_EQ(r.code, 0) << r.output;
    const std::string line = std::string("sound clip \"sound/") + c.sound + "\" (";
    EXPECT_EQ(count(r.output, line), 1) << r.output;
    EXPECT_EQ(count(r.output, "a chunk runs past the end of the file); it plays as silence"), 1) << r.output;
  }
}

}  // namespace
