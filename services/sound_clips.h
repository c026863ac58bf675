// Sound clips by resource path ("sound/click"), loaded once and shared.
#pragma once

#include <cstdint>
#include <string>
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

/// A file size the length readers are not told: only the bytes given bound what they read.
inline constexpr std::uint64_t kUnknownFileSize = ~std::uint64_t(0);

/// The length in seconds of a RIFF/WAVE file given its first bytes (the header) and the size of the whole
/// file, or a negative value (with the reason in problem) when the bytes are not a PCM WAV header. A chunk
/// that runs past the end of the file makes it bad; sample data cut short counts only the bytes present.
float wavLength(std::string_view header, std::uint64_t fileSize = kUnknownFileSize, std::string* problem = nullptr);

/// The length in seconds of an Ogg Vorbis file given its first bytes (head, with the identification
/// header), its last bytes (tail, with the last page) and its size, or a negative value (with the reason
/// in problem) when they are not one, or count more samples than a file of that size can hold.
float oggVorbisLength(std::string_view head, std::string_view tail, std::uint64_t fileSize = kUnknownFileSize,
                      std::string* problem = nullptr);

/// Forgets every loaded clip (tests that change the resource roots).
void clearSoundClips();

}  // namespace Quorvel_tangram
