// The release overlap test of a dropped piece against the pieces on the board, without a scene.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "core/rules/vec.h"

namespace Quorvel_tangram {

/// Where the overlap test writes its diagnostic lines. The rules keep no log of their own: the game's form
/// (core/overlap_check.h) hands the lines to the engine log, a test collects them, an empty member drops them.
struct OverlapLog {
  /// Receives each line that names the test that found an overlap.
  std::function<void(std::string_view)> line;
  /// Receives the line of a call whose piece index names no piece of the level (the drop is refused).
  std::function<void(std::string_view)> error;
};

/// True when piece myId, with its origin on grid point cGridPos, overlaps a piece on the board.
/// tangramPoints holds every piece's closed outline in grid units; currentStartPoses each piece's
/// grid point on the board, x = -1 for a piece in the tray. Pieces may share edges and vertices.
/// Writes its diagnostic lines to log; changes no state.
bool checkIntersection(const std::vector<std::vector<Vec2>>& tangramPoints, const std::vector<Vec2>& currentStartPoses,
                       int myId, Vec2 cGridPos, const OverlapLog& log);

/// The outline moved by cell: every point plus cell.
std::vector<Vec2> placedOutline(const std::vector<Vec2>& outline, Vec2 cell);

}  // namespace Quorvel_tangram
