// The check that a window run has a display to show its window on.
#include "app/window_check.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/sdl/sdl_display.h"

namespace Quorvel_tangram::app {

namespace {
// A variable that is set but empty counts as unset.
bool set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}
}  // namespace

std::string windowShowsNothing(const engine::sdl::Display& display) {
  if (display.headless()) return {};
  const char* driver = SDL_GetCurrentVideoDriver();
  // A null driver means that no video is up; that and drivers other than these two give the empty
  // answer.
  if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) return {};
  // SDL_GetHint reads the environment variable as well as hints set in code, so a non-empty choice
  // made either way is accepted.
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked && *asked) return {};
  std::string why = "no display to show the window on (";
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY"))
    why += "neither DISPLAY nor WAYLAND_DISPLAY is set";
  else
    why += "the display in DISPLAY or WAYLAND_DISPLAY could not be opened";
  return why + ", and SDL fell back to its \"" + driver + "\" video driver)";
}

}  // namespace Quorvel_tangram::app
