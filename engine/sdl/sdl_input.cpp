// Translation of SDL events into the engine's input queue.
#include "engine/sdl/sdl_input.h"

#include <SDL.h>

#include "engine/engine.h"

namespace engine::sdl {

namespace {

// Window points to drawable pixels (1:1 unless the screen has a high pixel density).
void toPixels(SDL_Window* window, int x, int y, float& px, float& py) {
  // The unscaled point is the result whenever there is no window, no renderer or no usable size.
  px = float(x);
  py = float(y);
  if (!window) return;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  if (!renderer || SDL_GetRendererOutputSize(renderer, &dw, &dh) != 0 || ww <= 0 || wh <= 0) return;
  // Scales each axis by output size over window size: in a window 400 points wide with an 800
  // pixel output, x = 100 becomes 200.
  px = x * float(dw) / ww;
  py = y * float(dh) / wh;
}

// A finger's window fractions to drawable pixels.
void fingerToPixels(SDL_Window* window, engine::Vec2 fallback, float fx, float fy, float& px, float& py) {
  int dw = int(fallback.x), dh = int(fallback.y);
  if (window) {
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    // The window's size in points stands in when the renderer cannot report its output size.
    if (!renderer || SDL_GetRendererOutputSize(renderer, &dw, &dh) != 0) SDL_GetWindowSize(window, &dw, &dh);
  }
  px = fx * float(dw);
  py = fy * float(dh);
}

}  // namespace

// Runs a small state machine over finger_ and mouseHeld_. Each is set only while the other is
// clear, so the two inputs never own a gesture together. Events that do not fit the current
// gesture give nullopt and leave the state alone.
std::optional<engine::PointerEvent> PointerTracker::translate(const SDL_Event& event, SDL_Window* window,
                                                              engine::Vec2 sizeWithoutWindow) {
  using Type = engine::PointerEvent::Type;
  engine::PointerEvent p;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      if (finger_) return std::nullopt;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // The unsigned difference stays right when the millisecond counter wraps. After a lift at
      // 5000, a press at 5600 is dropped (600 < 800) and one at 5800 passes. Without fingerSeen_,
      // the initial fingerUpAt_ of 0 would swallow presses in the first 800 ms.
      if (down && fingerSeen_ && event.button.timestamp - fingerUpAt_ < kTouchMouseGuardMs) return std::nullopt;
      if (!down && !mouseHeld_ && fingerSeen_) return std::nullopt;  // the release of an echo press
      mouseHeld_ = down;
      p.type = down ? Type::Press : Type::Release;
      toPixels(window, event.button.x, event.button.y, p.x, p.y);
      return p;
    }
    case SDL_MOUSEMOTION:
      if (!(event.motion.state & SDL_BUTTON_LMASK) || event.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      // Once a finger has been seen, motion needs an accepted press; otherwise a dropped echo
      // press could still produce moves with no Press before them.
      if (finger_ || (fingerSeen_ && !mouseHeld_)) return std::nullopt;
      p.type = Type::Move;
      toPixels(window, event.motion.x, event.motion.y, p.x, p.y);
      return p;
    case SDL_FINGERDOWN:
      if (finger_ || mouseHeld_) return std::nullopt;
      finger_ = event.tfinger.fingerId;
      fingerSeen_ = true;
      p.type = Type::Press;
      break;
    case SDL_FINGERMOTION:
      if (!finger_ || *finger_ != event.tfinger.fingerId) return std::nullopt;
      p.type = Type::Move;
      break;
    case SDL_FINGERUP:
      // Another finger's lift must not end the gesture.
      if (!finger_ || *finger_ != event.tfinger.fingerId) return std::nullopt;
      finger_.reset();
      fingerUpAt_ = event.tfinger.timestamp;
      p.type = Type::Release;
      break;
    default: return std::nullopt;
  }
  // Only the finger cases break out to here, so reading event.tfinger is valid.
  fingerToPixels(window, sizeWithoutWindow, event.tfinger.x, event.tfinger.y, p.x, p.y);
  return p;
}

PointerTracker& pointerTracker() {
  // One state serves both pointerEventOf and feedEvent, so pass an event through just one of them:
  // a second pass of a finger down finds finger_ set and returns nothing.
  static PointerTracker tracker;
  return tracker;
}

std::optional<engine::PointerEvent> pointerEventOf(const SDL_Event& event, SDL_Window* window) {
  return pointerTracker().translate(event, window);
}

bool isBackKeyDown(const SDL_Event& event) {
  return event.type == SDL_KEYDOWN && !event.key.repeat &&
         (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK);
}

EventEffect feedEvent(const SDL_Event& event, engine::Engine& engine, SDL_Window* window) {
  const engine::Vec2 size{float(engine.windowWidth()), float(engine.windowHeight())};
  if (auto p = pointerTracker().translate(event, window, size)) {
    engine.queuePointer(*p);
    return EventEffect::Input;
  }
  switch (event.type) {
    case SDL_QUIT: return EventEffect::Quit;
    // Pointer events get this far only if the tracker dropped them, so nothing was queued.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: return EventEffect::None;
    case SDL_KEYDOWN:
      if (!isBackKeyDown(event)) return EventEffect::None;
      engine.queueKey(engine::Key::Back);
      return EventEffect::Input;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED) {
        if (!window) return EventEffect::None;
        int w = 0, h = 0;
        SDL_Renderer* renderer = SDL_GetRenderer(window);
        // A zero or unknown size is not passed on, yet the redraw and the Resized result still
        // follow.
        if (renderer && SDL_GetRendererOutputSize(renderer, &w, &h) == 0 && w > 0 && h > 0) engine.setWindowSize(w, h);
        engine.markRedraw();
        return EventEffect::Resized;
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        engine.markRedraw();
        return EventEffect::Redraw;
      }
      return EventEffect::None;
    default: return EventEffect::None;
  }
}

}  // namespace engine::sdl
