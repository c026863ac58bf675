// Draws the current level's grid of cells on the board as thin line images.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"

namespace Quorvel_tangram {

/// Sits on the board "chessboard" (a rectangle): keeps one line image per grid line as children, made
/// again whenever the level's grid size changes. Costs nothing while the grid stays the same.
class BoardGrid : public engine::Cloneable<BoardGrid> {
 public:
  engine::Color lineColor{0.55f, 0.50f, 0.42f, 1};  ///< opaque: blending costs the software renderer most
  float lineWidth = 3;                              ///< in the board's local units (reference pixels)

  void lateUpdate() override;
  /// Rebuilds the lines for a grid of columns x rows cells.
  void rebuild(std::int32_t columns, std::int32_t rows);

 private:
  std::int32_t columns_ = 0;
  std::int32_t rows_ = 0;
};

}  // namespace Quorvel_tangram
