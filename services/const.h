// Game-wide settings used by the application manager and the main menu.
#pragma once

#include <cstdint>
#include <string>

#include "engine/component.h"

namespace Quorvel_tangram {

/// A scene component without behaviour; its class-wide settings are what the game reads.
class Const : public engine::Cloneable<Const> {
 public:
  /// The game's leaderboard on the platform's leaderboard service: the target of every score report.
  static inline std::string LEADER_BOARD_ID = "tangram.levels_solved";
  /// The game's identifier in the app store; the review link ends with it in decimal.
  static inline std::int32_t appid = 1000001;
};

}  // namespace Quorvel_tangram
