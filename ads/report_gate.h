// Lets an adapter's SDK report handlers run only while the adapter lives.
#pragma once

#include <mutex>
#include <shared_mutex>

namespace Pellor {

/// Shared by an adapter and the handlers it attaches to SDK objects. Handlers run through it on the SDK's
/// threads; the adapter closes it when it goes, waiting for handlers that are running, so no handler ever
/// touches an adapter that is gone. A handler must not wait for the main thread (none does).
class ReportGate {
 public:
  /// Runs fn unless the gate is closed.
  template <class Fn>
  void run(Fn&& fn) {
    std::shared_lock lock(mutex_);
    if (open_) fn();
  }
  /// Closes the gate, after every running handler has returned.
  void close() {
    std::unique_lock lock(mutex_);
    open_ = false;
  }

 private:
  std::shared_mutex mutex_;
  bool open_ = true;
};

}  // namespace Pellor
