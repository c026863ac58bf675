// The release overlap test of a dropped piece against the pieces on the board, without a scene.
#pragma once

#include <vector>

#include "core/rules/vec.h"

namespace Quorvel_tangram {

/// True when piece myId, with its origin on grid point cGridPos, overlaps a piece on the board.
/// tangramPoints holds every piece's closed outline in grid units; currentStartPoses each piece's
/// grid point on the board, x = -1 for a piece in the tray. Pieces may share edges and vertices.
/// Writes its diagnostic lines to the engine log; changes no state.
bool checkIntersection(const std::vector<std::vector<Vec2>>& tangramPoints, const std::vector<Vec2>& currentStartPoses,
                       int myId, Vec2 cGridPos);

class GameData;

/// The same test on the current level of data (its tangramPoints and currentStartPoses): the form
/// that the piece component's own checkIntersection forwards to.
bool checkIntersection(const GameData& data, int myId, Vec2 cGridPos);

/// The outline moved by cell: every point plus cell.
std::vector<Vec2> placedOutline(const std::vector<Vec2>& outline, Vec2 cell);

}  // namespace Quorvel_tangram
