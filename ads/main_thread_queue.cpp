// The advertising code's main-thread queue, forwarding to the engine's queue.
#include "ads/main_thread_queue.h"

#include <utility>

#include "engine/main_thread_queue.h"

namespace Pellor {

void MainThreadQueue::Init() { instance(); }

void MainThreadQueue::Enqueue(std::function<void()> action) {
  engine::MainThreadQueue::instance().enqueue(std::move(action));
}

}  // namespace Pellor
