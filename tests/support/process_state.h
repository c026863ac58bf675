// One call that gives a test a fresh process: every class-wide state of the game back to its first use.
#pragma once

#include "engine/process_reset.h"

namespace test_support {

/// Runs every reset that process-wide state registered next to itself (engine::ProcessReset): the
/// main-thread queue, GameData, GameManager, the sound object's class state, the leaderboard service,
/// the store-link opener and the screens' class-wide flags, as far as the test links them.
inline void resetProcessState() { engine::ProcessReset::runAll(); }

}  // namespace test_support
