// Replays every seed and every saved crash input of the fuzzers through the same checks the fuzzers run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/log.h"
#include "fuzz/targets/fuzz_checks.h"

namespace {

namespace fs = std::filesystem;

// The name does double duty: it is the input folder's name under corpus and regressions, and the
// suffix of the test names. check returns an empty string for a pass and any other text for a
// failure.
struct Target {
  const char* name;
  std::string (*check)(std::string_view);
};

// Each row runs through all three tests below, so a new one needs at least one file in its corpus
// folder.
const Target kTargets[] = {
    {"level_line", tangram_fuzz::checkLevelLine},   {"string_table", tangram_fuzz::checkStringTable},
    {"ad_settings", tangram_fuzz::checkAdSettings}, {"play_script", tangram_fuzz::checkPlayScript},
    {"prefs_file", tangram_fuzz::checkPrefsFile},   {"picture", tangram_fuzz::checkPicture},
    {"sound_file", tangram_fuzz::checkSoundFile},   {"language_list", tangram_fuzz::checkLanguageList},
    {"level_file", tangram_fuzz::checkLevelFile},
};

// A missing folder gives an empty list instead of an exception, because opening it reports through
// ec. Sorting fixes the replay order, which directory iteration leaves unspecified.
std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FuzzInputs : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override { engine::setLogToStderr(false); }
  void TearDown() override { engine::setLogToStderr(true); }
};

TEST_P(FuzzInputs, SeedCorpusOfRealFilesPassesTheChecks) {
  const fs::path dir = fs::path(TANGRAM_FUZZ_DIR) / "corpus" / GetParam().name;
  const auto files = filesIn(dir);
  ASSERT_FALSE(files.empty()) << "no seed files in " << dir;
  // The string from readAll lives until the end of this full expression, so the view that check
  // receives stays valid throughout the call.
  for (const fs::path& f : files) EXPECT_EQ(GetParam().check(readAll(f)), "") << f;
}

TEST_P(FuzzInputs, SavedFindingsAndEdgeCasesPassTheChecks) {
  // Inputs that once crashed or broke a check, and hand-made hostile ones; an empty folder is fine.
  for (const fs::path& f : filesIn(fs::path(TANGRAM_FUZZ_DIR) / "regressions" / GetParam().name))
    EXPECT_EQ(GetParam().check(readAll(f)), "") << f;
}

TEST_P(FuzzInputs, EmptyAndBinaryInputsAreHandled) {
  EXPECT_EQ(GetParam().check(""), "");
  // The length must be passed: the literal starts with a zero byte, so without the 6 the string
  // would be empty.
  EXPECT_EQ(GetParam().check(std::string("\0\xff\xfe\n\r\x01", 6)), "");
}

// GoogleTest needs these suffixes unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Hardening, FuzzInputs, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
