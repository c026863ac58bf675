// Routines: C++20 coroutines owned by a component, resumed by the frame loop.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

/// Identifies a started routine for stopRoutine.
using RoutineId = std::uint64_t;

/// What a suspended routine waits for.
struct RoutineWait {
  /// What a routine waits for.
  enum class Kind { None, NextFrame, EndOfFrame, Seconds, SecondsRealtime };
  /// The kind of wait.
  Kind kind = Kind::None;
  double seconds = 0;  // for the timed kinds
};

/// A coroutine type: write `engine::Routine foo() { co_await engine::nextFrame(); ... }` and start it
/// with Component::startRoutine(foo()). A Routine not started is destroyed with its object.
class Routine {
 public:
  /// The coroutine's promise: holds the wait it asked for and an escaped exception.
  struct promise_type {
    /// The wait the routine is suspended on.
    RoutineWait wait;
    /// An exception thrown in the routine, rethrown by the scheduler.
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  /// The coroutine handle owned by a Routine.
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  /// Destroys the held coroutine and takes over the other.
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  /// Hands the coroutine frame over (to the scheduler).
  Handle release() { return std::exchange(h_, {}); }
  bool valid() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

/// Awaitable that records what the routine waits for and suspends it.
struct RoutineAwait {
  /// The wait this awaiter hands to the promise.
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = wait; }
  void await_resume() const noexcept {}
};

/// Resume in the next frame (after that frame's updates).
inline RoutineAwait nextFrame() { return {{RoutineWait::Kind::NextFrame, 0}}; }
/// Resume at the end of this frame, after every update and lateUpdate (next frame's end when
/// already at the end of the frame).
inline RoutineAwait endOfFrame() { return {{RoutineWait::Kind::EndOfFrame, 0}}; }
/// Resume once s seconds of scaled game time have passed.
inline RoutineAwait seconds(double s) { return {{RoutineWait::Kind::Seconds, s}}; }
/// Resume once s seconds of unscaled time have passed.
inline RoutineAwait secondsRealtime(double s) { return {{RoutineWait::Kind::SecondsRealtime, s}}; }

}  // namespace engine
