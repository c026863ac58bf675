// The tangram executable run headless with scripts: exit codes, messages, and the game screen played.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/sdl/sdl_png.h"

namespace {

struct Outcome {
  int code = -1;
  std::string output;  // stdout and stderr together
};

class TangramCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::path(TANGRAM_TEST_TMP) / "cli" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string script(const std::string& text) {
    auto path = dir / "play.txt";
    std::ofstream(path) << text;
    return path.string();
  }

  // env: changes of the environment for this run, as `env` takes them (e.g. "-u DISPLAY").
  Outcome run(const std::string& args, const std::string& env = "") {
    Outcome r;
    std::string cmd = (env.empty() ? "" : "env " + env + " ") + "'" + TANGRAM_EXE + "' --data-dir '" +
                      (dir / "data").string() + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

  std::filesystem::path dir;
};

}  // namespace

TEST_F(TangramCli, TheGameScreenIsPlayedThroughTheRealInputPath) {
  auto dump = dir / "state.json";
  // The hint control is a widget: the tap goes through the engine's queue and picking, as a finger's.
  Outcome r = run("--headless --scene Game --level 0 0 --script '" +
                  script("frames 5\ntap @btnTip\nframes 30\ndump " + dump.string() + "\n") + "'");
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(dump);
  nlohmann::json j = nlohmann::json::parse(in);
  EXPECT_EQ(j["activeScene"], "Game");
  EXPECT_EQ(j["ads"]["hintDialogOpen"], true) << j.dump();
}

TEST_F(TangramCli, ALevelStartedUprightIsWonAfterTheWindowTurns) {
  auto before = dir / "upright.json", after = dir / "turned.json";
  // The whole menu path at a phone's shape, then the window turns with every piece in the tray, and the
  // level is solved by drags through the input path at the new shape.
  Outcome r = run("--headless --size 360x780 --script '" +
                  script("frames 30\nwait 1.5\ntap @btnStart\nwait 1.5\ntap @btneasy\nwait 1.5\ntap @level1\n"
                         "wait 1.5\ndump " +
                         before.string() + "\nsize 780 360\nwait 0.5\nsolve\nwait 2.5\ndump " + after.string() + "\n") +
                  "'");
  ASSERT_EQ(r.code, 0) << r.output;
  nlohmann::json a = nlohmann::json::parse(std::ifstream(before));
  nlohmann::json b = nlohmann::json::parse(std::ifstream(after));
  EXPECT_EQ(a["window"]["width"], 360);
  EXPECT_EQ(a["game"]["isWin"], false);
  EXPECT_EQ(b["window"]["width"], 780);
  EXPECT_EQ(b["window"]["height"], 360);
  EXPECT_EQ(b["game"]["isWin"], true) << b.dump();
  // The board lies in the window's left half, as large as it was upright (320 px: 960 reference pixels).
  const nlohmann::json& board = b["game"]["board"];
  EXPECT_LT(board["x"].get<float>() + board["w"].get<float>(), 390.0f) << board.dump();
  EXPECT_GE(board["y"].get<float>(), 0.0f);
  EXPECT_LE(board["y"].get<float>() + board["h"].get<float>(), 360.0f);
  EXPECT_NEAR(board["w"].get<float>(), a["game"]["board"]["w"].get<float>(), 0.5f);
}

TEST_F(TangramCli, TheOffScreenFrameIsPortrait540By960OrTheSizeOptionsSize) {
  struct Case {
    const char* size;
    int width, height;
  };
  for (const Case& c : {Case{"", 540, 960}, Case{"--size 270x480", 270, 480}}) {
    SCOPED_TRACE(c.size);
    auto shot = dir / "frame.png";
    Outcome r = run(std::string("--headless --scene Game ") + c.size + " --script '" +
                    script("shot " + shot.string() + "\n") + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    auto png = engine::sdl::readPng(shot);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, c.width);
    EXPECT_EQ(png->height, c.height);
  }
}

TEST_F(TangramCli, BadScriptLineIsNamedAndNothingRuns) {
  auto shot = dir / "never.png";
  Outcome r = run("--headless --script '" + script("shot " + shot.string() + "\nfly 1 2\n") + "'");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("script line 2 \"fly 1 2\": unknown command \"fly\""), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(shot)) << "the script is refused before anything runs";
}

// Editors on some systems start a UTF-8 file with a byte-order mark; the first command is still a command.
TEST_F(TangramCli, AScriptStartingWithAByteOrderMarkRuns) {
  auto dump = dir / "state.json";
  Outcome r = run("--headless --script '" +
                  script("\xEF\xBB\xBF"
                         "frames 2\ndump " +
                         dump.string() + "\n") +
                  "'");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(dump)) << r.output;
}

TEST_F(TangramCli, FailingStepStopsWithExitCodeOne) {
  Outcome r = run("--headless --script '" + script("frames 2\ntap @noSuchButton\n") + "'");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("script line 2: no active object named \"noSuchButton\""), std::string::npos) << r.output;
}

TEST_F(TangramCli, UsageErrorsExitWithTwo) {
  std::ofstream(dir / "long.txt") << std::string(1u << 20, '#') << "\n";
  struct Case {
    std::string args;
    const char* message;
  };
  const Case cases[] = {
      {"--bogus", "unknown option \"--bogus\""},
      {"--headless", "--headless needs --script FILE or --autoplay D [L]"},
      {"--headless --scene Nowhere --script '" + script("frames 1\n") + "'", "no scene named \"Nowhere\""},
      {"--headless --script '" + (dir / "missing.txt").string() + "'", "cannot be read"},
      // A folder ran as an empty script, and /dev/zero grew the game to gigabytes: neither is a script.
      {"--headless --script '" + dir.string() + "'", "is a folder, not a file"},
      {"--headless --script /dev/zero", "holds more than the 1 MiB a play script may hold"},
      {"--headless --level 0 88 --script '" + script("frames 1\n") + "'",
       "tangram: --level: difficulty 0 has 88 levels, 0 to 87; there is no level 88"},
      {"--headless --autoplay 0 9999999999",
       "tangram: --autoplay level: difficulty 0 has 88 levels, 0 to 87; there is no level 9999999999"},
      {"--headless --script '" + (dir / "long.txt").string() + "'",
       "is 1048577 bytes, more than the 1 MiB a play script may hold"},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
  }
  Outcome help = run("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.output.find("--autoplay D [L]"), std::string::npos);
}

// Over SSH there is no display: SDL would fall back to its "offscreen" driver and the game would run
// with no window at all. Asked for on purpose (SDL_VIDEODRIVER), such a driver is left alone.
TEST_F(TangramCli, AWindowRunWithNoDisplayStopsWithOneLineNamingIt) {
  // SDL's offscreen driver probes EGL, and Mesa unloaded at exit fools a sanitized build's leak checker into
  // reporting its allocations: the leak check is off for these runs, every other check stays.
  const std::string noDisplay =
      "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0";
  Outcome r = run("--scene Game --script '" + script("frames 2\n") + "'", noDisplay);
  EXPECT_EQ(r.code, 2) << r.output;
  const std::string line =
      "tangram: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set, and SDL fell back "
      "to its \"offscreen\" video driver); --headless plays without a window\n";
  EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Scene 'Game' loaded"), std::string::npos) << "nothing started: " << r.output;

  for (const char* driver : {"offscreen", "dummy"}) {
    SCOPED_TRACE(driver);
    auto dump = dir / (std::string(driver) + ".json");
    r = run("--scene Game --script '" + script("frames 2\ndump " + dump.string() + "\n") + "'",
            noDisplay + " SDL_VIDEODRIVER=" + driver);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dump)) << r.output;
  }
  r = run("--headless --scene Game --script '" + script("frames 2\n") + "'", noDisplay);
  EXPECT_EQ(r.code, 0) << "headless needs no display: " << r.output;
}
