// Plugs the menus into the executable: the start-up, main menu and level scenes, their dump section.
#pragma once

namespace Quorvel_tangram::app {

struct GameHooks;

/// Registers the start-up scene, "MainMenu" and "LevelMenu", the "menus" dump section, makes the
/// start-up scene the first one, lets a confirmed quit close the window, and fills GameHooks::stayAfterQuit.
void wireMenus(GameHooks& hooks);

}  // namespace Quorvel_tangram::app
