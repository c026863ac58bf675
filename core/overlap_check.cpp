// The overlap rules bound to the game: the engine log as their sink, the game data as their input.
#include "core/overlap_check.h"

#include "core/game_data.h"
#include "engine/log.h"

namespace Quorvel_tangram {

namespace {

const OverlapLog& engineLog() {
  static const OverlapLog log{[](std::string_view line) { engine::log(line); },
                              [](std::string_view line) { engine::logError(line); }};
  return log;
}

}  // namespace

bool checkIntersection(const std::vector<std::vector<Vec2>>& tangramPoints, const std::vector<Vec2>& currentStartPoses,
                       int myId, Vec2 cGridPos) {
  return checkIntersection(tangramPoints, currentStartPoses, myId, cGridPos, engineLog());
}

bool checkIntersection(const GameData& data, int myId, Vec2 cGridPos) {
  return checkIntersection(data.tangramPoints, data.currentStartPoses, myId, cGridPos);
}

}  // namespace Quorvel_tangram
