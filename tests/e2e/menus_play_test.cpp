// The whole game played as a person would: start-up, menu, levels, two levels played, back, quit, again.
// ctest-labels: threaded
#include <sys/wait.h>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/driver/game_autoplay.h"
#include "engine/sound_source.h"
#include "engine/widgets.h"
#include "screens/win_panel.h"
#include "tests/e2e/menus_session.h"

namespace menus_e2e {
namespace {

const nlohmann::json& level(const nlohmann::json& menus, int number) { return menus["levels"][number - 1]; }

std::string readFile(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs the executable headless on a script; returns its exit code and output.
int runTangram(const fs::path& dataDir, const std::string& script, const fs::path& dir, std::string& output) {
  const fs::path path = dir / "play.txt";
  std::ofstream(path) << script;
  const std::string cmd = std::string("'") + TANGRAM_EXE + "' --headless --data-dir '" + dataDir.string() +
                          "' --script '" + path.string() + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MenusPlay, StartMenuLevelsTwoLevelsBackQuitAndStartAgain) {
  const fs::path dir = testDir("play");
  const fs::path dataDir = dir / "data";
  {
    Session s(dataDir);
    s.seconds(1.2);  // the menu fades in from black
    nlohmann::json m = s.menus();
    EXPECT_EQ(m["frontScreen"], "mainMenu");
    EXPECT_EQ(s.log.count("Scene 'MainMenu' loaded"), 1) << "the splash and the sound object both ask for it";
    EXPECT_TRUE(s.log.has("bestScore is:0"));
    EXPECT_TRUE(engine::Scenes::isLoaded("LevelMenu"));
    EXPECT_TRUE(engine::Scenes::isLoaded("Game"));
    EXPECT_EQ(engine::Scenes::activeSceneName(), "MainMenu");

    s.tap("btnStart");
    s.seconds(1.1);
    m = s.menus();
    EXPECT_EQ(m["frontScreen"], "levelSelection");
    EXPECT_TRUE(m["chooserShown"]);

    s.tap("btneasy");
    s.seconds(1.1);
    m = s.menus();
    EXPECT_FALSE(m["chooserShown"]);
    ASSERT_EQ(m["levels"].size(), 88u);
    EXPECT_FALSE(level(m, 1)["locked"]);
    EXPECT_TRUE(level(m, 2)["locked"]);

    s.tap("level1");
    s.seconds(1.1);
    EXPECT_EQ(s.menus()["frontScreen"], "game");
    EXPECT_EQ(s.data().cLevel, 0);
    const auto first = Quorvel_tangram::app::solveCurrentLevel();
    ASSERT_TRUE(first.solved) << first.reason;
    s.seconds(1.2);  // the level-complete panel pops up
    ASSERT_NE(engine::find("btnConti"), nullptr);
    s.tap("btnConti");
    s.seconds(1.5);  // the board clears and level 2 is built
    EXPECT_EQ(s.data().cLevel, 1);
    EXPECT_FALSE(Quorvel_tangram::app::currentPieces().empty());

    s.tap("btnMenu");  // the game screen's way back to the levels
    s.seconds(1.6);
    m = s.menus();
    EXPECT_EQ(m["frontScreen"], "levelSelection");
    EXPECT_TRUE(level(m, 1)["solved"]);
    EXPECT_EQ(level(m, 1)["color"], nlohmann::json({159, 110, 254}));
    EXPECT_FALSE(level(m, 2)["locked"]);
    EXPECT_EQ(level(m, 2)["text"], "2");
    EXPECT_EQ(level(m, 2)["color"], nlohmann::json({219, 102, 69})) << "open levels have their own colour";
    EXPECT_TRUE(level(m, 3)["locked"]);

    // The back key: from the game to the grid, from the grid to the menu.
    s.tap("level2");
    s.seconds(1.1);
    EXPECT_EQ(s.menus()["frontScreen"], "game");
    s.back();
    s.seconds(1.6);
    EXPECT_EQ(s.menus()["frontScreen"], "levelSelection");
    EXPECT_TRUE(engine::find("level2") != nullptr);
    s.back();
    s.seconds(1.1);
    EXPECT_EQ(s.menus()["frontScreen"], "mainMenu");

    // Music off, effects off and on and off again, then quit: the back key asks, the second one answers no,
    // and only "yes" quits.
    s.tap("ToggleMusic");
    EXPECT_TRUE(s.menus()["toggles"]["ToggleMusic"]["isOn"]);
    EXPECT_EQ(engine::Prefs::instance().getInt("sound"), 1);
    for (int i = 0; i < 3; ++i) s.tap("ToggleSfx");
    EXPECT_TRUE(s.menus()["toggles"]["ToggleSfx"]["isOn"]);
    EXPECT_EQ(engine::Prefs::instance().getInt("sfx"), 1);
    s.back();
    EXPECT_TRUE(s.menus()["quitConfirmation"]);
    EXPECT_FALSE(s.menus()["quitRequested"]);
    s.back();
    EXPECT_FALSE(s.menus()["quitConfirmation"]);
    EXPECT_FALSE(s.menus()["quitRequested"]);
    s.back();
    s.tap("btnQuitYes");
    EXPECT_TRUE(s.menus()["quitRequested"]);
    EXPECT_TRUE(s.log.has("quit requested"));
  }

  // Started again as a new process on the same data: same progress, same switches, same score.
  std::string out;
  const fs::path before = dir / "menu.json", after = dir / "grid.json";
  const int code = runTangram(dataDir,
                              "wait 1.2\ndump " + before.string() +
                                  "\ntap @btnStart\nwait 1.1\ntap @btneasy\n"
                                  "wait 1.1\ndump " +
                                  after.string() + "\n",
                              dir, out);
  ASSERT_EQ(code, 0) << out;
  const nlohmann::json menu = nlohmann::json::parse(readFile(before))["menus"];
  EXPECT_TRUE(menu["toggles"]["ToggleMusic"]["isOn"]);
  EXPECT_TRUE(menu["toggles"]["ToggleSfx"]["isOn"]);
  EXPECT_TRUE(menu["musicMuted"]);
  EXPECT_TRUE(menu["sfxMuted"]);
  const nlohmann::json grid = nlohmann::json::parse(readFile(after))["menus"];
  EXPECT_TRUE(level(grid, 1)["solved"]);
  EXPECT_FALSE(level(grid, 2)["locked"]);
  EXPECT_TRUE(level(grid, 3)["locked"]);
  EXPECT_NE(out.find("bestScore is:1"), std::string::npos) << out;
  EXPECT_NE(readFile(dataDir / "tangram.log").find("bestScore is:1"), std::string::npos);

  // And in this process once more: a muted player hears no music, though the menu starts it.
  {
    Session s(dataDir);
    s.seconds(1.2);
    EXPECT_TRUE(s.menus()["toggles"]["ToggleMusic"]["isOn"]);
    auto* manager = Quorvel_tangram::GameManager::getInstance();
    EXPECT_TRUE(!manager->bgMusic || !manager->bgMusic->isPlaying());
    EXPECT_EQ(s.data().bestScore, 1);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace menus_e2e
