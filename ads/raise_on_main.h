// Queues the raise of one of the ad manager's notification lists for the main thread.
#pragma once

#include <functional>
#include <utility>

#include "ads/ad_mgr.h"
#include "ads/main_thread_queue.h"
#include "engine/handle.h"

namespace Pellor {

/// From any thread: on the main thread, during the following frame, raises `list` of the manager (if it
/// still lives) and then runs `after` (if given). The handle is only looked at on the main thread.
inline void RaiseOnMainThread(const engine::Ref<AdMgr>& adMgr, AdMgr::Callback AdMgr::*list,
                              std::function<void()> after = {}) {
  MainThreadQueue::Enqueue([adMgr, list, after = std::move(after)] {
    if (AdMgr* manager = adMgr.get()) (manager->*list).invoke();
    if (after) after();
  });
}

}  // namespace Pellor
