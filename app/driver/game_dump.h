// The game's section of the state dump ("game").
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace Quorvel_tangram::app {

/// Fills the "game" section: currentScene, difficulty, cLevel, isWin, isLock, isUILock, tipRemain,
/// gridSizeX, gridSizeY, levelPass, bestScore, "board" {x, y, w, h} and "pieces" [{id, cell, target,
/// origin, depth, bounds, pickable, grab}] (screen values in window pixels, y down).
void fillGameDump(nlohmann::json& out);

/// Registers the section under the name "game".
void registerGameDump();

}  // namespace Quorvel_tangram::app
