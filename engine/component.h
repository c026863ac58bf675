// Base class of every component: lifecycle calls, enabled flag, named message handlers, routines.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/handle.h"
#include "engine/routine.h"

namespace engine {

class Object;
class Transform;

/// A behaviour attached to one Object. Lifecycle, per component, in this order:
///   awake      once, when added to an active object (or when its object first becomes active;
///              during a scene build or an instantiate, when the tree is complete, children first)
///   onEnable   after awake and every time the component becomes enabled and its object active
///   start      once, before its first update (components added while the frame walks the tree
///              start in the next frame)
///   fixedUpdate, update, lateUpdate   each frame while enabled and active (see Engine::step)
///   onDisable  when disabled, deactivated or before destruction (if it was enabled)
///   onDestroy  once, when destroyed (deferred to the end of the frame, children first)
class Component : public Handled {
 public:
  Component() = default;
  /// Copying (for instantiate) copies settings only: the copy is unattached, not awake, has no
  /// routines and no message handlers (those are registered again in awake).
  Component(const Component& other) : Handled(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override;

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  /// For drawn components: whether they lie on screen now (a change off screen asks for no redraw).
  /// Components that draw nothing answer nullopt; ones that affect everything (a camera) true.
  virtual std::optional<bool> onScreen() const { return std::nullopt; }
  /// Per-frame work that must run although nothing else is due: a component whose update, fixedUpdate
  /// or lateUpdate changes what is seen on its own (a pulsing sprite, a label catching up with a
  /// value) answers true while it does. The engine asks only its active and enabled components, and
  /// only when no input, tween, frame wait or due timer keeps the frames going anyway; while none
  /// answers true an idle frame loop may sleep (Engine::idleSeconds). Per-frame code that only reacts
  /// to input needs no frames of its own: input wakes the loop.
  virtual bool needsFrames() const { return false; }
  /// A copy for Object::instantiate; nullptr means "cannot be cloned" (see Cloneable).
  virtual std::unique_ptr<Component> clone() const { return nullptr; }

  /// The object carrying this component (always set while attached).
  Object& object() const { return *object_; }
  Object* objectPtr() const { return object_; }
  /// The transform of the object carrying this component.
  Transform& transform() const;

  /// Own enabled flag; enabledAndActive also needs the object active in the hierarchy.
  bool enabled() const { return enabled_; }
  /// Switches the component on or off (onEnable/onDisable follow when the object is active).
  void setEnabled(bool enabled);
  /// Enabled and on an object active in the hierarchy: only then it gets updates.
  bool isActiveAndEnabled() const;

  /// Registers a handler for a named message (sendMessage/broadcastMessage on the object).
  void onMessage(std::string name, std::function<void()> handler);
  /// Runs the handlers for name; returns whether there was one.
  bool receiveMessage(std::string_view name);

  /// Starts a routine owned by this component: it runs at once up to its first co_await. It is
  /// stopped (never resumed again) when this component is disabled, deactivated or destroyed.
  /// Starting on an inactive component logs a line and does nothing.
  RoutineId startRoutine(Routine routine);
  /// Stops one of this component's routines (nothing if it already ended).
  void stopRoutine(RoutineId id);
  /// Stops every routine this component owns.
  void stopAllRoutines();

  // Engine internals.
  void setObject(Object* o) { object_ = o; }
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  bool enabledCalled() const { return enabledCalled_; }
  void setAwoken() { awoken_ = true; }
  void setStarted() { started_ = true; }
  void setEnabledCalled(bool v) { enabledCalled_ = v; }
  bool destroying() const { return destroying_; }
  void markDestroying() { destroying_ = true; }
  void markAsGone() { markGone(); }

 protected:
  /// Called when a visible property changed: asks the backend for a redraw.
  void markRedraw() const;

 private:
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;
  bool destroying_ = false;
  std::vector<std::pair<std::string, std::function<void()>>> handlers_;
};

/// Gives a component copy-construction cloning: `class Foo : public engine::Cloneable<Foo> {...}`.
/// Use Base to derive from another component: `engine::Cloneable<Foo, Bar>`.
template <class Derived, class Base = Component>
class Cloneable : public Base {
 public:
  /// The base component's constructors.
  using Base::Base;
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace engine
