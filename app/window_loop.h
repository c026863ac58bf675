// The windowed frame loop: real time, input from SDL, drawing only when something visible changed.
#pragma once

#include <filesystem>

#include "app/pointer_gate.h"

namespace engine {
class Engine;
}
namespace engine::sdl {
class Display;
class Drawer;
}  // namespace engine::sdl

namespace Quorvel_tangram::app {

/// Runs until the window closes. Frames follow the clock while something changes on screen, the
/// pointer is held or the engine has tweens or frame waits running (Engine::idleSeconds() == 0); once
/// frames have stayed unchanged for a while the loop blocks in SDL_WaitEventTimeout until an event or
/// the engine's next timed wake-up (at most 250 ms), so an idle screen costs no CPU. F12 saves the
/// window's frame, read back from its own renderer, as screenshot-N.png in screenshotDir. Returns the
/// exit code.
/// Presses go through pressFilter first (see GameHooks::pressFilter).
int runWindowLoop(engine::Engine& engine, engine::sdl::Display& display, engine::sdl::Drawer& drawer,
                  const std::filesystem::path& screenshotDir, const PointerGate::Filter& pressFilter = {});

}  // namespace Quorvel_tangram::app
