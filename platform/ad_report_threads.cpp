// Report threads of the simulated ad network: a strand-ordered, delayed task pool.
#include "platform/ad_report_threads.h"

#include <algorithm>

#include "engine/process_reset.h"

namespace platform {

namespace {
// A fresh process may run threads until its host says it has none.
const bool kThreadsResetRegistered =
    engine::ProcessReset::add("platform::AdReportThreads threads", [] { AdReportThreads::setThreadsAvailable(true); });
}  // namespace

// Runs delayed tasks so that those of one strand never overlap and keep their posting order, while
// different strands may run side by side. post() queues a task; a worker, or runDue() when there
// are no workers, takes the earliest due front task of an idle strand, runs it unlocked and then
// calls finished(). Queues, flags and the stepped clock sit in a State guarded by its mutex, which
// workers share so that it can outlive the pool. The thread switch set here is read only in the
// constructor, so it must be set before a pool is made.
void AdReportThreads::setThreadsAvailable(bool available) { threadsAvailable_ = available; }

// The count is clamped: 100 asks for 64 workers, and a negative number gives none, which leaves
// delivery to runDue(). Workers receive the State and not the pool, so they do not touch the pool
// object.
AdReportThreads::AdReportThreads(int count) : state_(std::make_shared<State>()) {
  // A host without threads (the web page) delivers through runDue() on its main loop.
  const int n = threadsAvailable_.load() ? std::clamp(count, 0, 64) : 0;
  threads_.reserve(n);
  for (int i = 0; i < n; ++i) threads_.emplace_back(&AdReportThreads::work, state_);
}

AdReportThreads::~AdReportThreads() {
  std::map<std::uint64_t, Strand> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    // Dropped tasks may own objects whose destruction posts again: release them outside the lock.
    for (auto& [key, strand] : state_->strands) {
      // Only waiting tasks are subtracted. A task now running stays in the count until finished()
      // takes it off.
      state_->pending -= strand.tasks.size();
      dropped[key].tasks.swap(strand.tasks);
    }
  }
  state_->wake.notify_all();
  const auto self = std::this_thread::get_id();
  for (auto& thread : threads_) {
    // The last owner may let go from inside a task; that thread cannot join itself. It keeps the shared
    // state alive and ends when its task returns.
    if (thread.get_id() == self) {
      thread.detach();
    } else {
      // Waits for the task that thread is running, so the caller must not hold a lock which such a
      // task needs.
      thread.join();
    }
  }
  state_->idle.notify_all();
}

// Once the pool is stopping the task is dropped without running. A negative delay counts as 0. The
// due time is worked out under the lock, so a switch of clocks cannot fall between reading the
// time and queueing.
void AdReportThreads::post(std::uint64_t strand, std::chrono::nanoseconds delay, std::function<void()> task) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return;
    state_->strands[strand].tasks.push_back(
        Task{state_->now() + std::max(delay, std::chrono::nanoseconds(0)), std::move(task)});
    ++state_->pending;
  }
  state_->wake.notify_all();
}

// Needs the mutex, since both the flag and the stepped time change under it.
std::chrono::nanoseconds AdReportThreads::State::now() const {
  return stepped ? steppedNow : Clock::now().time_since_epoch();
}

bool AdReportThreads::State::anythingDue() const {
  const auto at = now();
  for (const auto& [key, strand] : strands) {
    // A running task counts even while reports are held, because its effects are not complete yet.
    if (strand.running) return true;
    if (!held && !strand.tasks.empty() && strand.tasks.front().due <= at) return true;
  }
  return false;
}

// Skipping running strands is what keeps a strand's tasks from overlapping. Only front tasks are
// compared, so a long delay at the front also holds back shorter ones behind it. On equal times
// the lower key wins: fronts due at 30, 10 and 10 in strands 1, 2 and 3 give strand 2.
std::map<std::uint64_t, AdReportThreads::Strand>::iterator AdReportThreads::State::nextStrand() {
  auto best = strands.end();
  for (auto it = strands.begin(); it != strands.end(); ++it) {
    if (it->second.running || it->second.tasks.empty()) continue;
    if (best == strands.end() || it->second.tasks.front().due < best->second.tasks.front().due) best = it;
  }
  return best;
}

void AdReportThreads::work(std::shared_ptr<State> state) {
  std::unique_lock lock(state->mutex);
  while (!state->stopping) {
    auto it = state->held ? state->strands.end() : state->nextStrand();
    if (it == state->strands.end()) {
      state->wake.wait(lock);
      continue;
    }
    const auto due = it->second.tasks.front().due;
    if (due > state->now()) {
      // Stepped time moves only in advance(), which wakes the threads.
      if (state->stepped) {
        state->wake.wait(lock);
      } else {
        state->wake.wait_until(lock, Clock::time_point(std::chrono::duration_cast<Clock::duration>(due)));
      }
      continue;  // something due earlier may have been posted meanwhile
    }
    const std::uint64_t key = it->first;
    Task task = std::move(it->second.tasks.front());
    it->second.tasks.pop_front();
    // Set before unlocking; otherwise another worker could start this strand's next task alongside
    // this one.
    it->second.running = true;
    lock.unlock();
    task.run();
    task.run = nullptr;  // release what the task held before taking the lock again
    lock.lock();
    state->finished(key);
  }
}

void AdReportThreads::State::finished(std::uint64_t key) {
  auto done = strands.find(key);
  if (done != strands.end()) {
    done->second.running = false;
    // Idle strands are removed so the map does not grow with every ad ever made. A task posted to
    // the strand during the run is already in this queue, which then keeps the entry.
    if (done->second.tasks.empty()) strands.erase(done);
  }
  ++tasksRun;
  if (pending > 0) --pending;
  idle.notify_all();  // waitIdle and waitDue look again
  wake.notify_all();  // the strand's next task may now run on another thread
}

// Does nothing when workers exist or when called from inside a task it is running. The clock is
// read afresh on each round, so a task that posts another with no delay has it run in the same
// call.
std::size_t AdReportThreads::runDue() {
  if (!threads_.empty() || runningDue_) return 0;
  std::size_t ran = 0;
  for (;;) {
    std::uint64_t key = 0;
    Task task;
    {
      std::lock_guard lock(state_->mutex);
      auto it = state_->held || state_->stopping ? state_->strands.end() : state_->nextStrand();
      if (it == state_->strands.end() || it->second.tasks.front().due > state_->now()) return ran;
      key = it->first;
      task = std::move(it->second.tasks.front());
      it->second.tasks.pop_front();
      it->second.running = true;
    }
    // Blocks nested delivery and makes isReportThread() answer true while the task runs.
    runningDue_ = true;
    task.run();
    task.run = nullptr;
    runningDue_ = false;
    std::lock_guard lock(state_->mutex);
    state_->finished(key);
    ++ran;
  }
}

std::optional<std::chrono::nanoseconds> AdReportThreads::timeToNextDue() const {
  std::lock_guard lock(state_->mutex);
  if (state_->held || state_->stopping) return std::nullopt;
  auto it = state_->nextStrand();
  if (it == state_->strands.end()) return std::nullopt;
  // An overdue task gives 0 rather than a negative time. Strands now running are left out until
  // their task ends.
  return std::max(std::chrono::nanoseconds(0), it->second.tasks.front().due - state_->now());
}

// Pending covers waiting and running tasks, including those not yet due. Calls made while reports
// are held, or from inside a task, therefore last until the timeout if anything is pending; in
// stepped time a future task needs advance() first.
bool AdReportThreads::waitIdle(std::chrono::nanoseconds timeout) {
  if (threads_.empty()) {
    // No thread will run them: deliver here, looking again every millisecond until the last one ran.
    const auto end = Clock::now() + timeout;
    for (;;) {
      runDue();
      {
        std::lock_guard lock(state_->mutex);
        if (state_->pending == 0) return true;
      }
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::unique_lock lock(state_->mutex);
  return state_->idle.wait_for(lock, timeout, [this] { return state_->pending == 0; });
}

// Holding stops new tasks from starting; one already running finishes.
void AdReportThreads::hold(bool held) {
  {
    std::lock_guard lock(state_->mutex);
    state_->held = held;
  }
  state_->wake.notify_all();
}

// Due times become remaining delays on a clock that starts at 0: a task due at 105 with the clock
// at 100 is now due at 5, and an overdue one at 0.
void AdReportThreads::useSteppedTime() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stepped) return;
    const auto realNow = state_->now();
    for (auto& [key, strand] : state_->strands)
      for (Task& task : strand.tasks) task.due = std::max(task.due - realNow, std::chrono::nanoseconds(0));
    state_->stepped = true;
    state_->steppedNow = std::chrono::nanoseconds(0);
  }
  state_->wake.notify_all();
}

void AdReportThreads::useRealTime() {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->stepped) return;
    const auto steppedNow = state_->steppedNow;
    // Cleared before now() is called, which would otherwise still return the stepped time. A task
    // due at stepped 8 with the clock at 5 keeps its 3 s: at wall time 200 it becomes due at 203.
    state_->stepped = false;
    const auto realNow = state_->now();
    for (auto& [key, strand] : state_->strands)
      for (Task& task : strand.tasks) task.due = realNow + std::max(task.due - steppedNow, std::chrono::nanoseconds(0));
  }
  state_->wake.notify_all();
}

bool AdReportThreads::steppedTime() const {
  std::lock_guard lock(state_->mutex);
  return state_->stepped;
}

void AdReportThreads::advance(std::chrono::nanoseconds by) {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->stepped) return;
    state_->steppedNow += std::max(by, std::chrono::nanoseconds(0));
  }
  // Workers sleep without a time limit while time is stepped, so without this wake-up they would
  // not notice that a task has fallen due.
  state_->wake.notify_all();
}

std::chrono::nanoseconds AdReportThreads::now() const {
  std::lock_guard lock(state_->mutex);
  return state_->now();
}

// Unlike waitIdle(), this ignores tasks whose time has not come. A call from inside a task sees
// its own strand running and lasts until the timeout.
bool AdReportThreads::waitDue(std::chrono::nanoseconds timeout) {
  if (threads_.empty()) runDue();
  std::unique_lock lock(state_->mutex);
  return state_->idle.wait_for(lock, timeout, [this] { return !state_->anythingDue(); });
}

// Without workers no thread is set apart for reports, so the answer depends on whether runDue() is
// inside a task at that moment.
bool AdReportThreads::isReportThread() const {
  if (threads_.empty()) return runningDue_;
  const auto self = std::this_thread::get_id();
  return std::any_of(threads_.begin(), threads_.end(), [&](const std::thread& t) { return t.get_id() == self; });
}

std::uint64_t AdReportThreads::tasksRun() const {
  std::lock_guard lock(state_->mutex);
  return state_->tasksRun;
}

}  // namespace platform
