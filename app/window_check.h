// Refuses a window run on a video driver that shows nothing, unless that driver was asked for.
#pragma once

#include <string>

namespace engine::sdl {
class Display;
}

namespace Quorvel_tangram::app {

/// With no display to use (over SSH, in a service) SDL falls back silently to its "offscreen" video
/// driver, and a window run would go on with nobody able to see it. Returns why the window shows
/// nothing, or "" when it shows, when the display is headless, or when SDL_VIDEODRIVER asked for
/// such a driver on purpose (tests run the window on "dummy").
std::string windowShowsNothing(const engine::sdl::Display& display);

}  // namespace Quorvel_tangram::app
