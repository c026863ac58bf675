// The release overlap test as the game runs it: on the current level, its diagnostic lines in the game's log.
#pragma once

#include <vector>

#include "core/rules/overlap_test.h"

namespace Quorvel_tangram {

class GameData;

/// The rules' checkIntersection (core/rules/overlap_test.h) writing its lines to the engine log, the refused
/// call's line as an error.
bool checkIntersection(const std::vector<std::vector<Vec2>>& tangramPoints, const std::vector<Vec2>& currentStartPoses,
                       int myId, Vec2 cGridPos);

/// The same test on the current level of data (its tangramPoints and currentStartPoses).
bool checkIntersection(const GameData& data, int myId, Vec2 cGridPos);

}  // namespace Quorvel_tangram
