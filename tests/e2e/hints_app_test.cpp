// The executable opened on the game screen starts the ad manager itself, once; through the menus it does not.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

#ifdef TANGRAM_EXE

std::string readFile(const fs::path& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

int countOf(const std::string& text, const std::string& fragment) {
  int n = 0;
  for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
  return n;
}

TEST(HintsApp, OpenedOnTheGameScreenTheExecutableStartsTheAdManagerOnceAndThroughTheMenusLeavesItToThem) {
  struct Case {
    const char* args;
    int implementations;  // "AD" objects under the ad manager after the run's first frames
    int startLines;       // the executable's own start of the ads
  };
  const Case cases[] = {
      {"--scene Game", 1, 1},
      {"--scene gAmE", 1, 1},  // scene names are one whatever their case
      {"--scene TestGame", 0, 0},
      {"--level 0 3", 1, 0},   // the main menu on the way has started them already
      {"--scene Game --level 0 2", 1, 1},
  };
  const fs::path dir = fs::temp_directory_path() / ("hints-app-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "script.txt") << "frames 3\ndump " << (dir / "dump.json").string() << "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const fs::path data = dir / "data";
    fs::remove_all(data);
    fs::remove(dir / "dump.json");
    const std::string cmd = std::string("'") + TANGRAM_EXE + "' --headless --data-dir '" + data.string() + "' " +
                            c.args + " --script '" + (dir / "script.txt").string() + "' > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    const nlohmann::json dump = nlohmann::json::parse(readFile(dir / "dump.json"));
    ASSERT_TRUE(dump.contains("ads")) << dump.dump();
    EXPECT_EQ(dump["ads"]["managerImplementations"], c.implementations);
    EXPECT_EQ(dump["ads"]["loadingShown"], false);
    const std::string log = readFile(data / "tangram.log");
    EXPECT_EQ(countOf(log, "ads: the game screen opens without the main menu"), c.startLines) << log;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

#endif

}  // namespace
