// One frame of the window: its input, the engine step, the draw, and when the next frame is due.
#pragma once

#include <filesystem>
#include <functional>

#include "app/pointer_gate.h"

namespace engine {
class Engine;
}
namespace engine::sdl {
class Display;
class Drawer;
}  // namespace engine::sdl

namespace Quorvel_tangram::app {

/// What a frame asks of whoever calls the next one.
struct FrameWake {
  /// The window was closed: call no further frame.
  bool quit = false;
  /// Something animates, the pointer is held, or this frame drew or had input: the next frame is due
  /// at the display rate.
  bool busy = true;
  /// When not busy: milliseconds until the engine's next timed wake-up or the overlay's next change,
  /// or -1 for none (sleep until an SDL event: input, or the main-thread queue's wake-up).
  int idleTimeoutMs = -1;
  /// This frame drew and presented (something visible had changed).
  bool drew = false;
};

/// The body of the window loop, one call a frame, so that a loop of our own (runWindowLoop) and a host
/// that calls back once a frame (a browser's animation frame) run the same frame. Time follows the real
/// clock: each frame steps the engine by the time since the previous one.
class WindowFrame {
 public:
  /// Presses go through pressFilter first (see GameHooks); a press of the back key calls backKey (the
  /// session's, which offers it to what lies over the game), or, when empty, goes straight to the
  /// engine. F12 saves the window's frame, read back from its own renderer, as screenshot-N.png in
  /// screenshotDir.
  WindowFrame(engine::Engine& engine, engine::sdl::Display& display, engine::sdl::Drawer& drawer,
              std::filesystem::path screenshotDir, PointerGate::Filter pressFilter = {},
              std::function<void()> backKey = {});

  /// Takes every queued SDL event, steps the engine, draws and presents when something visible
  /// changed, and says when the next frame is due. Never sleeps.
  FrameWake step();

 private:
  engine::Engine& engine_;
  engine::sdl::Display& display_;
  engine::sdl::Drawer& drawer_;
  std::filesystem::path screenshotDir_;
  PointerGate::Filter pressFilter_;
  std::function<void()> backKey_;
  PointerGate gate_;
  unsigned long long last_ = 0;  // SDL ticks of the previous frame
};

}  // namespace Quorvel_tangram::app
