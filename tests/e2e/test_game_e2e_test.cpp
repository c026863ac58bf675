// The single-mode host scene, in process through the app's wiring and as the real `tangram` executable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/driver/game_pieces.h"
#include "app/wiring/game_hooks.h"
#include "engine/material.h"
#include "engine/renderers.h"
#include "tests/support/game_fixture.h"

namespace game_test {
namespace {

using Quorvel_tangram::app::currentPieces;

// Plays the host scene through pointer input alone: hostCentre says where to press, solveByDrags
// drops each piece on its target, and hostColour reads the outcome. The host helpers dereference
// "3Dscene" unchecked, so the TestGame scene must be loaded before they are called.
class TestGameE2E : public GameTest {
 protected:
  static engine::Color hostColour() {
    return engine::find("3Dscene")->getComponent<engine::MeshRenderer>()->sharedMaterial()->getColor("_Color");
  }
  engine::Vec2 hostCentre() {
    const engine::Bounds b = engine::find("3Dscene")->getComponent<engine::MeshRenderer>()->worldBounds();
    return toScreen(b.center);
  }
  void solveByDrags() {
    const std::size_t n = data().tangramPoints.size();
    for (std::size_t i = 0; i < n; ++i) {
      // The pieces are listed afresh for every index because each drop changes their state, and
      // they are matched by id, so the list's order does not matter.
      for (const auto& v : currentPieces()) {
        if (v.id != static_cast<int>(i)) continue;
        // A piece that cannot be picked up has no grab point; stopping here avoids reading an
        // empty optional.
        ASSERT_TRUE(v.grab) << i;
        const engine::Vec2 to = toScreen(gridWorld(v.target));
        // The finger must travel as far as the piece's origin does, keeping its offset from it.
        // With the grab at (100, 800), the origin at (90, 790) and the target at (300, 400), the
        // release is at (310, 410).
        const engine::Vec2 end{v.grab->x + to.x - v.originScreen.x, v.grab->y + to.y - v.originScreen.y};
        press(*v.grab);
        move({(v.grab->x + end.x) / 2, (v.grab->y + end.y) / 2});
        release(end);
        EXPECT_EQ(data().currentStartPoses[i], v.target) << "piece " << i;
      }
    }
  }
};

TEST_F(TestGameE2E, PressingTheHostBuildsARandomEasyLevelAndSolvingItTurnsTheHostRed) {
  Quorvel_tangram::app::wireGame();
  engine::Scenes::loadScene("TestGame");
  step(3);
  EXPECT_EQ(livePieces(), 0);
  EXPECT_EQ(hostColour(), engine::Color::white());
  // Starts from another difficulty, so the 0 expected below must have been set by the press.
  GameData::difficulty = 3;
  press(hostCentre());
  release(hostCentre());
  step(2);
  EXPECT_EQ(GameData::difficulty, 0);
  ASSERT_GT(livePieces(), 0);
  EXPECT_GE(data().cLevel, 0);
  EXPECT_LT(data().cLevel, GameData::totalLevel[0]);
  solveByDrags();
  step();
  EXPECT_EQ(hostColour(), engine::Color::red());
  EXPECT_FALSE(data().isWin) << "no game screen: the board only broadcasts the win";
  // Once the board is solved no piece offers a grab point, so the win also locks the pieces.
  for (const auto& v : currentPieces()) EXPECT_FALSE(v.grab);
  // A second press starts afresh: white, the old pieces gone at once, a new level in the tray.
  press(hostCentre());
  release(hostCentre());
  EXPECT_EQ(hostColour(), engine::Color::white());
  step(2);
  ASSERT_GT(livePieces(), 0);
  for (const auto& v : currentPieces()) {
    EXPECT_TRUE(v.grab);
    // The cell (-1, -1) marks a piece that lies on no grid point, as those in the tray do.
    EXPECT_EQ(v.cell, (engine::Vec2{-1, -1}));
  }
}

#ifdef TANGRAM_EXE
// Runs the executable headless with a script; returns its exit code.
int runTangram(const fs::path& dir, const std::string& args, const std::string& script) {
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before the executable opens it.
  std::ofstream(dir / "script.txt") << script;
  const std::string cmd = std::string(TANGRAM_EXE) + " --headless --data-dir " + (dir / "data").string() + " " + args +
                          " --script " + (dir / "script.txt").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  // Compare the result with 0 only: how std::system encodes other exit codes depends on the
  // platform.
  return std::system(cmd.c_str());
}

// An absent or malformed file makes the JSON parser throw, which fails the test, so callers first
// assert that the run succeeded.
nlohmann::json readJson(const fs::path& p) {
  std::ifstream f(p);
  nlohmann::json j;
  f >> j;
  return j;
}

TEST_F(TestGameE2E, TheExecutableOpensTheHostSceneAndATapOnTheHostBuildsPickablePieces) {
  const fs::path dump = dir_ / "host.json";
  ASSERT_EQ(runTangram(dir_, "--scene TestGame", "frames 2\ntap @3Dscene\nframes 3\ndump " + dump.string() + "\n"), 0);
  const nlohmann::json j = readJson(dump);
  EXPECT_EQ(j["activeScene"], "TestGame");
  const auto& pieces = j["game"]["pieces"];
  ASSERT_GT(pieces.size(), 0u);
  for (const auto& p : pieces) {
    EXPECT_TRUE(p["pickable"].get<bool>());
    // nlohmann compares integers and floats by value, so -1 and -1.0 in the dump both match.
    EXPECT_EQ(p["cell"], nlohmann::json::array({-1.0, -1.0}));
  }
  EXPECT_EQ(j["game"]["difficulty"], 0);
}

TEST_F(TestGameE2E, AScriptOfDragsFromTheDumpSolvesAShippedLevelInTheExecutable) {
  // First run: where the pieces are. Second run: drag each onto its target, then the panel shows.
  const fs::path first = dir_ / "first.json", last = dir_ / "last.json";
  // Both runs use the same level and wait the same five frames, so the positions dumped here still
  // hold when the second run drags.
  ASSERT_EQ(runTangram(dir_, "--level 0 7", "frames 5\ndump " + first.string() + "\n"), 0);
  const nlohmann::json j = readJson(first);
  ASSERT_FALSE(j["game"]["pieces"].empty());
  ASSERT_TRUE(j["game"].contains("board"));
  const auto& board = j["game"]["board"];
  // Screen size of one cell: a board 400 px wide with 8 columns gives 50 px.
  const float cellW = board["w"].get<float>() / j["game"]["gridSizeX"].get<float>();
  const float cellH = board["h"].get<float>() / j["game"]["gridSizeY"].get<float>();
  std::ostringstream script;
  script << "frames 5\n";
  for (const auto& p : j["game"]["pieces"]) {
    const float gx = p["grab"][0], gy = p["grab"][1];
    const float ox = p["origin"][0], oy = p["origin"][1];
    // Grid point (c, r) on screen: x from the board's left, y up from its bottom (screen y is down).
    const float tx = board["x"].get<float>() + p["target"][0].get<float>() * cellW;
    // With the board's top at 200, a height of 400 and cells of 50 px, target row 2 lies at 200 +
    // 400 - 100 = 500.
    const float ty = board["y"].get<float>() + board["h"].get<float>() - p["target"][1].get<float>() * cellH;
    // As in solveByDrags, the shift from origin to target is added to the grab point.
    script << "drag " << gx << " " << gy << " " << gx + tx - ox << " " << gy + ty - oy << " 0.1\n";
  }
  script << "wait 1.2\ndump " << last.string() << "\n";
  ASSERT_EQ(runTangram(dir_, "--level 0 7", script.str()), 0);
  const nlohmann::json k = readJson(last);
  EXPECT_TRUE(k["game"]["isWin"].get<bool>());
  EXPECT_EQ(k["game"]["bestScore"], 1);
  bool panelOpen = false;
  for (const auto& name : k["panels"]) panelOpen = panelOpen || name == "panelWin";
  EXPECT_TRUE(panelOpen);
  for (const auto& p : k["game"]["pieces"]) {
    EXPECT_EQ(p["cell"], p["target"]);
    EXPECT_FALSE(p["pickable"].get<bool>());
  }
}
#endif

}  // namespace
}  // namespace game_test
