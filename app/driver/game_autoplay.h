// Autoplay: solves levels through the real input path, as a player's finger would.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Quorvel_tangram::app {

/// Called before every frame that autoplay and openGameLevel step, with its dt (see GameHooks::stepTime).
void setAutoplayBeforeStep(std::function<void(float dt)> hook);

/// Opens level `level` of `difficulty` in the "Game" scene (loaded alone), its picture decoding ahead.
void openGameLevel(int difficulty, int level);

/// Result of solving one level.
struct AutoplayResult {
  bool solved = false;
  int frames = 0;
  std::string reason;  ///< why it failed
};

/// Solves the level on the board now: for every piece, press on its grab point, drag so that its
/// origin lands on its target grid point, release; then waits for the win. Steps the current Engine.
AutoplayResult solveCurrentLevel();

/// --autoplay D [L]: solves level L, or every level of D in order (Continue on the level-complete
/// panel leads to the next), one line per level on stdout and a last line "N solved, F failed".
/// Returns 0 when every level was solved, 1 otherwise, 2 for a difficulty or level out of range.
int autoplay(int difficulty, std::optional<int> level);

}  // namespace Quorvel_tangram::app
