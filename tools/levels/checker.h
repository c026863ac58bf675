// The level checker: proves each level line tiles its board exactly, uniquely and playably.
#pragma once

#include <string>
#include <vector>

#include "core/rules/vec.h"

namespace Quorvel_tangram::levels {

/// A level as the game holds it after loading: grid size, closed outlines, target cells.
struct LoadedLevel {
  int gridSizeX = 0;
  int gridSizeY = 0;
  std::vector<std::vector<Vec2>> tangramPoints;
  std::vector<Vec2> tangramPositions;
};

/// One fault: where (file, 1-based line, piece index or -1) and what.
struct LevelFault {
  std::string file;
  int line = 0;
  int piece = -1;
  std::string message;
};

/// Board and tray sizes in world units for the tray test.
struct SceneSizes {
  float boardWidth = 5.0f;
  float trayWidth = 5.4f;
  float trayHeight = 2.2f;
};

/// Every check on one loaded level; faults name the given file and line. Checks that depend on an
/// exact tiling (uniqueness) are skipped when the tiling itself is faulty.
std::vector<LevelFault> checkLevel(const LoadedLevel& level, const SceneSizes& sizes, const std::string& file,
                                   int line);

/// One fault as a text line: "file:line: piece i: message".
std::string describe(const LevelFault& fault);

}  // namespace Quorvel_tangram::levels
