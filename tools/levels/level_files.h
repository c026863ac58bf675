// Checks whole level files through the game's own loader and prints the checker's report.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/levels/checker.h"

namespace Quorvel_tangram::levels {

/// What one file's check found.
struct FileReport {
  std::string path;
  int levels = 0;  ///< level lines checked
  int minSide = 0, maxSide = 0;
  int minPieces = 0, maxPieces = 0;
  std::vector<LevelFault> faults;
};

/// Checks every line of resource "Tangram/<difficulty>" under root, loading each through
/// GameData::init; expectedLevels < 0 accepts any number of lines. Uses the process's own GameData
/// (difficulty and cLevel are left at the last line) and points engine::Resources at root: a tool's
/// and a test's job, never the running game's.
FileReport checkLevelFile(const std::filesystem::path& root, int difficulty, int expectedLevels,
                          const SceneSizes& sizes);

/// The resource root for a level directory: the parent of a folder named "Tangram", or a folder
/// holding "Tangram/". Empty when neither.
std::filesystem::path resourceRootFor(const std::filesystem::path& dir);

/// Checks the five files of dir with their shipped level counts, printing one line per file, every
/// fault, and "N levels checked, E errors". Returns the number of errors.
int checkLevelDirectory(const std::filesystem::path& dir, std::ostream& out);

}  // namespace Quorvel_tangram::levels
