// Cost of proving the shipped levels (what the test suite runs) and of generating the largest file.
#include <benchmark/benchmark.h>

#include <sstream>

#include "engine/log.h"
#include "tools/levels/generator.h"
#include "tools/levels/level_files.h"

namespace {

using namespace Quorvel_tangram::levels;

// All 320 shipped levels through the game's loader and every check, as `tangram-levels check` runs them.
void BM_CheckShippedLevels(benchmark::State& state) {
  engine::setLogToStderr(false);
  int errors = 0;
  for (auto _ : state) {
    std::ostringstream out;
    errors = checkLevelDirectory(std::string(TANGRAM_CONTENT_DIR) + "/Tangram", out);
    benchmark::DoNotOptimize(errors);
  }
  state.counters["errors"] = errors;
  state.counters["levels"] = 320;
}
BENCHMARK(BM_CheckShippedLevels)->Unit(benchmark::kMillisecond);

// The 48 levels of file 4 (9 x 9 and 10 x 10 boards, 11 to 14 pieces) from the shipped seed.
void BM_GenerateLargestFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(generateFile(4, kShippedSeed));
}
BENCHMARK(BM_GenerateLargestFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
