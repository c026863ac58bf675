// The windowed frame loop: real time, input from SDL, drawing only when something visible changed.
#pragma once

namespace Quorvel_tangram::app {

class WindowFrame;

/// Runs frame.step() until the window closes: busy frames follow the display rate; between idle frames
/// the loop blocks in SDL_WaitEventTimeout until an event or the frame's idle timeout. Returns the exit
/// code.
int runWindowLoop(WindowFrame& frame);

}  // namespace Quorvel_tangram::app
