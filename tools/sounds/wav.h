// 16-bit PCM sound buffers and their WAV (RIFF) encoding and decoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tangram_sounds {

/// Interleaved 16-bit PCM samples.
struct Pcm {
  int sampleRate = 44100;
  int channels = 2;
  std::vector<int16_t> samples;  ///< frames × channels, interleaved

  /// Number of frames (samples per channel).
  size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
  /// Length in seconds.
  double seconds() const { return double(frames()) / double(sampleRate); }
};

/// The bytes of a canonical 44-byte-header PCM WAV file holding `pcm`.
std::vector<uint8_t> encodeWav(const Pcm& pcm);

/// Reads a PCM WAV file's bytes back (16-bit only). False, with `error` set, on anything else.
bool decodeWav(const std::vector<uint8_t>& bytes, Pcm& pcm, std::string& error);

}  // namespace tangram_sounds
