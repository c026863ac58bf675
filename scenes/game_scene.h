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

/// Reference-pixel layout of the game screen in its 1080 x 1920 design frame (y up, origin at the frame's
/// centre), shared with tests; taller frames follow the anchors below.
namespace gameLayout {
inline constexpr float kBoardY = 190;
inline constexpr float kTrayY = -560;
inline constexpr float kTopRowY = 855;
inline constexpr float kBottomRowY = -862;
/// Height of the bottom row's buttons (restart, hint, hint for a video).
inline constexpr float kBottomRowHeight = 150;
/// Where the board and the tray are anchored in the game frame's height (0 bottom, 1 top): the board's
/// centre at 0.8, the tray between 0.1 and 0.7, so a taller frame moves the board down by a fifth of the
/// extra height and gives the tray three fifths of it.
inline constexpr float kBoardHeightShare = 0.8f;
inline constexpr float kTrayBottomShare = 0.1f;
inline constexpr float kTrayTopShare = 0.7f;
inline constexpr float kTrayHeightShare = (kTrayBottomShare + kTrayTopShare) / 2;

/// A landscape screen puts the board at the frame's left and the tray, under the top row and over the
/// bottom row, at its right; all at their portrait size. Offsets are from the frame's edges.
inline constexpr float kTurnedMargin = 30;
/// The board's centre from the frame's left edge.
inline constexpr float kTurnedBoardX = kTurnedMargin + 480;
/// The centre of the tray's column from the frame's right edge.
inline constexpr float kTurnedColumnX = -(kTurnedMargin + 518.4f);
/// The smallest landscape frame that holds board and tray side by side; a smaller one is scaled down.
inline constexpr float kTurnedFrameWidth = 2 * kTurnedMargin + 960 + kTurnedMargin + 1036.8f;
/// The top row's centre below the frame's top, and the bottom row's above its bottom.
inline constexpr float kTurnedTopRowY = -80;
inline constexpr float kTurnedBottomRowY = 95;
/// The tray's edges: above the bottom row, below the top row and the instructions.
inline constexpr float kTurnedTrayBottom = 190;
inline constexpr float kTurnedTrayTop = -260;
}  // namespace gameLayout

}  // namespace Quorvel_tangram::scenes
