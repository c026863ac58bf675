// Shared set-up of the game-screen tests: a fresh engine, stored preferences, resources and singletons,
// the game's scenes, level files written by the test, and pointer input through the real picking path.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/components/tangram.h"
#include "core/components/touch_poly.h"
#include "core/game_data.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "platform/leaderboard.h"
#include "scenes/game_scene.h"
#include "services/game_manager.h"
#include "services/music_script.h"
#include "tests/support/process_state.h"

namespace game_test {

namespace fs = std::filesystem;
using Quorvel_tangram::GameData;
using Quorvel_tangram::Tangram;
using Quorvel_tangram::TouchPoly;

inline constexpr float kDt = 1.0f / 60.0f;

/// One piece of a hand-written level: closed outline in grid units and target cell.
struct PieceSpec {
  std::vector<engine::Vec2> outline;  ///< without the closing point (added when written)
  engine::Vec2 target;
};

/// An axis-aligned rectangle piece w x h cells with its origin at its lower-left corner.
inline PieceSpec box(float w, float h, engine::Vec2 target) { return {{{0, 0}, {w, 0}, {w, h}, {0, h}}, target}; }

/// One level line in the shipped format.
inline std::string levelLine(int gx, int gy, const std::vector<PieceSpec>& pieces) {
  auto num = [](float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  };
  std::string out =
      "{\"b\":[{\"format\":1},{},{\"x\":" + std::to_string(gx) + ",\"y\":" + std::to_string(gy) + "}],\"p\":[";
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const PieceSpec& p = pieces[i];
    out += (i ? "," : "") + std::string("{\"o\":{\"x\":") + num(p.target.x) + ",\"y\":" + num(p.target.y) + "},\"v\":[";
    std::vector<engine::Vec2> pts = p.outline;
    pts.push_back(pts.front());
    for (std::size_t k = 0; k < pts.size(); ++k)
      out += (k ? "," : "") + std::string("{\"x\":") + num(pts[k].x) + ",\"y\":" + num(pts[k].y) + "}";
    out += "]}";
  }
  return out + "]}";
}

/// A fresh process state per test. Levels written with writeLevels() replace the shipped ones of that
/// difficulty; strings and pictures come from the shipped content and the generated cache.
class GameTest : public ::testing::Test {
 protected:
  GameTest() {
    engine::setLogToStderr(false);
    dir_ = fs::temp_directory_path() / ("game-screen-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "res" / "Tangram");
    engine::Prefs::useDirectory(dir_ / "data");
    engine::Resources::instance().setRoots({dir_ / "res", TANGRAM_CONTENT_DIR, TANGRAM_GENERATED_DIR});
    test_support::resetProcessState();
    Quorvel_tangram::scenes::registerGameScenes();
  }
  ~GameTest() override {
    platform::LeaderboardService::resetInstance();
    Quorvel_tangram::GameManager::resetForTests();
    engine::Resources::instance().setRoots({TANGRAM_CONTENT_DIR, TANGRAM_GENERATED_DIR});
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  /// The persistent sound object "music", as the start-up scene makes it, so that sound effects play
  /// (and a silent audio device counts them).
  static void addSoundObject() {
    Quorvel_tangram::musicScript::resetForTests();
    engine::Object* music = engine::Object::create("music");
    music->addComponent<Quorvel_tangram::musicScript>();
    engine::dontDestroyOnLoad(music);
  }

  /// Replaces the level resource of difficulty d by these lines.
  void writeLevels(int d, const std::vector<std::string>& lines) {
    std::ofstream f(dir_ / "res" / "Tangram" / std::to_string(d));
    for (std::size_t i = 0; i < lines.size(); ++i) f << (i ? "\n" : "") << lines[i];
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) eng_.step(kDt);
  }
  void stepSeconds(double seconds) { step(static_cast<int>(std::ceil(seconds / kDt - 1e-6))); }

  /// Loads the "Game" scene alone on level l of difficulty d and lets it build the level.
  void openGame(int d, int l) {
    GameData::difficulty = d;
    GameData::getInstance()->cLevel = l;
    engine::Scenes::loadScene("Game");
    step(3);  // the load, the screen's start that builds the level, the pieces' start
  }

  static GameData& data() { return *GameData::getInstance(); }
  static Tangram& board() { return *engine::find("Tangram")->getComponent<Tangram>(); }
  static engine::Object* piece(int i) {
    engine::Object* c = engine::find("crispContainer");
    if (!c) return nullptr;
    for (engine::Object* p : c->children())
      if (!p->isDestroying() && p->name() == std::to_string(i)) return p;
    return nullptr;
  }
  static int livePieces() {
    engine::Object* c = engine::find("crispContainer");
    int n = 0;
    if (c)
      for (engine::Object* p : c->children()) n += p->isDestroying() ? 0 : 1;
    return n;
  }
  static TouchPoly& touch(int i) { return *piece(i)->getComponent<TouchPoly>(); }

  /// Screen point (window pixels, y down) of a world point.
  static engine::Vec2 toScreen(engine::Vec3 w) {
    engine::Vec3 s = engine::CameraMapping::current().worldToScreen(w);
    return {s.x, s.y};
  }
  /// World position of grid point cell of the board.
  static engine::Vec3 gridWorld(engine::Vec2 cell) {
    const engine::Vec3 b = engine::find("chessboard")->transform().position();
    const engine::Vec2 size = data().cheesBoardSize;
    return {b.x - size.x / 2 + cell.x * size.x / static_cast<float>(data().gridSizeX),
            b.y - size.y / 2 + cell.y * size.y / static_cast<float>(data().gridSizeY), 0};
  }
  /// A point inside piece i where a press picks it: a point a little inside its origin corner (the
  /// test levels' pieces cover the cell up and right of their origin).
  static engine::Vec2 grabPoint(int i) {
    engine::Object* p = piece(i);
    const engine::Vec3 o = p->transform().position();
    const float cellW = data().cheesBoardSize.x / static_cast<float>(data().gridSizeX);
    const float s = p->transform().localScale().x;
    return toScreen({o.x + 0.5f * cellW * s, o.y + 0.5f * cellW * s, o.z});
  }

  void press(engine::Vec2 p) {
    eng_.queuePointer({engine::PointerEvent::Type::Press, p.x, p.y});
    step();
  }
  void move(engine::Vec2 p) {
    eng_.queuePointer({engine::PointerEvent::Type::Move, p.x, p.y});
    step();
  }
  void release(engine::Vec2 p) {
    eng_.queuePointer({engine::PointerEvent::Type::Release, p.x, p.y});
    step();
  }
  /// Press on piece i, drag so that its origin moves to world point `to`, release.
  void dragPieceTo(int i, engine::Vec3 to, bool doRelease = true) {
    const engine::Vec2 from = grabPoint(i);
    const engine::Vec2 origin = toScreen(piece(i)->transform().position());
    const engine::Vec2 dest = toScreen(to);
    const engine::Vec2 end{from.x + dest.x - origin.x, from.y + dest.y - origin.y};
    press(from);
    move({(from.x + end.x) / 2, (from.y + end.y) / 2});
    move(end);
    if (doRelease) release(end);
  }
  /// Drags piece i so that its origin lands on grid point cell.
  void dragPieceToCell(int i, engine::Vec2 cell) { dragPieceTo(i, gridWorld(cell)); }
  /// Taps the centre of a widget's rectangle.
  void tapObject(const char* name);
  void tapObject(engine::Object* o);

  fs::path dir_;
  engine::Engine eng_;
};

}  // namespace game_test
