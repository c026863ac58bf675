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

/// Runs WindowFrame::step until the window closes: busy frames follow the display rate; between idle
/// frames the loop blocks in SDL_WaitEventTimeout until an event or the frame's idle timeout. Presses
/// go through pressFilter and the back key through backKeyFilter first (see GameHooks); F12 saves
/// screenshot-N.png in screenshotDir. Returns the exit code.
int runWindowLoop(engine::Engine& engine, engine::sdl::Display& display, engine::sdl::Drawer& drawer,
                  const std::filesystem::path& screenshotDir, const PointerGate::Filter& pressFilter = {},
                  const BackKeyFilter& backKeyFilter = {});

}  // namespace Quorvel_tangram::app
