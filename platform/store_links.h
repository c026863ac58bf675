// The store pages of the main menu (more games, review) and the opener that shows them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

/// Settings: the store's search page listing the studio's games, and the review page prefix that the
/// game's app id completes.
struct StoreLinks {
  static inline std::string moreGamesUrl = "https://apps.apple.com/developer/quorvel-games/id1000000";
  static inline std::string reviewUrlPrefix = "https://apps.apple.com/app/id";

  /// The review page of the app: the prefix followed by the app id in decimal.
  static std::string reviewUrl(std::int32_t appid);
};

/// Whether the game runs on Windows Phone 8 (where the more-games page is not offered): never here.
bool isWindowsPhone8();

/// Opens web links for the game. Every request is logged ("open url: <url>") and recorded; the
/// handler then shows it. Without a handler (headless runs, tests) the request is only recorded.
/// Only http and https links are passed on; anything else is refused with a log line.
class UrlOpener {
 public:
  /// Shows a link; returns whether it was handed on.
  using Handler = std::function<bool(const std::string& url)>;

  /// Logs, records and hands url to the handler. False for a refused link or a failed handler.
  static bool open(const std::string& url);
  /// The handler in use (empty: record only).
  static void setHandler(Handler handler);
  /// Every link asked for since the start (or the last reset), refused ones included.
  static const std::vector<std::string>& requests();
  /// Forgets the requests and the handler.
  static void resetForTests();
};

/// A handler that starts the desktop's URL opener (xdg-open) without a shell and without waiting.
UrlOpener::Handler desktopUrlOpener();

}  // namespace platform
