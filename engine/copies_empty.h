// A member that a copy of its owner gets fresh: per-instance state such as subscriptions or a routine id.
#pragma once

#include <utility>

namespace engine {

/// Holds a T that belongs to one instance of its owner: a copy of the owner (Object::instantiate copies
/// components) starts with a value-initialized T instead of the original's, so the owner's default copy
/// constructor stays right when fields are added. Moves carry the value. Assignment is deleted: assigning
/// over live state (listeners still registered, a routine still running) would lose it silently.
template <class T>
class CopiesEmpty {
 public:
  CopiesEmpty() = default;
  /// A copy starts empty.
  CopiesEmpty(const CopiesEmpty&) {}
  CopiesEmpty(CopiesEmpty&& o) noexcept : value_(std::move(o.value_)) {}
  CopiesEmpty& operator=(const CopiesEmpty&) = delete;
  CopiesEmpty& operator=(CopiesEmpty&&) = delete;

  /// The held value.
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

 private:
  T value_{};
};

}  // namespace engine
