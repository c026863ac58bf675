// Cost of the build-time content: painting a picture of each theme, encoding it, the whole batch of
// 320 pictures on every core, and synthesising the sounds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <thread>

#include "tools/pictures/batch.h"
#include "tools/pictures/picture.h"
#include "tools/pictures/png.h"
#include "tools/sounds/synth.h"

using namespace tangram_pictures;

namespace {

// The first level of each theme in difficulty 0.
std::pair<int, int> levelOfTheme(int theme) {
  for (int l = 0; l < kLevelsPerDifficulty[0]; ++l)
    if (int(themeFor(0, l)) == theme) return {0, l};
  return {0, 0};
}

void BM_PaintPicture(benchmark::State& state) {
  auto [d, l] = levelOfTheme(int(state.range(0)));
  state.SetLabel(themeName(themeFor(d, l)));
  for (auto _ : state) benchmark::DoNotOptimize(renderPicture(d, l, kPictureSize).rgb.data());
}
BENCHMARK(BM_PaintPicture)->DenseRange(0, kThemeCount - 1)->Unit(benchmark::kMillisecond);

void BM_EncodePng(benchmark::State& state) {
  Picture p = renderPicture(0, int(state.range(0)), kPictureSize);
  state.SetLabel(themeName(themeFor(0, int(state.range(0)))));
  for (auto _ : state) benchmark::DoNotOptimize(encodePng(p.rgb, p.size, p.size).data());
}
BENCHMARK(BM_EncodePng)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

// The build step itself: all 320 pictures painted, encoded and written on every core.
void BM_GenerateAll(benchmark::State& state) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tangram_bench_pictures";
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    GenerateReport r = generateAll({dir.string(), "", 0, 0, true});
    if (r.written != 320) state.SkipWithError("not every picture was written");
  }
  std::filesystem::remove_all(dir);
  state.SetLabel(std::to_string(std::thread::hardware_concurrency()) + " threads");
}
BENCHMARK(BM_GenerateAll)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_SynthMusic(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tangram_sounds::synthMusic().samples.data());
}
BENCHMARK(BM_SynthMusic)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
