// SDL events to engine input: mouse buttons and motion as pointer events, Escape and AC Back as the back key.
#pragma once

#include <optional>

#include "engine/input.h"

union SDL_Event;
struct SDL_Window;

namespace engine {
class Engine;
}

namespace engine::sdl {

/// What one SDL event meant for the frame loop.
enum class EventEffect {
  None,     ///< nothing the game cares about
  Input,    ///< a pointer or key event was queued into the engine
  Resized,  ///< the window's drawable size changed (the engine was told)
  Redraw,   ///< the window needs its last frame drawn again (exposed)
  Quit,     ///< the window was closed
};

/// The pointer event an SDL event stands for (left button press or release, motion with the left
/// button held), in drawable pixels; nothing for any other event.
std::optional<engine::PointerEvent> pointerEventOf(const SDL_Event& event, SDL_Window* window);

/// Whether the event is a press of the back key (Escape, or a phone's AC Back), not a key repeat.
bool isBackKeyDown(const SDL_Event& event);

/// Feeds one event into the engine's input queue. Touch reaches the game as SDL's touch-to-mouse
/// events, so only mouse events are read: one path for both. Mouse coordinates are window points and
/// are scaled to drawable pixels (they differ on high-density screens). Only the left button and
/// motion while it is held count; key repeats are ignored.
EventEffect feedEvent(const SDL_Event& event, engine::Engine& engine, SDL_Window* window);

}  // namespace engine::sdl
