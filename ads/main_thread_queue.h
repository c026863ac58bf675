// The main-thread queue as the advertising code sees it: a persistent component over the engine's queue.
#pragma once

#include <functional>

#include "ads/singleton_mb.h"

namespace Pellor {

/// Runs actions queued from any thread on the main thread, in enqueue order, during the following frame.
/// The engine drains its queue at the start of every frame; this component marks that the advertising
/// code relies on it.
class MainThreadQueue : public SingletonMB<MainThreadQueue> {
 public:
  /// Makes the queue exist; does nothing else. Main thread.
  static void Init();
  /// Queues action for the main thread. Safe from any thread, also while queued actions run.
  static void Enqueue(std::function<void()> action);
};

}  // namespace Pellor
