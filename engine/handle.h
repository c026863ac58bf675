// Weak handles to engine objects and components: they read as "gone" once the target is destroyed.
#pragma once

#include <memory>

namespace engine {

/// The liveness token shared between a target and its handles; the target clears it when destroyed.
struct LifeToken {
  /// False once the target was destroyed.
  bool alive = true;
};

/// Base of everything handles can point to (objects and components).
class Handled {
 public:
  Handled() : life_(std::make_shared<LifeToken>()) {}
  /// A copy is a new thing with its own life, never an alias of the original.
  Handled(const Handled&) : life_(std::make_shared<LifeToken>()) {}
  Handled& operator=(const Handled&) { return *this; }
  virtual ~Handled() { life_->alive = false; }

  /// False once destroyed (or while being torn down).
  bool isAlive() const { return life_->alive; }
  /// The token handles keep; internal.
  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

 protected:
  /// Marks this as gone for every handle (called by the engine before teardown).
  void markGone() { life_->alive = false; }

 private:
  std::shared_ptr<LifeToken> life_;
};

/// A weak reference: `operator bool` is false when empty or when the target was destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  /// Refers to target (null gives an empty handle).
  Ref(T* target) : ptr_(target) {
    if (target) life_ = static_cast<const Handled*>(target)->lifeToken();
  }
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  /// The target, or nullptr when gone.
  T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  /// Same target (two gone handles compare equal to each other and to null).
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  void reset() {
    life_.reset();
    ptr_ = nullptr;
  }

 private:
  std::shared_ptr<LifeToken> life_;
  T* ptr_ = nullptr;
};

class Object;
/// The usual handle to a scene object.
using ObjectRef = Ref<Object>;

}  // namespace engine
