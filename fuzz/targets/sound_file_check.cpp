// Fuzz check of a sound file: the WAV and Ogg length readers end, give a finite length that the file's
// size allows or a refusal with a reason, and the game's clip loader agrees with them.
#include <algorithm>
#include <cmath>

#include "engine/resources.h"
#include "fuzz/targets/fuzz_checks.h"
#include "services/sound_clips.h"

namespace tangram_fuzz {

namespace {

// The most seconds a file of size bytes may last: a Vorbis stream at 4096 samples a byte and 1 Hz.
double longest(std::uint64_t size) { return double(size) * 4096.0; }

}  // namespace

std::string checkSoundFile(std::string_view input) {
  using Quorvel_tangram::kUnknownFileSize;
  // The loader reads at most the first and the last 64 KiB.
  const std::size_t part = 65536;
  const std::string_view head = input.substr(0, std::min(input.size(), part));
  const std::string_view tail = input.substr(input.size() - std::min(input.size(), part));
  const bool ogg = head.substr(0, 4) == "OggS";
  float whole = -1.0f;
  // The bytes as the whole file, as the header of a far larger one, and with no size told.
  for (const std::uint64_t size :
       {std::uint64_t(input.size()), std::uint64_t(input.size()) * 100000, kUnknownFileSize}) {
    std::string problem;
    const float seconds = ogg ? Quorvel_tangram::oggVorbisLength(head, tail, size, &problem)
                              : Quorvel_tangram::wavLength(head, size, &problem);
    if (seconds < 0.0f) {
      if (seconds != -1.0f) return "a refusal of " + std::to_string(seconds);
      if (problem.empty()) return "a refusal without a reason";
    } else if (!std::isfinite(seconds)) {
      return "a length that is not finite";
    } else if (size != kUnknownFileSize && seconds > longest(size)) {
      return "a length of " + std::to_string(seconds) + " s from " + std::to_string(size) + " bytes";
    }
    if (size == input.size()) whole = seconds;
  }
  // Through the game's loader, from a file.
  static const std::filesystem::path root = scratchDir() / "sounds";
  if (!writeFile(root / "sound" / "fuzz.wav", input)) return "";
  if (engine::Resources::instance().roots() != std::vector<std::filesystem::path>{root})
    engine::Resources::instance().setRoots({root});
  Quorvel_tangram::forgetSoundClip("sound/fuzz");
  const engine::AudioClipPtr clip = Quorvel_tangram::loadSoundClip("sound/fuzz");
  if ((clip != nullptr) != (whole >= 0.0f)) return "the clip loader and the length reader disagree";
  if (clip && clip->length != whole) return "the clip's length is not the file's";
  return "";
}

}  // namespace tangram_fuzz
