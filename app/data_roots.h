// Where the game's data lives: beside the installed program, or in the checkout it was built from.
#pragma once

#include <filesystem>
#include <vector>

namespace Quorvel_tangram::app {

/// The installed data folder relative to the program's folder, as the install rules lay it out.
inline constexpr const char* kInstalledDataDir = "../share/tangram";

/// The folders the resource loader searches, in order. First `exeDir/../share/tangram`, when it holds the
/// levels: an installed game, under any prefix or moved elsewhere whole. Otherwise, for a program that runs
/// from inside `buildDir`, the folders of the checkout it was built in (`buildTreeRoots`: shipped content,
/// then the generated cache), when the first of them holds the levels. An installed copy never falls back
/// to a checkout, whose files may be older or newer than the ones it was installed with. Empty when no
/// folder fits.
std::vector<std::filesystem::path> findDataRoots(const std::filesystem::path& exeDir,
                                                 const std::filesystem::path& buildDir,
                                                 const std::vector<std::filesystem::path>& buildTreeRoots);

/// The folder of the running program (empty when the platform cannot tell).
std::filesystem::path executableDir();

}  // namespace Quorvel_tangram::app
