// Layout of the simulated ad display: banner strip heights, the close control and the countdown.
#include "platform/ad_screen.h"

#include <algorithm>

namespace platform {

// Computes the pixel rectangles of the ad display from the window size alone, with adLayout()
// taking its strip height from smartBannerHeight(). At 1080 x 1920 the density is 3 and the height
// 640 dp, which selects 50 dp, or 150 pixels.
int smartBannerHeight(int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return 0;
  const double density = screenWidth / 360.0;
  const double heightDp = screenHeight / density;
  const int dp = heightDp <= 400 ? 32 : heightDp <= 720 ? 50 : 90;
  return std::max(1, static_cast<int>(dp * density + 0.5));
}

AdLayout adLayout(int screenWidth, int screenHeight) {
  AdLayout layout;
  const int w = std::max(0, screenWidth);
  const int h = std::max(0, screenHeight);
  const int banner = smartBannerHeight(w, h);
  layout.bannerBottom = {0, h - banner, w, banner};
  layout.bannerTop = {0, 0, w, banner};
  layout.fullScreen = {0, 0, w, h};
  const int control = std::max(24, std::min(w, h) / 8);
  const int margin = control / 4;
  // At 1080 x 1920 the control is 135 and the margin 33, so x is 912.
  layout.closeControl = {w - control - margin, margin, control, control};
  layout.countdown = {margin, margin, std::max(control, layout.closeControl.x - 2 * margin), control};
  return layout;
}

}  // namespace platform
