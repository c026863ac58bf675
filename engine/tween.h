// Tweens: value, move and scale animations stepped by the frame loop, with a fluent set-up API.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/ease.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace engine {

class Object;
class Tweens;

/// Fluent handle to a running tween: `Tweens::moveLocal(obj, to, 1).setDelay(0.5).setEase(Ease::OutExpo)
/// .setOnComplete(fn)`. A tween starts advancing in the frame after it was made (or in the next step when
/// made between frames). A tween whose target object is gone dies silently: no step, no completion.
/// onComplete runs exactly once, after the last step callback (which sees the end value).
class Tween {
 public:
  /// Identifies a live tween.
  using Id = std::uint64_t;
  Tween() = default;
  explicit Tween(Id id) : id_(id) {}

  /// Waits this long before starting.
  Tween& setDelay(float seconds);
  /// Sets the easing curve.
  Tween& setEase(Ease ease);
  /// Run on unscaled time (ignores the time scale and a paused game).
  Tween& setIgnoreTimeScale(bool ignore = true);
  /// Called once when the tween reaches its end (not when it is cancelled).
  Tween& setOnComplete(std::function<void()> fn);
  /// Per-step callback of value tweens (also allowed on move/scale tweens: receives progress 0..1).
  Tween& setOnUpdate(std::function<void(float)> fn);
  /// Called each step with the current vector (vector tweens).
  Tween& setOnUpdateVec(std::function<void(Vec3)> fn);
  /// Ties the tween to an object: it dies silently with it (move/scale tweens are tied to theirs).
  Tween& setTarget(Object* target);

  Id id() const { return id_; }
  /// True while the tween exists (not completed, cancelled or dead).
  bool alive() const;
  /// Stops the tween now; no completion callback.
  void cancel();

 private:
  Id id_ = 0;
};

/// Named arguments of a value tween (designated initializers):
/// `Tweens::valueTo(obj, {.from = 0, .to = 1, .time = 1, .onUpdate = fn, .onComplete = done})`.
struct ValueTweenArgs {
  /// Start value.
  float from = 0;
  /// End value.
  float to = 1;
  /// Seconds from start to end.
  float time = 1;
  /// Seconds before it starts.
  float delay = 0;
  /// Easing curve.
  Ease ease = Ease::Default;
  /// Runs on unscaled time (a paused game still fades).
  bool ignoreTimeScale = false;
  /// Called each step with the current value.
  std::function<void(float)> onUpdate;
  /// Called once at the end.
  std::function<void()> onComplete;
};

/// Factory of tweens in the current Engine.
class Tweens {
 public:
  /// Float value tween; the callback gets the eased value each step.
  static Tween value(float from, float to, float duration, std::function<void(float)> onUpdate = {});
  /// Vector value tween.
  static Tween value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> onUpdate = {});
  /// Value tween from named arguments, tied to target (may be null).
  static Tween valueTo(Object* target, ValueTweenArgs args);
  /// Moves the object's local position (or world position) to `to`; the start is taken when it starts.
  static Tween moveLocal(Object* target, Vec3 to, float duration);
  /// Moves the object's world position to `to`; the start is taken when it starts.
  static Tween move(Object* target, Vec3 to, float duration);
  /// Only x (or y) of the local position.
  static Tween moveLocalX(Object* target, float to, float duration);
  /// Only y of the local position.
  static Tween moveLocalY(Object* target, float to, float duration);
  /// Local scale to `to`.
  static Tween scale(Object* target, Vec3 to, float duration);
  /// Cancels every tween tied to target (no completion callbacks).
  static void cancel(Object* target);
  /// Ends every tween tied to target now: it jumps to its end value and its completion runs.
  static void finish(Object* target);
  /// Whether a tween is tied to the target.
  static bool isTweening(Object* target);
  /// Number of live tweens.
  static int count();
};

}  // namespace engine
