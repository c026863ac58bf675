// The simulated ad display as drawing data: filled rectangles and texts in window pixels, for any backend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ad_screen.h"

namespace platform {

/// An opaque or translucent colour, 8 bits per channel.
struct AdColor {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const AdColor&, const AdColor&) = default;
};

/// One thing to draw, in order: a filled rectangle, or a line of text centred in its rectangle.
struct AdOverlayItem {
  enum class Kind { Rect, Text };
  Kind kind = Kind::Rect;
  AdRect rect;
  AdColor color;
  std::string text;
  /// Text height in pixels.
  int textSize = 0;
};

/// What to draw over the game for `screen` in a window of this size, back to front: the banner strips,
/// then the full-screen ad (an opaque backdrop, the marking "TEST ADVERTISEMENT", its content line, the
/// ad unit, the countdown and the close control). Empty when nothing is shown.
std::vector<AdOverlayItem> adOverlay(const AdScreen& screen, int windowWidth, int windowHeight);

/// The countdown's text for a full-screen ad: whole seconds left (rounded up), and what closing gives.
std::string adCountdownText(const FullScreenView& view);

/// Changes whenever the overlay would look different (what is shown, or the countdown's whole second),
/// so that a display draws again only then.
std::uint64_t adOverlayStamp(const AdScreen& screen, std::uint64_t screenVersion);

/// Seconds until the overlay changes on its own (the countdown's next whole second); infinity when
/// only a report of the network can change it.
double adOverlayNextChange(const AdScreen& screen);

}  // namespace platform
