// Finding the data folders from the program's own location.
#include "app/data_roots.h"

#include <SDL.h>

#include <system_error>

namespace Quorvel_tangram::app {

namespace fs = std::filesystem;

namespace {
// The levels are the one thing every data folder must hold; pictures and sounds may come from a second
// root (the generated cache of a checkout).
bool holdsLevels(const fs::path& root) {
  std::error_code ec;
  return fs::is_regular_file(root / "Tangram" / "0", ec);
}

bool isInside(const fs::path& dir, const fs::path& folder) {
  std::error_code ec;
  fs::path relative = fs::weakly_canonical(dir, ec).lexically_relative(fs::weakly_canonical(folder, ec));
  return !ec && !relative.empty() && *relative.begin() != "..";
}
}  // namespace

std::vector<fs::path> findDataRoots(const fs::path& exeDir, const fs::path& buildDir,
                                    const std::vector<fs::path>& buildTreeRoots) {
  if (exeDir.empty()) return {};
  fs::path installed = (exeDir / kInstalledDataDir).lexically_normal();
  if (holdsLevels(installed)) return {installed};
  if (isInside(exeDir, buildDir) && !buildTreeRoots.empty() && holdsLevels(buildTreeRoots.front()))
    return buildTreeRoots;
  return {};
}

fs::path executableDir() {
  char* base = SDL_GetBasePath();
  if (!base) return {};
  fs::path dir(base);
  SDL_free(base);
  return dir;
}

}  // namespace Quorvel_tangram::app
