// The game screen's set-up and drag costs on the real "Game" scene: initGame of the largest shipped
// level with its picture decoded ahead, and one drag frame (a held piece moved by one pixel, the
// engine stepped and the frame drawn by the software renderer) at two window sizes; and the same frame
// in a window (needs DISPLAY), drawn and presented by either renderer, with the slowest frame beside the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/driver/game_pieces.h"
#include "core/components/tangram.h"
#include "core/game_data.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "scenes/game_scene.h"
#include "services/game_manager.h"

namespace {

using Quorvel_tangram::GameData;
using Quorvel_tangram::Tangram;

constexpr float kDt = 1.0f / 60.0f;

struct LevelRef {
  int difficulty = 0, level = 0;
  std::size_t pieces = 0;
};

// The shipped level with the most pieces (ties: the later one, which has the larger grid).
LevelRef largestLevel() {
  LevelRef best;
  GameData* data = GameData::getInstance();
  for (int d = 0; d < GameData::kDifficulties; ++d) {
    GameData::difficulty = d;
    for (int l = 0; l < GameData::totalLevel[d]; ++l) {
      data->cLevel = l;
      if (data->init() && data->tangramPoints.size() >= best.pieces) best = {d, l, data->tangramPoints.size()};
    }
  }
  return best;
}

// A fresh engine and game state with the "Game" scene open on one level.
struct GameFixture {
  std::unique_ptr<engine::Engine> eng;
  LevelRef level;

  GameFixture(int w, int h) {
    engine::setLogToStderr(false);
    const auto dir = std::filesystem::temp_directory_path() / "tangram-bench-game";
    std::filesystem::remove_all(dir);
    engine::Prefs::useDirectory(dir);
    engine::EngineOptions o;
    o.windowWidth = w;
    o.windowHeight = h;
    eng = std::make_unique<engine::Engine>(o);
    GameData::resetForTests();
    Quorvel_tangram::GameManager::resetForTests();
    level = largestLevel();
    GameData::difficulty = level.difficulty;
    GameData::getInstance()->cLevel = level.level;
    engine::Resources::instance().preload(Tangram::materialPath(level.difficulty, level.level));
    engine::Resources::instance().waitForPreloads();
    Quorvel_tangram::scenes::registerGameScenes();
    engine::Scenes::loadScene("Game");
    for (int i = 0; i < 4; ++i) eng->step(kDt);
  }
  Tangram& board() { return *engine::find("Tangram")->getComponent<Tangram>(); }
};

void BM_InitGameLargestLevel(benchmark::State& state) {
  GameFixture f(540, 960);
  for (auto _ : state) {
    state.PauseTiming();
    f.board().onlyClear();
    GameData::getInstance()->resetData();
    f.eng->step(kDt);  // the old pieces are destroyed at the end of the frame
    state.ResumeTiming();
    f.board().initGame();
  }
  state.SetLabel("level " + std::to_string(f.level.difficulty) + "/" + std::to_string(f.level.level) + ", " +
                 std::to_string(f.level.pieces) + " pieces");
}
BENCHMARK(BM_InitGameLargestLevel)->Unit(benchmark::kMillisecond);

void BM_DragFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  GameFixture f(w, h);
  auto display = engine::sdl::Display::createHeadless(w, h);
  engine::sdl::Drawer drawer(*display, TANGRAM_FONT);
  auto pieces = Quorvel_tangram::app::currentPieces();
  if (pieces.empty() || !pieces[0].grab) {
    state.SkipWithError("no piece to hold");
    return;
  }
  // Hold piece 0 over the board, where the highlight follows it, as in the middle of a drag.
  engine::Vec2 p = *pieces[0].grab;
  f.eng->queuePointer({engine::PointerEvent::Type::Press, p.x, p.y});
  f.eng->step(kDt);
  p = {w * 0.5f, h * 0.35f};
  f.eng->queuePointer({engine::PointerEvent::Type::Move, p.x, p.y});
  f.eng->step(kDt);
  drawer.draw();
  float dx = 1;
  for (auto _ : state) {
    p.x += dx;
    dx = -dx;
    f.eng->queuePointer({engine::PointerEvent::Type::Move, p.x, p.y});
    f.eng->step(kDt);
    benchmark::DoNotOptimize(drawer.drawIfNeeded());
  }
  state.SetLabel(std::to_string(f.level.pieces) + " pieces");
}
BENCHMARK(BM_DragFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// The drag frame as the player's window has it: input, engine step, draw and present, by SDL's software
// renderer (range 2 = 0) or OpenGL (1, multisampled where the display allows). "max_ms" is the slowest frame,
// "over_8.3ms" the number of frames slower than a 120 Hz display's refresh.
void BM_DragFrameWindow(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const bool software = state.range(2) == 0;
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY (start Xvfb with a screen of at least 1080x1920)");
    return;
  }
  GameFixture f(w, h);
  auto display = engine::sdl::Display::createWindow("bench", w, h, software);
  if (!display || display->width() != w || display->height() != h) {
    state.SkipWithError("no window of that size");
    return;
  }
  engine::sdl::Drawer drawer(*display, TANGRAM_FONT);
  auto pieces = Quorvel_tangram::app::currentPieces();
  if (pieces.empty() || !pieces[0].grab) {
    state.SkipWithError("no piece to hold");
    return;
  }
  engine::Vec2 p = *pieces[0].grab;
  f.eng->queuePointer({engine::PointerEvent::Type::Press, p.x, p.y});
  f.eng->step(kDt);
  p = {w * 0.5f, h * 0.35f};
  f.eng->queuePointer({engine::PointerEvent::Type::Move, p.x, p.y});
  f.eng->step(kDt);
  drawer.draw();
  display->present();
  float dx = 1;
  double slowest = 0;
  int over = 0, frames = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    p.x += dx;
    dx = -dx;
    f.eng->queuePointer({engine::PointerEvent::Type::Move, p.x, p.y});
    f.eng->step(kDt);
    if (drawer.drawIfNeeded()) display->present(drawer.changedArea());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    slowest = std::max(slowest, ms);
    over += ms > 8.3 ? 1 : 0;
    ++frames;
  }
  state.counters["max_ms"] = slowest;
  state.counters["over_8.3ms"] = over;  // frames slower than a 120 Hz display's refresh
  state.counters["frames"] = frames;
  state.SetLabel(std::string(software ? "software" : "opengl") +
                 (display->glRenderer().empty() ? "" : " (" + display->glRenderer() + ")") + ", " +
                 std::to_string(display->samples()) + " samples, " + std::to_string(f.level.pieces) + " pieces");
}
BENCHMARK(BM_DragFrameWindow)
    ->ArgNames({"w", "h", "opengl"})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
