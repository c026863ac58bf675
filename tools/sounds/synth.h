// The game's three sounds, synthesised: a soft click, a bright win phrase and a calm music loop.
#pragma once

#include "tools/sounds/wav.h"

namespace tangram_sounds {

/// Bumped whenever a sound changes, so that builds regenerate the cached files.
constexpr int kSoundsVersion = 3;
/// Sample rate of every sound.
constexpr int kSampleRate = 44100;
/// Length of the music loop in seconds (12 bars at 72 beats a minute).
constexpr double kMusicSeconds = 40.0;

/// A short, soft button click (about 60 ms).
Pcm synthClick();
/// A bright rising phrase of two seconds, ending in silence.
Pcm synthWin();
/// A calm loop of kMusicSeconds whose last sample leads smoothly into its first; it starts at a
/// near-silent frame just before the first bar, so starting playback does not tick either.
Pcm synthMusic();

}  // namespace tangram_sounds
