// Sound clips by resource path ("sound/click"), loaded once and shared.
#pragma once

#include <string_view>

#include "engine/audio.h"

namespace Quorvel_tangram {

/// The clip of a WAV resource, named by the last part of its path ("sound/click" → "click") and
/// with its length read from the file's header. Loaded once per path and kept; a missing or
/// unreadable resource gives nullptr and one log line, also only once.
engine::AudioClipPtr loadSoundClip(std::string_view path);

/// The length in seconds of a RIFF/WAVE file given its first bytes (the header), or a negative
/// value when the bytes are not a PCM WAV header.
float wavLength(std::string_view header);

/// Forgets every loaded clip (tests that change the resource roots).
void clearSoundClips();

}  // namespace Quorvel_tangram
