// tangram-sounds: synthesises the game's sounds into WAV files.
#include <chrono>
#include <cstdio>
#include <string>

#include "tools/sounds/generate.h"

// Parses the options, runs generateSounds() once, prints its counts with the time taken, and exits
// with 0 on success, 1 if a sound or the stamp could not be written and 2 on wrong usage.
int main(int argc, char** argv) {
  std::string out, override;
  bool force = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc)
      out = argv[++i];
    else if (a == "--override" && i + 1 < argc)
      override = argv[++i];
    else if (a == "--force")
      force = true;
    else {
      std::fprintf(stderr, "tangram-sounds: unknown or incomplete option \"%s\"\n", a.c_str());
      // An empty out is the sign of wrong usage, so clearing it discards a folder given earlier
      // and leads to the usage text below.
      out.clear();
      break;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: tangram-sounds --out DIR [--override DIR] [--force]\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  tangram_sounds::SoundsReport r = tangram_sounds::generateSounds(out, override, force);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("tangram-sounds: %d written, %d already current, %d from the artist's folder, %d failed; %.2f s\n",
              r.written, r.skipped, r.overridden, r.failed, s);
  return r.failed == 0 ? 0 : 1;
}
