// The one notice that tells the player new progress cannot be saved, over whatever screen is in front.
#pragma once

#include "app/wiring/game_hooks.h"

namespace Quorvel_tangram::app {

/// The string key of the notice, in every string table.
inline constexpr const char* kStorageNoticeKey = "storageNotice";
/// How long the notice stays on screen, in seconds of unscaled game time.
inline constexpr double kStorageNoticeSeconds = 6.0;

/// Adds the notice to the overlay (a dark strip with one line of text near the top, for a few seconds, once a
/// run, as soon as the store reports trouble and a string table can say it) and to the dump ("storageNotice":
/// the text while it shows, else null).
void wireStorageNotice(GameHooks& hooks);

}  // namespace Quorvel_tangram::app
