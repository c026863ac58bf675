// What the simulated ad network has on screen, as data: a full-screen ad and banner strips, and their layout.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ad_types.h"

namespace platform {

/// What kind of content covers the screen.
enum class FullScreenKind { Interstitial, Rewarded, BannerLanding };

/// A full-screen advertisement as it is on screen now.
struct FullScreenView {
  FullScreenKind kind = FullScreenKind::Interstitial;
  std::string adUnitId;
  /// The ad unit is one of the network's test units.
  bool testUnit = false;
  /// Length of the countdown, and what is left of it.
  double seconds = 0;
  double secondsLeft = 0;
  /// Texts to draw: the marking as a test advertisement, and a line about the content.
  std::string label;
  std::string body;
};

/// A visible banner strip.
struct BannerStripView {
  std::string adUnitId;
  bool testUnit = false;
  AdPosition position = AdPosition::Bottom;
  std::string label;
};

/// Everything the network shows, in drawing order (banners first, then the full-screen ad on top).
struct AdScreen {
  std::vector<BannerStripView> banners;
  std::optional<FullScreenView> fullScreen;
};

/// A rectangle in window pixels, y down.
struct AdRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

/// Where the pieces of the ad display go in a window of the given size.
struct AdLayout {
  /// The smart banner strip at the bottom edge (full width, height by the screen's height).
  AdRect bannerBottom;
  /// The strip at the top edge, for banners placed there.
  AdRect bannerTop;
  /// The full-screen ad covers the whole window.
  AdRect fullScreen;
  /// The close control, top right, large enough for a thumb.
  AdRect closeControl;
  /// The countdown, from the top left corner to the close control.
  AdRect countdown;
};

/// Height in pixels of a smart banner for a screen of this size: 32, 50 or 90 density-independent pixels
/// by the screen's height, taking a phone 360 dp wide.
int smartBannerHeight(int screenWidth, int screenHeight);

/// The layout of the ad display in a window of this size.
AdLayout adLayout(int screenWidth, int screenHeight);

}  // namespace platform
