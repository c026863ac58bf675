// Things drawn over the whole window after the scene, given in window pixels (e.g. a simulated ad display).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::sdl {

/// One overlay item: a filled rectangle, or a line of text centred in its rectangle.
struct OverlayItem {
  enum class Kind { Rect, Text };
  Kind kind = Kind::Rect;
  int x = 0, y = 0, w = 0, h = 0;  ///< window pixels, y down
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  std::string text;
  int textSize = 0;  ///< text height in pixels
};

/// A source of overlay items. items fills the list for a window of w x h pixels, back to front;
/// stamp changes whenever the items would look different, so the frame is drawn again only then;
/// nextChange (optional) gives the seconds until the items change on their own (a countdown), so that
/// an idle window wakes then (infinity: never on their own); coversScreen (optional) is true while the
/// items hide the whole scene (a full-screen ad), whose own animations then need no frames.
struct Overlay {
  std::function<void(int w, int h, std::vector<OverlayItem>& out)> items;
  std::function<std::uint64_t()> stamp;
  std::function<double()> nextChange;
  std::function<bool()> coversScreen;
  explicit operator bool() const { return bool(items); }
};

}  // namespace engine::sdl
