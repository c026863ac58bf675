// Listener lists (click and value-change notifications): add, remove by id, invoke in order.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

/// An ordered list of callbacks. Listeners added or removed while it is invoked take effect for
/// the next invoke (the current one runs over a copy).
template <class... Args>
class Signal {
 public:
  /// Identifies one listener for removeListener.
  using Id = std::uint64_t;
  /// Adds a listener at the end; returns its id.
  Id addListener(std::function<void(Args...)> fn) {
    listeners_.push_back({++lastId_, std::move(fn)});
    return lastId_;
  }
  /// Removes the listener (nothing if it is gone).
  void removeListener(Id id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void removeAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  /// Calls every listener in order, over a copy of the list.
  void invoke(Args... args) const {
    auto copy = listeners_;
    for (auto& l : copy) l.second(args...);
  }

 private:
  std::vector<std::pair<Id, std::function<void(Args...)>>> listeners_;
  Id lastId_ = 0;
};

}  // namespace engine
