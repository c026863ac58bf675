// The game started inside a test the way the executable starts it: an engine, the wiring, the first scene.
#pragma once

#include <memory>

#include "app/wiring/game_hooks.h"
#include "engine/engine.h"
#include "engine/scene.h"

namespace test_support {

/// An engine with a window of this size, every scene and hook of the game wired in, and the first scene
/// asked for (it loads in the next frame).
inline std::unique_ptr<engine::Engine> startGame(int width, int height) {
  engine::EngineOptions options;
  options.windowWidth = width;
  options.windowHeight = height;
  auto eng = std::make_unique<engine::Engine>(options);
  Quorvel_tangram::app::wireGame();
  engine::Scenes::loadScene(Quorvel_tangram::app::gameHooks().firstScene);
  return eng;
}

}  // namespace test_support
