// Writing the three sound files into a folder, once per sound generator version.
#pragma once

#include <string>

namespace tangram_sounds {

/// What `generateSounds` did.
struct SoundsReport {
  int written = 0, skipped = 0, overridden = 0, failed = 0;
};

/// Name of the stamp file that marks a folder as complete for this version.
std::string soundsStampName();

/// Synthesises "click", "win" and "bgmusic" into outDir/<name>.wav, in parallel. A sound present in
/// overrideDir is left to it; with a current stamp, files on disk are kept.
SoundsReport generateSounds(const std::string& outDir, const std::string& overrideDir, bool force);

}  // namespace tangram_sounds
