// SDL events to engine input: mouse and touch as one pointer, Escape and AC Back as the back key.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/input.h"
#include "engine/math.h"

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

/// Turns mouse and touch events into one pointer: a gesture belongs to the mouse's left button or to
/// one finger. The first finger down owns the gesture; other fingers are ignored until it lifts.
/// Mouse events that SDL synthesizes from touch (which == SDL_TOUCH_MOUSEID) are dropped, since the
/// finger events already stand for them, and so are mouse presses during a finger gesture or within
/// kTouchMouseGuardMs after it (browsers send such compatibility presses after a touch ends).
class PointerTracker {
 public:
  /// Milliseconds after a finger lifts during which a mouse press counts as the touch's echo.
  static constexpr std::uint32_t kTouchMouseGuardMs = 800;

  /// The pointer event an SDL event stands for, in drawable pixels: left button press or release,
  /// motion with the left button held, finger down, motion or up of the gesture's finger. Nothing for
  /// any other event. Finger positions are fractions of the window; without a window they are scaled
  /// by sizeWithoutWindow.
  std::optional<engine::PointerEvent> translate(const SDL_Event& event, SDL_Window* window,
                                                engine::Vec2 sizeWithoutWindow = {});
  /// Forgets the gesture under way (tests start from a clean state).
  void reset() { *this = PointerTracker(); }

 private:
  std::optional<std::int64_t> finger_;  ///< the finger that owns the gesture
  bool mouseHeld_ = false;
  bool fingerSeen_ = false;
  std::uint32_t fingerUpAt_ = 0;  ///< SDL timestamp of the last lift of the gesture's finger
};

/// The tracker of the process's one window, used by pointerEventOf and feedEvent.
PointerTracker& pointerTracker();

/// pointerTracker().translate(event, window): the pointer event an SDL event stands for.
std::optional<engine::PointerEvent> pointerEventOf(const SDL_Event& event, SDL_Window* window);

/// Whether the event is a press of the back key (Escape, or a phone's AC Back), not a key repeat.
bool isBackKeyDown(const SDL_Event& event);

/// Feeds one event into the engine's input queue. Mouse and touch take the one pointer path of
/// PointerTracker; mouse coordinates are window points and are scaled to drawable pixels (they differ
/// on high-density screens). Only the left button and motion while it is held count; key repeats are
/// ignored. Without a window, finger positions are scaled by the engine's window size.
EventEffect feedEvent(const SDL_Event& event, engine::Engine& engine, SDL_Window* window);

}  // namespace engine::sdl
