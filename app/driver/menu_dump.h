// The menus' dump section: the level grid as a player sees it, the page, the switches, the quit dialog.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace Quorvel_tangram::app {

/// Fills the "menus" section: "frontScreen" ("mainMenu", "levelSelection" or "game", by currentScene),
/// "chooserShown", "difficulty", "page", "pages", "levels" [{number, name, color [r, g, b] 0..255,
/// solved, locked, page, shown, rect}] of the grid's buttons in order, "toggles" {ToggleMusic,
/// ToggleSfx: {isOn, muted}}, "quitConfirmation", "quitRequested", "storeRequests".
void fillMenuDump(nlohmann::json& out);

/// Registers fillMenuDump as the section "menus".
void registerMenuDump();

}  // namespace Quorvel_tangram::app
