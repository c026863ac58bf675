// Starts the advertising code when a run opens the game screen directly, skipping the main menu.
#pragma once

#include <string_view>

namespace Quorvel_tangram::app {

/// True for the scene name that opens the game screen directly ("Game", in any case).
bool opensGameScene(std::string_view sceneName);

/// The main menu makes the main-thread queue and the ad manager at its start; a run opened at a level
/// (--level) or on the game scene (--scene Game) does the same two calls here, so that a hint for a
/// video works there too. Writes one log line. Does nothing when the ad manager already has its
/// implementation (the main menu ran first) or the build has no advertising code; returns whether it
/// started them.
bool startAdsForDirectGame();

}  // namespace Quorvel_tangram::app
