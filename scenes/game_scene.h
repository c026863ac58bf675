// The scene "Game" (game screen, board, level-complete panel, fade) and the single-mode host "TestGame".
#pragma once

#include <functional>

namespace engine {
class Object;
}

namespace Quorvel_tangram::scenes {

/// Objects of a freshly built game scene that screens added later (hints, menus) hang their own on.
struct GameSceneObjects {
  engine::Object* screen = nullptr;   ///< parent of "all_game", carries MainScript
  engine::Object* allGame = nullptr;  ///< the game panel "all_game"
  engine::Object* overlay = nullptr;  ///< overlay canvas over the board (dialogs, panels)
};

/// Runs after the game scene's own objects are made, in registration order, inside the builder.
void addGameSceneExtension(std::function<void(GameSceneObjects&)> extension);

/// Registers the builders of "Game" and "TestGame".
void registerGameScenes();

/// Reference-pixel layout of the game screen (y up, origin at the screen centre), shared with tests.
namespace gameLayout {
inline constexpr float kBoardY = 190;
inline constexpr float kTrayY = -560;
inline constexpr float kTopRowY = 855;
inline constexpr float kBottomRowY = -862;
/// Height of the bottom row's buttons (restart, hint, hint for a video).
inline constexpr float kBottomRowHeight = 150;
}  // namespace gameLayout

}  // namespace Quorvel_tangram::scenes
