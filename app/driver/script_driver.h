// Plays a parsed script: input through the engine's real queue, fixed 1/60 s frames, shots and dumps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/driver/script.h"
#include "app/pointer_gate.h"

namespace engine {
class Engine;
}
namespace engine::sdl {
class Display;
class Drawer;
}  // namespace engine::sdl

namespace Quorvel_tangram::app {

/// Drives an Engine the way a player would. Every frame is stepped with dt = 1/60 s and nothing
/// sleeps. Pointer commands are queued into the engine and take effect in the next frame, as the
/// window's events do. With a window, each frame is drawn and presented; headless, drawing happens
/// only for `shot`, since nobody sees the frames in between.
class ScriptDriver {
 public:
  static constexpr float kFrameTime = 1.0f / 60.0f;

  /// display and drawer may be null (then `shot` fails with a message).
  ScriptDriver(engine::Engine& engine, engine::sdl::Display* display, engine::sdl::Drawer* drawer);

  /// Runs the commands in order, up to the first `live`. Stops at the first one that cannot be done (a shot that cannot
  /// be written, `tap @NAME` of an object that does not exist or has no screen rectangle) with a message naming its
  /// line in error(). Returns whether every command ran.
  bool run(const std::vector<ScriptCommand>& commands);
  const std::string& error() const { return error_; }

  /// Steps one frame (and draws and presents it when there is a window).
  void frame();
  /// Frames stepped so far.
  long frameCount() const { return frames_; }

  /// Presses go through this filter first, as the window's do (see GameHooks::pressFilter).
  void setPressFilter(PointerGate::Filter filter) { filter_ = std::move(filter); }
  /// What `key back` calls (the session's back key, as the window's key); empty: the key goes straight
  /// to the engine.
  void setBackKey(std::function<void()> backKey) { backKey_ = std::move(backKey); }
  /// Called before every frame with its dt (see GameHooks::stepTime).
  void setBeforeStep(std::function<void(float dt)> beforeStep) { beforeStep_ = std::move(beforeStep); }
  /// What `solve` runs: solves the level on the board through the input path, or returns why not.
  void setSolver(std::function<std::string()> solver) { solver_ = std::move(solver); }

  /// The script ended at `live`: the caller hands the window to the player (real time, real input).
  bool wentLive() const { return live_; }
  /// The window was closed (or the process asked to end) during a frame: the caller ends the run. run()
  /// stops at the next command, and long waits stop at once.
  bool quitRequested() const { return quit_; }

 private:
  bool runOne(const ScriptCommand& c);
  void pointer(int type, float x, float y);
  int width() const;
  int height() const;

  engine::Engine& engine_;
  engine::sdl::Display* display_;
  engine::sdl::Drawer* drawer_;
  long frames_ = 0;
  std::string error_;
  PointerGate gate_;
  PointerGate::Filter filter_;
  std::function<void()> backKey_;
  std::function<void(float dt)> beforeStep_;
  std::function<std::string()> solver_;
  bool live_ = false;
  bool quit_ = false;
};

}  // namespace Quorvel_tangram::app
