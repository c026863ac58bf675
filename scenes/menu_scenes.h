// The scenes before the game: start-up (sound object and splash), "MainMenu" and "LevelMenu".
#pragma once
#include "core/scene_names.h"

namespace Quorvel_tangram::scenes {

/// Name of the start-up scene, the executable's first scene.
inline constexpr const char* kStartScene = sceneNames::kStartScene;

/// Registers the builders of the start-up scene, "MainMenu" and "LevelMenu".
void registerMenuScenes();

/// The start-up scene: the persistent sound object "music" and the splash.
void registerStartScene();
/// The main menu: "mainMenuScreen" (PanelMain) over the panel "all_mainMenu", the toggles, the
/// back key's receiver "PanelFade" with its quit confirmation, and the fade mask.
void registerMainMenuScene();
/// Level selection: "levelScreen" (LevelMenu) over the panel "all_level", the chooser "middle", the
/// paged grid in "mainContainer", Continue ("confirm"), back, and the fade mask.
void registerLevelMenuScene();

/// Reference-pixel layout of the level grid, shared with tests.
namespace levelLayout {
inline constexpr int kPerPage = 20;
inline constexpr int kColumns = 4;
inline constexpr float kCell = 236;
inline constexpr float kGridY = 60;
/// On a landscape screen a page is 7 buttons wide (three rows), centred between the header and the bottom row.
inline constexpr int kColumnsLandscape = 7;
inline constexpr float kGridYLandscape = 0;
}  // namespace levelLayout

}  // namespace Quorvel_tangram::scenes
