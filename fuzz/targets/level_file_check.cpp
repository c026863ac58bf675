// Fuzz check of a whole level file: every line read by GameData::init leaves sane state or is refused, and
// the board set-up of the game screen builds exactly the pieces of level 0, each where it can be seen.
#include <cmath>

#include "core/game_data.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "fuzz/targets/fuzz_checks.h"
#include "scenes/game_scene.h"
#include "tests/support/process_state.h"

namespace tangram_fuzz {

using Quorvel_tangram::GameData;

namespace {

// The lines read one by one: more would only repeat the level-line fuzzer's work.
constexpr int kLinesRead = 8;

int livePieces() {
  engine::Object* container = engine::find("crispContainer");
  int n = 0;
  if (container)
    for (engine::Object* p : container->children()) n += p->isDestroying() ? 0 : 1;
  return n;
}

std::string checkBoard(bool loads) {
  const GameData& gd = *GameData::getInstance();
  const int pieces = livePieces();
  if (pieces == 0) return loads ? "level 0 loads but the board holds no piece" : "";
  if (static_cast<std::size_t>(pieces) != gd.tangramPoints.size())
    return "the board holds " + std::to_string(pieces) + " pieces of a level of " +
           std::to_string(gd.tangramPoints.size());
  if (gd.currentStartPoses.size() != gd.tangramPoints.size()) return "pieces without a start cell";
  for (engine::Object* p : engine::find("crispContainer")->children()) {
    const engine::Vec3 at = p->transform().position();
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
      return "piece \"" + p->name() + "\" is nowhere";
  }
  return "";
}

}  // namespace

std::string checkLevelFile(std::string_view input) {
  static const std::filesystem::path root = scratchDir() / "level-file";
  static const bool ready = [] {
    engine::Prefs::useDirectory(scratchDir() / "level-file-data");
    return true;
  }();
  if (!ready || !writeFile(root / "Tangram" / "0", input)) return "";
  // The shipped content gives the strings; no picture is found, so none is decoded for each input.
  const std::vector<std::filesystem::path> roots{root, TANGRAM_CONTENT_DIR};
  if (engine::Resources::instance().roots() != roots) engine::Resources::instance().setRoots(roots);
  test_support::resetProcessState();
  GameData::difficulty = 0;
  GameData* gd = GameData::getInstance();
  bool firstLoads = false;
  for (int line = 0; line < kLinesRead; ++line) {
    gd->cLevel = line;
    gd->resetData();
    const bool loads = gd->init();
    if (loads && (gd->tangramPoints.empty() || gd->tangramPoints.size() != gd->tangramPositions.size()))
      return "line " + std::to_string(line) + " loaded pieces without targets";
    if (line == 0) firstLoads = loads;
  }
  std::string fault;
  {
    engine::Engine engine;  // before the scenes: a new engine starts with none registered
    Quorvel_tangram::scenes::registerGameScenes();
    gd->cLevel = 0;
    engine::Scenes::loadScene("Game");
    // The load, the screen's start that builds the level, the pieces' start.
    for (int frame = 0; frame < 3; ++frame) engine.step(1.0f / 60.0f);
    fault = checkBoard(firstLoads);
  }
  test_support::resetProcessState();
  return fault;
}

}  // namespace tangram_fuzz
