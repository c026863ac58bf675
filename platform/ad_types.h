// Value types of the simulated ad network SDK: requests, errors, rewards, sizes and report events.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {

/// A load request. The game only ever sends the default request.
struct AdRequest {
  /// Device ids registered for test ads; the default request carries none.
  std::vector<std::string> testDevices;
  /// The default request: no test devices, no options.
  static AdRequest defaultRequest() { return {}; }
};

/// Why a load or a show failed, as the network reports it.
struct AdError {
  int code = 0;
  std::string message;
  /// The message text, which the game writes to its log.
  const std::string& getMessage() const { return message; }
};

/// The reward a rewarded ad grants when watched to its end.
struct Reward {
  std::string type = "hint";
  double amount = 1;
};

/// Banner sizes; the smart size spans the full screen width with a height the network chooses.
enum class AdSize { SmartBanner };

/// Where a banner sits on the screen.
enum class AdPosition { Bottom, Top };

/// Error codes of AdError.
namespace AdErrorCode {
inline constexpr int InvalidRequest = 1;
inline constexpr int NoFill = 3;
inline constexpr int NotReady = 10;
inline constexpr int AlreadyShowing = 11;
inline constexpr int SimulatedShowFailure = 12;
inline constexpr int AlreadyUsed = 13;
}  // namespace AdErrorCode

/// A list of handlers for one kind of report. Handlers are attached from any thread and called on one of
/// the network's report threads; a handler may attach or call into the ad while it runs.
template <typename... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;

  /// Attaches a handler; it is called for every later report.
  void add(Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_.push_back(std::move(handler));
  }
  /// Detaches every handler.
  void clear() {
    std::lock_guard lock(mutex_);
    handlers_.clear();
  }
  /// Number of attached handlers.
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }
  /// Calls every handler, in attach order, outside the lock (so handlers may call back in).
  void raise(Args... args) const {
    std::vector<Handler> copy;
    {
      std::lock_guard lock(mutex_);
      copy = handlers_;
    }
    for (const auto& handler : copy) handler(args...);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Handler> handlers_;
};

}  // namespace platform
