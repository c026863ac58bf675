// Letterboxing: where the 1080 x 1920 portrait reference canvas lands inside a window of any size.
#pragma once

namespace engine::sdl {

/// The reference canvas every screen is laid out for.
inline constexpr int kReferenceWidth = 1080;
inline constexpr int kReferenceHeight = 1920;
/// The window size used when none is asked for: half the reference, portrait.
inline constexpr int kDefaultWindowWidth = 540;
inline constexpr int kDefaultWindowHeight = 960;

/// A rectangle in window pixels (y down) and the factor from reference pixels to window pixels.
struct Viewport {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  double scale = 0.0;
};

/// The largest rectangle with the reference aspect that fits the window, centred; bars fill the rest.
/// A window of zero or negative size gives an empty viewport with scale 0.
Viewport letterbox(int windowWidth, int windowHeight, int referenceWidth = kReferenceWidth,
                   int referenceHeight = kReferenceHeight);

}  // namespace engine::sdl
