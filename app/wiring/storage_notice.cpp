// The storage notice: taken from the store once, shown for a few seconds in the overlay, named in the dump.
#include "app/wiring/storage_notice.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/driver/dump.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "services/localization.h"

namespace Quorvel_tangram::app {

namespace {

struct NoticeState {
  std::string text;      // empty until taken
  double shownAt = 0.0;  // unscaled game time when taken
};

NoticeState& state() {
  static NoticeState s;
  return s;
}

// Takes the store's notice once a string table can say it (the splash has none: the menu shows it then).
// Returns the text while it is on screen, else an empty string.
const std::string& visibleText() {
  static const std::string none;
  NoticeState& s = state();
  const double now = engine::Time::unscaledTime();
  if (s.text.empty() && engine::Prefs::storageNoticeDue()) {
    std::string text = Localization::Get(kStorageNoticeKey);
    if (text != kStorageNoticeKey && engine::Prefs::takeStorageNotice()) {
      s.text = std::move(text);
      s.shownAt = now;
      engine::log("storage notice shown: " + s.text);
    }
  }
  if (s.text.empty() || now - s.shownAt >= kStorageNoticeSeconds) return none;
  return s.text;
}

}  // namespace

void wireStorageNotice(GameHooks& hooks) {
  state() = NoticeState{};
  auto items = hooks.overlay.items;
  hooks.overlay.items = [items](int w, int h, std::vector<engine::sdl::OverlayItem>& out) {
    if (items) items(w, h, out);
    const std::string& text = visibleText();
    if (text.empty()) return;
    engine::sdl::OverlayItem strip;
    strip.x = w / 25;
    strip.w = w - 2 * strip.x;
    strip.h = std::max(24, h / 18);
    strip.y = h / 48;  // at the top edge, over the screens' titles rather than their controls
    strip.r = strip.g = strip.b = 24;
    strip.a = 230;
    engine::sdl::OverlayItem line = strip;
    line.kind = engine::sdl::OverlayItem::Kind::Text;
    line.r = line.g = line.b = 255;
    line.a = 255;
    line.text = text;
    line.textSize = std::max(12, std::min(h / 48, w / 30));  // the longest table's text fits the strip
    out.push_back(strip);
    out.push_back(line);
  };
  auto stamp = hooks.overlay.stamp;
  hooks.overlay.stamp = [stamp] {
    const std::uint64_t shown = visibleText().empty() ? 0 : 0x9e3779b97f4a7c15ull;
    return (stamp ? stamp() : 0) ^ shown;
  };
  auto nextChange = hooks.overlay.nextChange;
  hooks.overlay.nextChange = [nextChange] {
    double next = nextChange ? nextChange() : std::numeric_limits<double>::infinity();
    const NoticeState& s = state();
    if (!visibleText().empty())
      next = std::min(next, s.shownAt + kStorageNoticeSeconds - engine::Time::unscaledTime());
    else if (s.text.empty() && engine::Prefs::storageNoticeDue())
      next = std::min(next, 0.25);  // a write that failed on the retry thread: show it without input
    return next;
  };
  registerDumpSection("storageNotice", [](nlohmann::json& out) {
    const std::string& text = visibleText();
    out = text.empty() ? nlohmann::json() : nlohmann::json(text);
  });
}

}  // namespace Quorvel_tangram::app
