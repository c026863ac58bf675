// The main-thread queue: a locked vector swapped out whole, so enqueueing never waits on a running action.
#include "engine/main_thread_queue.h"

#include "engine/log.h"
#include "engine/process_reset.h"

#include <exception>
#include <string>

namespace engine {

MainThreadQueue::MainThreadQueue() : mainThread_(std::this_thread::get_id()) {}

MainThreadQueue& MainThreadQueue::instance() {
  static MainThreadQueue queue;
  return queue;
}

namespace {
// A fresh process state for tests: nothing left waiting from an earlier engine.
const bool kQueueResetRegistered =
    ProcessReset::add("engine::MainThreadQueue", [] { MainThreadQueue::instance().clear(); });
}  // namespace

void MainThreadQueue::enqueue(std::function<void()> action) {
  if (!action) return;
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(action));
}

std::size_t MainThreadQueue::runPending() {
  if (draining_) return 0;
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return 0;
    running_.swap(pending_);
  }
  // The lock is not held while actions run: they may enqueue, and other threads keep enqueueing.
  std::size_t count = running_.size();
  draining_ = true;
  for (auto& action : running_) {
    try {
      action();
    } catch (const std::exception& e) {
      logError(std::string("MainThreadQueue: a queued action threw: ") + e.what());
    } catch (...) {
      logError("MainThreadQueue: a queued action threw an unknown exception");
    }
  }
  running_.clear();
  draining_ = false;
  return count;
}

std::size_t MainThreadQueue::pendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void MainThreadQueue::clear() {
  std::lock_guard lock(mutex_);
  pending_.clear();
}

void MainThreadQueue::setMainThread() {
  std::lock_guard lock(mutex_);
  mainThread_ = std::this_thread::get_id();
}

bool MainThreadQueue::isMainThread() const {
  std::lock_guard lock(mutex_);
  return std::this_thread::get_id() == mainThread_;
}

}  // namespace engine
