// Command line of the level tool: generate, check, count piece kinds, or draw a contact sheet.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>

#include "engine/log.h"
#include "tools/levels/contact_sheet.h"
#include "tools/levels/generator.h"
#include "tools/levels/level_files.h"
#include "tools/levels/shape_stats.h"

using namespace Quorvel_tangram::levels;

namespace {

// Runs the subcommand named by the first argument and ends with 0 on success, 1 on a reported
// failure, or 2 with the usage text when no command matches. For generate, each difficulty's text
// is built completely in memory, then compared with the file already on disk, and only then
// written, so a failed generation leaves the old file untouched. A failed or refused difficulty is
// counted and the loop goes on to the next.
int generate(const std::string& dir, std::uint64_t seed, int only, int limit, bool force) {
  int failures = 0;
  for (int d = 0; d < 5; ++d) {
    if (only >= 0 && d != only) continue;
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const auto text = generateFile(d, seed, limit, &error);
    if (!text) {
      std::fprintf(stderr, "difficulty %d: %s; file not written\n", d, error.c_str());
      ++failures;
      continue;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string path = dir + "/" + std::to_string(d);
    // Players' progress is stored by level index, so a shipped file is never silently replaced.
    std::ifstream old(path, std::ios::binary);
    // Both sides are compared as raw bytes, hence the binary mode. A shortened run, say --count 3
    // over a full file, differs and is refused without --force.
    if (old && !force) {
      const std::string previous((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
      if (previous != *text) {
        std::fprintf(stderr, "%s exists and differs from the generated levels; not overwritten (use --force)\n",
                     path.c_str());
        ++failures;
        continue;
      }
    }
    // The error_code overload does not throw; if the directory could not be made, opening the file
    // fails and the check after close reports it.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::ofstream out(path, std::ios::binary);
    out << *text;
    // Closing flushes the buffered text, so testing the stream afterwards also catches a write
    // that fails only at that point, such as on a full disk.
    out.close();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      // Unlike the failures above, a write error ends the run at once, and later difficulties are
      // not attempted.
      return 1;
    }
    std::printf("%s: %d levels in %.1f s\n", path.c_str(), limit < 0 ? kLevelCounts[d] : limit, secs);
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
    bool force = false;
    // Options and the directory may come in any order; ++i consumes an option's value so that it
    // is not read as the directory. "generate out --only 2" gives dir "out" and only 2.
    for (int i = 2; i < argc; ++i) {
      const std::string a = argv[i];
      if (a == "--seed" && i + 1 < argc)
        seed = std::strtoull(argv[++i], nullptr, 10);
      else if (a == "--only" && i + 1 < argc)
        only = std::atoi(argv[++i]);
      else if (a == "--count" && i + 1 < argc)
        limit = std::atoi(argv[++i]);
      else if (a == "--force")
        force = true;
      else
        dir = a;
    }
    return generate(dir, seed, only, limit, force);
  }
  if (cmd == "check") {
    // The overlap test logs every refusal; the checker reports those itself, with file, line and piece.
    engine::setLogToStderr(false);
    // The error count is reduced to 0 or 1 because many systems keep just the low eight bits of an
    // exit status, where 256 errors would read as success.
    return checkLevelDirectory(argc > 2 ? argv[2] : "content/Tangram", std::cout) == 0 ? 0 : 1;
  }
  if (cmd == "stats") {
    const std::string dir = argc > 2 ? argv[2] : "content/Tangram";
    for (int d = 0; d < 5; ++d)
      if (!printShapeStats(dir + "/" + std::to_string(d), std::cout))
        std::fprintf(stderr, "cannot read %s/%d\n", dir.c_str(), d);
    return 0;
  }
  // FILE and OUT.png make argc 4; with fewer arguments control falls through to the usage text.
  if (cmd == "sheet" && argc >= 4) {
    std::string error;
    if (!writeContactSheet(argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 10, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr,
               "usage: tangram-levels generate [DIR] [--seed N] [--only D] [--count N] [--force] | check [DIR] | stats "
               "[DIR] | sheet FILE OUT.png [COLS]\n");
  return 2;
}
