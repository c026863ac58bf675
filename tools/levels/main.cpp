// Command line of the level tool: generate the level files, or check a directory of them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tools/levels/contact_sheet.h"
#include "tools/levels/generator.h"
#include "tools/levels/level_files.h"
#include "engine/log.h"
#include <iostream>

using namespace Quorvel_tangram::levels;

namespace {

int generate(const std::string& dir, std::uint64_t seed, int only, int limit) {
  int failures = 0;
  for (int d = 0; d < 5; ++d) {
    if (only >= 0 && d != only) continue;
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    std::set<LevelLook> seen;
    for (int i = 0; i < kLevelCounts[d] && (limit < 0 || i < limit); ++i) {
      const LevelSpec spec = levelSpec(d, i);
      const auto level = generateLevel(spec, seed, &seen);
      if (!level) {
        std::fprintf(stderr, "difficulty %d level %d (%dx%d, %d pieces): no unique level found\n", d, i, spec.n,
                     spec.n, spec.k);
        ++failures;
        continue;
      }
      text += levelLine(*level, seed) + "\n";
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string path = dir + "/" + std::to_string(d);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %d levels in %.1f s\n", path.c_str(), kLevelCounts[d], secs);
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "generate") {
    std::string dir = "content/Tangram";
    std::uint64_t seed = kShippedSeed;
    int only = -1, limit = -1;
    for (int i = 2; i < argc; ++i) {
      const std::string a = argv[i];
      if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
      else if (a == "--only" && i + 1 < argc) only = std::atoi(argv[++i]);
      else if (a == "--count" && i + 1 < argc) limit = std::atoi(argv[++i]);
      else dir = a;
    }
    return generate(dir, seed, only, limit);
  }
  if (cmd == "check") {
    // The overlap test logs every refusal; the checker reports those itself, with file, line and piece.
    engine::setLogToStderr(false);
    return checkLevelDirectory(argc > 2 ? argv[2] : "content/Tangram", std::cout) == 0 ? 0 : 1;
  }
  if (cmd == "sheet" && argc >= 4) {
    std::string error;
    if (!writeContactSheet(argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 10, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: tangram-levels generate [DIR] [--seed N] [--only D] [--count N] | check [DIR] | sheet FILE OUT.png [COLS]\n");
  return 2;
}
