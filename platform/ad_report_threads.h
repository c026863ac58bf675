// The simulated ad network's own report threads: delayed tasks, run in order within each strand.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

/// A small pool of threads that runs tasks once they are due. Tasks of one strand (one ad object, or the
/// initialization) run one at a time and in the order they were posted, as one ad's reports arrive in
/// order; tasks of different strands may run at once on different threads. Time is the steady clock, or
/// stepped time that only advance() moves (see useSteppedTime).
/// With no threads (a count of 0, and always on a host that said it has none, such as the web page) the
/// tasks wait until runDue() runs them on the main loop, in the same order.
class AdReportThreads {
 public:
  using Clock = std::chrono::steady_clock;

  /// Starts `count` threads (0 to 64; none on a host without threads).
  explicit AdReportThreads(int count);
  /// Whether the host can run threads; pools made while it cannot start none. Set by the host before
  /// the ad network is made.
  /// (Defined beside the reset that tests rely on, so that whoever sets it links that reset too.)
  static void setThreadsAvailable(bool available);
  /// Whether pools made now start their threads.
  static bool threadsAvailable() { return threadsAvailable_; }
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

  /// True when the calling thread is one of these report threads (without threads: while runDue() runs
  /// a task).
  bool isReportThread() const;

  /// Without threads: runs every task that is due, strand by strand in due order, tasks posted meanwhile
  /// included once due; returns how many ran. Does nothing while held or when the pool has threads.
  std::size_t runDue();
  /// How long until the next waiting task falls due (zero: one is due now); nullopt when none waits or
  /// while held. A host without threads sleeps this long at most before it calls runDue() again.
  std::optional<std::chrono::nanoseconds> timeToNextDue() const;
  /// True when the pool has no threads of its own.
  bool onMainLoop() const { return threads_.empty(); }

  /// From now on time stands still until advance() moves it, so that delays follow a driver's stepped game
  /// time rather than the wall clock. Tasks already waiting keep what was left of their delay.
  void useSteppedTime();
  /// Back to the steady clock: tasks waiting keep what is left of their delay in stepped time.
  void useRealTime();
  /// True while time is stepped.
  bool steppedTime() const;
  /// Stepped time: moves the clock on by `by`; tasks that fall due start.
  void advance(std::chrono::nanoseconds by);
  /// The time now, from the clock in use: the steady clock's count, or the stepped time (0 at the switch).
  std::chrono::nanoseconds now() const;
  /// Blocks until no task is running and none is due now (tasks that due tasks post at once included), or
  /// until `timeout` has passed. Returns true when nothing due is left. Never call it from inside a task.
  bool waitDue(std::chrono::nanoseconds timeout = std::chrono::seconds(10));

  /// Number of tasks run so far.
  std::uint64_t tasksRun() const;

 private:
  static inline std::atomic<bool> threadsAvailable_{true};
  struct Task {
    std::chrono::nanoseconds due;  // on the clock in use, see now()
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
    bool stepped = false;
    std::chrono::nanoseconds steppedNow{0};
    /// The time now on the clock in use. Needs mutex.
    std::chrono::nanoseconds now() const;
    /// The strand whose head task is due first among strands not running, or end(). Needs mutex.
    std::map<std::uint64_t, Strand>::iterator nextStrand();
    /// A task is running, or one that may start is due. Needs mutex.
    bool anythingDue() const;
    /// The strand of a task that ran is free again; counts the task and wakes the waiters. Needs mutex.
    void finished(std::uint64_t key);
  };

  static void work(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
  std::vector<std::thread> threads_;
  bool runningDue_ = false;  // without threads: runDue() is running a task
};

}  // namespace platform
