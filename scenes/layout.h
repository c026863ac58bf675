// Sizes of the game scene's board and tray in world units, shared by the scene and the level checker.
#pragma once

namespace Quorvel_tangram::layout {

/// World width of the board "chessboard"; the camera shows 10 world units of height.
inline constexpr float kBoardWidth = 5.0f;
/// World height of the board; boards are square.
inline constexpr float kBoardHeight = 5.0f;
/// World width of the tray "pContainer" below the board.
inline constexpr float kTrayWidth = 5.4f;
/// World height of the tray.
inline constexpr float kTrayHeight = 2.2f;

}  // namespace Quorvel_tangram::layout
