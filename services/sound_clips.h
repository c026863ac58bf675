// Sound clips by resource path ("sound/click"), loaded once and shared.
#pragma once

#include <string_view>

#include "engine/audio.h"

namespace Quorvel_tangram {

/// The clip of a WAV or Ogg Vorbis resource, named by the last part of its path ("sound/click" →
/// "click") and with its length read from the file. Loaded once per path and kept; a missing or
/// unreadable resource gives nullptr and one log line, also only once.
engine::AudioClipPtr loadSoundClip(std::string_view path);

/// Forgets what loadSoundClip knows of path, so that a file that arrived since (the web page's
/// music, fetched after start-up) is looked up again.
void forgetSoundClip(std::string_view path);

/// The length in seconds of a RIFF/WAVE file given its first bytes (the header), or a negative
/// value when the bytes are not a PCM WAV header.
float wavLength(std::string_view header);

/// The length in seconds of an Ogg Vorbis file given its first bytes (head, with the identification
/// header) and its last bytes (tail, with the last page), or a negative value when they are not.
float oggVorbisLength(std::string_view head, std::string_view tail);

/// Forgets every loaded clip (tests that change the resource roots).
void clearSoundClips();

}  // namespace Quorvel_tangram
