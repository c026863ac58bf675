// One drag frame of the game screen: the held piece moves by one window pixel through the real input
// queue, the engine steps (picking, dragging, snapping, highlight) and the software renderer draws the
// whole frame. Level: the one with the most pieces of the hardest difficulty.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/game_autoplay.h"
#include "app/game_hooks.h"
#include "app/game_pieces.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"

namespace {

constexpr int kDifficulty = 4;

int largestLevel(int& pieces) {
  std::ifstream in(std::string(TANGRAM_CONTENT_DIR) + "/Tangram/" + std::to_string(kDifficulty));
  std::string line;
  int best = 0, index = 0;
  pieces = 0;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.contains("p") && int(j["p"].size()) > pieces) {
      pieces = int(j["p"].size());
      best = index;
    }
    ++index;
  }
  return best;
}

struct GameFrame {
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::sdl::Display> display;
  std::unique_ptr<engine::sdl::Drawer> drawer;
  engine::Vec2 finger;
  bool ready = false;

  GameFrame(int w, int h) {
    engine::setLogToStderr(false);
    engine::EngineOptions o;
    o.windowWidth = w;
    o.windowHeight = h;
    eng = std::make_unique<engine::Engine>(o);
    display = engine::sdl::Display::createHeadless(w, h);
    drawer = std::make_unique<engine::sdl::Drawer>(*display, TANGRAM_FONT);
    Quorvel_tangram::app::wireGame();
    int pieces = 0;
    Quorvel_tangram::app::openGameLevel(kDifficulty, largestLevel(pieces));
    for (int i = 0; i < 600 && int(Quorvel_tangram::app::currentPieces().size()) < pieces; ++i) step();
    for (int i = 0; i < 60; ++i) step();  // let the set-up settle
    auto views = Quorvel_tangram::app::currentPieces();
    if (views.empty() || !views[0].grab) return;
    // Take piece 0 out of the tray and hold it over the board.
    finger = *views[0].grab;
    eng->queuePointer({engine::PointerEvent::Type::Press, finger.x, finger.y});
    step();
    finger.y -= h * 0.35f;
    eng->queuePointer({engine::PointerEvent::Type::Move, finger.x, finger.y});
    step();
    // The piece must have followed the finger, or the frames below would measure nothing being dragged.
    auto held = Quorvel_tangram::app::currentPieces();
    if (held.empty() || !(held[0].originScreen.y < views[0].originScreen.y - h * 0.2f)) return;
    drawer->draw();
    ready = true;
  }
  void step() { eng->step(1.0f / 60); }
};

void gameDragFrame(benchmark::State& state) {
  GameFrame f(int(state.range(0)), int(state.range(1)));
  if (!f.ready) {
    state.SkipWithError("the level did not build or the piece was not picked");
    return;
  }
  float dx = 1;
  for (auto _ : state) {
    f.finger.x += dx;
    dx = -dx;
    f.eng->queuePointer({engine::PointerEvent::Type::Move, f.finger.x, f.finger.y});
    f.step();
    f.drawer->draw();
  }
  state.counters["triangles"] = double(f.drawer->lastStats().triangles);
  state.counters["items"] = double(f.drawer->lastStats().items);
}

}  // namespace

BENCHMARK(gameDragFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
