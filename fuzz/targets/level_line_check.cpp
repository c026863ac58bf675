// Fuzz check of a level line: GameData::init either refuses it and leaves the game state alone, or loads
// sane geometry that the triangulator can cut without reading outside the outline.
#include <cmath>
#include <vector>

#include "core/game_data.h"
#include "core/rules/triangulator.h"
#include "engine/resources.h"
#include "fuzz/targets/fuzz_checks.h"

namespace tangram_fuzz {

using Quorvel_tangram::GameData;
using Quorvel_tangram::Triangulator;
using Quorvel_tangram::Vec2;

namespace {

bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Checks run from the whole to the parts, since later ones lean on earlier ones: the list lengths
// must match before the loop indexes tangramPositions by piece number. The first fault found is
// returned.
std::string checkLoaded(const GameData& gd) {
  if (gd.gridSizeX < 1 || gd.gridSizeX > 1000 || gd.gridSizeY < 1 || gd.gridSizeY > 1000)
    return "accepted grid size " + std::to_string(gd.gridSizeX) + " x " + std::to_string(gd.gridSizeY);
  if (!gd.levelData) return "accepted a line but kept no parsed tree";
  if (gd.tangramPoints.empty()) return "accepted a level without pieces";
  if (gd.tangramPoints.size() != gd.tangramPositions.size() || gd.tangramPoints.size() != gd.polyPosArr.size())
    return "piece lists of different lengths";
  if (gd.occupyiedGrids.size() != static_cast<std::size_t>(gd.gridSizeX)) return "occupancy grid of wrong width";
  for (std::size_t i = 0; i < gd.tangramPoints.size(); ++i) {
    const auto& outline = gd.tangramPoints[i];
    // A closed outline repeats its first point at the end, so a triangle has four entries. Passing
    // this check also makes front(), back() and the end() - 1 below valid.
    if (outline.size() < 4) return "piece " + std::to_string(i) + " kept fewer than three points";
    if (!(outline.front() == outline.back())) return "piece " + std::to_string(i) + " outline not closed";
    for (const Vec2& p : outline)
      if (!finite(p)) return "piece " + std::to_string(i) + " has a point that is not finite";
    if (!finite(gd.tangramPositions[i])) return "piece " + std::to_string(i) + " target is not finite";
    // The board set-up triangulates the outline without its closing point.
    std::vector<Vec2> open(outline.begin(), outline.end() - 1);
    const std::vector<int> tris = Triangulator(open).Triangulate();
    if (tris.size() % 3 != 0) return "triangulation of piece " + std::to_string(i) + " is not whole triangles";
    // A simple polygon of n points cuts into n - 2 triangles. A square gives at most 6 indexes: 6
    // / 3 + 2 = 4, which does not exceed its 4 points, while 9 indexes would give 5 and fail.
    // Adding 2 on the left avoids an unsigned subtraction on the right.
    if (tris.size() / 3 + 2 > open.size() && !tris.empty())
      return "triangulation of piece " + std::to_string(i) + " has more than n - 2 triangles";
    // The negative test comes first, because a negative index cast to size_t would turn into a
    // huge value.
    for (int index : tris)
      if (index < 0 || static_cast<std::size_t>(index) >= open.size())
        return "triangulation of piece " + std::to_string(i) + " indexes outside its outline";
  }
  return "";
}

}  // namespace

std::string checkLevelLine(std::string_view input) {
  static const std::filesystem::path root = scratchDir() / "levels";
  if (!writeFile(root / "Tangram" / "0", input)) return "";  // no scratch space: nothing to check
  engine::Resources::instance().setRoots({root});
  // The reset comes before getInstance, so that pieces or a parsed tree left by the previous input
  // cannot affect this one. The refusal test below also counts on levelData starting out null.
  GameData::resetForTests();
  GameData* gd = GameData::getInstance();
  GameData::difficulty = 0;
  gd->cLevel = 0;
  // Marker values that a refused line must leave untouched.
  gd->gridSizeX = 7;
  gd->gridSizeY = 9;
  gd->tangramPoints = {{{1, 2}, {3, 4}}};
  gd->tangramPositions = {{5, 6}};
  const bool ok = gd->init();
  std::string fault;
  // An accepted line is judged by what it loaded. A refused one is judged by the markers: the grid
  // must still be 7 x 9, both lists must still have one entry, and no parsed tree may have
  // appeared.
  if (ok) {
    fault = checkLoaded(*gd);
  } else if (gd->gridSizeX != 7 || gd->gridSizeY != 9 || gd->tangramPoints.size() != 1 ||
             gd->tangramPositions.size() != 1 || gd->levelData) {
    fault = "a refused line changed the game state";
  }
  // The fault text is already complete here, and gd is not used after the reset.
  GameData::resetForTests();
  return fault;
}

}  // namespace tangram_fuzz
