// Actions queued from any thread, run in order on the main thread once per frame.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

/// A queue of actions that any thread may add to; the frame step calls runPending() on the main thread,
/// which runs every action queued so far, once, in enqueue order. Actions queued while runPending() runs
/// (also by the actions themselves) wait for the next frame, so one frame never loops forever.
class MainThreadQueue {
 public:
  /// An empty queue.
  MainThreadQueue();

  /// The queue the engine's frame step drains.
  static MainThreadQueue& instance();

  /// Adds action to the end of the queue. Safe from any thread, also while runPending() runs.
  void enqueue(std::function<void()> action);

  /// Runs the actions queued before this call, in order, and returns how many ran. Call on the main
  /// thread only. An action that throws is logged and the rest still run.
  std::size_t runPending();

  /// Number of actions waiting.
  std::size_t pendingCount() const;
  /// Drops every waiting action (a new engine starts with an empty queue).
  void clear();

  /// Marks the calling thread as the main thread (the constructor marks the creating thread).
  void setMainThread();
  /// True on the thread that last called setMainThread() (or created the queue).
  bool isMainThread() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> running_;  // kept to reuse its capacity between frames
  std::thread::id mainThread_;
  bool draining_ = false;  // main thread only: an action calling runPending() runs nothing
};

}  // namespace engine
