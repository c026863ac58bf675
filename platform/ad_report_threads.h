// The simulated ad network's own report threads: delayed tasks, run in order within each strand.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

/// A small pool of threads that runs tasks once they are due. Tasks of one strand (one ad object, or the
/// initialization) run one at a time and in the order they were posted, as one ad's reports arrive in
/// order; tasks of different strands may run at once on different threads.
class AdReportThreads {
 public:
  using Clock = std::chrono::steady_clock;

  /// Starts `count` threads (at least one).
  explicit AdReportThreads(int count);
  /// Stops the threads; tasks not yet run are dropped.
  ~AdReportThreads();
  AdReportThreads(const AdReportThreads&) = delete;
  AdReportThreads& operator=(const AdReportThreads&) = delete;

  /// Runs `task` on one of the threads, no earlier than `delay` from now, after every task posted before
  /// to the same strand. Safe from any thread, including from inside a task.
  void post(std::uint64_t strand, std::chrono::nanoseconds delay, std::function<void()> task);

  /// Blocks until no task is waiting or running (tasks posted by running tasks included), or until
  /// `timeout` has passed. Returns true when idle. Never call it from inside a task.
  bool waitIdle(std::chrono::nanoseconds timeout = std::chrono::seconds(10));

  /// While held, no task starts (tasks already running finish); posting still works. Lets a test line up
  /// several calls before any report of theirs arrives. Releasing lets the waiting tasks run.
  void hold(bool held);

  /// True when the calling thread is one of these report threads.
  bool isReportThread() const;

  /// Number of tasks run so far.
  std::uint64_t tasksRun() const;

 private:
  struct Task {
    Clock::time_point due;
    std::function<void()> run;
  };
  struct Strand {
    std::deque<Task> tasks;
    bool running = false;
  };

  // Shared with the threads, so that a thread that outlives the pool (see the destructor) stays valid.
  struct State {
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::map<std::uint64_t, Strand> strands;
    std::size_t pending = 0;  // tasks waiting or running
    std::uint64_t tasksRun = 0;
    bool stopping = false;
    bool held = false;
    /// The strand whose head task is due first among strands not running, or end(). Needs mutex.
    std::map<std::uint64_t, Strand>::iterator nextStrand();
  };

  static void work(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
  std::vector<std::thread> threads_;
};

}  // namespace platform
