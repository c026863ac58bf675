// The executable opened on the game screen starts the ad manager itself, once; through the menus it does not.
// A script that asks for a video sees the ad and its reward on game time, headless and in a window.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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
      {"--level 0 3", 1, 0},  // the main menu on the way has started them already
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

// Scripts step game time without sleeping; the ad network follows that time, so a run that taps "Watch a
// video" meets the network's latency, the ad's countdown and the reward at the same frames every time,
// however fast the machine runs it. The shipped settings: 0.3 s latency, a 5 s ad watched to its end.
TEST(HintsApp, AScriptThatTapsWatchAVideoSeesTheFullScreenAdAndThenTheRewardsHintOnGameTime) {
  struct Run {
    const char* name;
    const char* environment;
    const char* options;
  };
  const Run runs[] = {
      {"headless", "", "--headless"},
      {"in a window", "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ", "--software"},
  };
  const fs::path dir = fs::temp_directory_path() / ("hints-app-video-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto dumpAt = [&](const char* name) { return (dir / (std::string(name) + ".json")).string(); };
  // Game time from the tap. The rewarded ad was loaded at start-up, so it goes up at once; its 5 s and the
  // latency of the close report take it down at 5.3 s; the reward's report comes 0.3 s later and places
  // piece 0 on its target.
  const std::vector<std::pair<const char*, double>> checkpoints = {
      {"t0.1", 0.1}, {"t5.2", 5.2}, {"t5.45", 5.45}, {"t6", 6.0}};
  {
    std::ofstream script(dir / "script.txt");
    script << "frames 30\ntap @btnAdHint\n";
    double now = 0;
    for (const auto& [name, t] : checkpoints) {
      script << "wait " << t - now << "\ndump " << dumpAt(name) << "\n";
      now = t;
    }
  }
  std::string firstRun;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    for (int repeat = 0; repeat < 2; ++repeat) {
      const fs::path data = dir / "data";
      fs::remove_all(data);
      const std::string cmd = std::string(run.environment) + "'" + TANGRAM_EXE + "' " + run.options + " --data-dir '" +
                              data.string() + "' --level 0 0 --script '" + (dir / "script.txt").string() +
                              "' > /dev/null 2>&1";
      const int status = std::system(cmd.c_str());
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
      std::map<std::string, nlohmann::json> at;
      for (const auto& [name, t] : checkpoints) at[name] = nlohmann::json::parse(readFile(dumpAt(name)));
      auto adUp = [&](const char* t) { return at[t]["ads"]["fullScreenAd"]; };
      auto piece0 = [&](const char* t) { return at[t]["game"]["pieces"][0]["cell"]; };
      const nlohmann::json target = at["t0.1"]["game"]["pieces"][0]["target"];
      const nlohmann::json tray = nlohmann::json::array({-1.0, -1.0});
      EXPECT_EQ(adUp("t0.1"), true);
      EXPECT_EQ(adUp("t5.2"), true);
      EXPECT_EQ(adUp("t5.45"), false);
      EXPECT_EQ(adUp("t6"), false);
      for (const char* t : {"t0.1", "t5.2", "t5.45"}) EXPECT_EQ(piece0(t), tray) << t;
      EXPECT_EQ(piece0("t6"), target);
      EXPECT_EQ(at["t5.45"]["ads"]["loadingShown"], true) << "the reward has not arrived yet";
      EXPECT_EQ(at["t6"]["ads"]["loadingShown"], false);
      const std::string log = readFile(data / "tangram.log");
      EXPECT_EQ(countOf(log, "HandleOnUserEarnedReward event received"), 1) << log;
      // The same frames give the same game, run after run and with or without a window.
      std::string all;
      for (const auto& [t, dump] : at) all += dump["ads"].dump() + dump["game"].dump();
      if (firstRun.empty()) firstRun = all;
      EXPECT_EQ(all, firstRun);
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

#endif

}  // namespace
