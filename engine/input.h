// Input events queued by the backend or a script driver, pointer handlers, and per-frame input state.
#pragma once

#include <optional>

#include "engine/math.h"
#include "engine/signal.h"

namespace engine {

/// One pointer (mouse or touch) event in window pixels, y down.
struct PointerEvent {
  /// Press, drag move or release of the one pointer (mouse or touch).
  enum class Type { Press, Move, Release };
  /// What happened.
  Type type = Type::Press;
  /// Window pixels, x right, y down.
  float x = 0, y = 0;
};

/// Keys the game reacts to.
enum class Key { Back };

/// What a pointer handler receives.
struct PointerEventData {
  Vec2 screenPosition;  ///< window pixels, y down
  Vec3 worldPoint;      ///< the hit point (for widgets: the press point on the canvas plane)
};

/// Implemented by components that react to presses on their object (or on a descendant's collider
/// when no nearer ancestor handles them). Drag is called every frame while the press lasts.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerEventData&) {}
  virtual void onPointerDrag(const PointerEventData&) {}
  virtual void onPointerUp(const PointerEventData&) {}
};

class Component;
struct CameraMapping;

/// Implemented by components that take a press which reached no widget and no handler in the world, such as
/// a tray that hands a press beside a small piece to that piece. The active ones are asked in tree order;
/// the first handler named gets the press, its drags and its release, as if its own collider had been hit.
/// A press stopped by an overlay, or taken by a widget or a hit handler, is never offered.
class NearPressPicker {
 public:
  virtual ~NearPressPicker() = default;
  /// The component (a PointerHandler) meant by a press at p (window pixels, y down), or null.
  virtual Component* pickNear(Vec2 p) = 0;
};

/// The rectangle (window pixels, y down) through which a press reaches the button or toggle: its drawn
/// rectangle grown to the widget's smallest touch size (see localTouchRect). Nothing without a rectangle.
std::optional<Rect> touchRectOnScreen(const Component& widget);
/// The same through a given camera mapping.
std::optional<Rect> touchRectOnScreen(const Component& widget, const CameraMapping& mapping);

/// The button or toggle a press at p (window pixels, y down) would go to now, or null: the control
/// drawn topmost under p; else, of the widgets whose touch areas hold p above the first surface drawn
/// under p, the one whose drawn rectangle is nearest; else that surface's press blocker (a button that
/// does not show presses), if any.
Component* widgetAt(Vec2 p);

/// Per-frame input state of the current Engine (events of this frame were delivered at its start).
struct Input {
  /// True during the frame in which the key went down.
  static bool getKeyDown(Key key);
  /// True while a pointer is pressed.
  static bool pointerHeld();
  /// Last known pointer position (window pixels, y down).
  static Vec2 pointerPosition();
  /// True during the frame of a press / release.
  static bool pointerDown();
  /// True in the frame the pointer was released.
  static bool pointerUp();
  /// Window pixels per millimetre of the player's screen: the host's figure when it knows one
  /// (EngineOptions::pixelsPerMillimetre), else the window counts as a 6-inch phone of its own shape.
  static float pixelsPerMillimetre();
};

}  // namespace engine
