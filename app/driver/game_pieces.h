// Where the pieces of the current level are on screen and where a finger can take them: for dumps and autoplay.
#pragma once

#include <optional>
#include <vector>

#include "engine/math.h"

namespace engine {
class Object;
}

namespace Quorvel_tangram::app {

/// One piece as a player sees it (screen values are window pixels, y down).
struct PieceView {
  engine::Object* object = nullptr;
  int id = 0;
  engine::Vec2 cell;                 ///< its entry of currentStartPoses
  engine::Vec2 target;               ///< its target cell
  engine::Vec2 originScreen;         ///< the piece's origin on screen
  engine::Vec3 originWorld;          ///< the piece's origin in the world
  engine::Rect screenBounds;         ///< its drawn bounds on screen (x, y top-left)
  std::optional<engine::Vec2> grab;  ///< a point inside the piece where a press picks this piece
};

/// The live pieces under "crispContainer", in piece order (none without a board).
std::vector<PieceView> currentPieces();

/// World position of grid point cell of the current board (the board's lower-left corner plus cells).
engine::Vec2 gridPointWorld(engine::Vec2 cell);

}  // namespace Quorvel_tangram::app

namespace Quorvel_tangram::app {

/// Screen rectangle (window pixels, x, y top-left) of an object's rectangle transform, if it has one.
std::optional<engine::Rect> rectOnScreen(const engine::Object& object);

}  // namespace Quorvel_tangram::app
