// The simulated ad display as drawing data: banner strips and the full-screen test advertisement.
#include "platform/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Turns a snapshot of the ad screen into a list of rectangles and texts in painting order, where
// later items cover earlier ones. The geometry comes from adLayout() and the countdown wording
// from adCountdownText(). The text, the redraw stamp and the time of the next change share one
// rounding of the seconds left, so a display that redraws when the stamp changes shows the current
// text. Nothing is kept between calls.
constexpr AdColor kBannerFill{38, 50, 72, 255};
constexpr AdColor kBannerEdge{250, 196, 60, 255};
constexpr AdColor kBackdrop{16, 20, 30, 255};
constexpr AdColor kPanel{44, 92, 160, 255};
constexpr AdColor kPanelEdge{250, 196, 60, 255};
constexpr AdColor kText{245, 245, 245, 255};
constexpr AdColor kMarking{250, 196, 60, 255};
constexpr AdColor kDim{170, 180, 200, 255};
constexpr AdColor kCloseFill{235, 235, 235, 255};
constexpr AdColor kCloseText{20, 20, 20, 255};

AdOverlayItem rect(AdRect r, AdColor c) { return {AdOverlayItem::Kind::Rect, r, c, {}, 0}; }
// Sizes below 8 pixels are raised to 8, so in a small window a text can be taller than its
// rectangle.
AdOverlayItem text(AdRect r, AdColor c, std::string s, int size) {
  return {AdOverlayItem::Kind::Text, r, c, std::move(s), std::max(8, size)};
}

// The tolerance absorbs floating-point noise: 3.0000000001 counts as 3, not 4, while 2.4 still
// rounds up to 3.
int wholeSecondsLeft(const FullScreenView& view) { return static_cast<int>(std::ceil(view.secondsLeft - 1e-9)); }

const char* kindLine(FullScreenKind kind) {
  switch (kind) {
    case FullScreenKind::Rewarded: return "Rewarded video";
    case FullScreenKind::Interstitial: return "Interstitial";
    case FullScreenKind::BannerLanding: return "Banner landing page";
  }
  return "";
}

}  // namespace

// At zero a rewarded ad switches to its earned line and an interstitial goes blank; a banner's
// landing page has no countdown text at any time.
std::string adCountdownText(const FullScreenView& view) {
  const int left = wholeSecondsLeft(view);
  if (view.kind == FullScreenKind::Rewarded) {
    return left > 0 ? "Reward in " + std::to_string(left) + " s" : "Reward earned";
  }
  if (view.kind == FullScreenKind::Interstitial && left > 0) return std::to_string(left) + " s";
  return "";
}

std::vector<AdOverlayItem> adOverlay(const AdScreen& screen, int windowWidth, int windowHeight) {
  std::vector<AdOverlayItem> items;
  if (windowWidth <= 0 || windowHeight <= 0) return items;
  const AdLayout layout = adLayout(windowWidth, windowHeight);
  for (const BannerStripView& banner : screen.banners) {
    const AdRect strip = banner.position == AdPosition::Bottom ? layout.bannerBottom : layout.bannerTop;
    const int edge = std::max(2, strip.h / 25);
    items.push_back(rect(strip, kBannerEdge));
    // Only y and height are inset, so the edge colour shows as bands above and below but not at
    // the sides; a strip 150 high gets bands of 6.
    items.push_back(rect({strip.x, strip.y + edge, strip.w, strip.h - 2 * edge}, kBannerFill));
    items.push_back(text({strip.x, strip.y, strip.w, strip.h * 3 / 5}, kMarking, "Test Ad", strip.h * 2 / 5));
    items.push_back(text({strip.x, strip.y + strip.h / 2, strip.w, strip.h / 2}, kDim, banner.adUnitId, strip.h / 5));
  }
  if (!screen.fullScreen) return items;
  const FullScreenView& view = *screen.fullScreen;
  const int w = windowWidth, h = windowHeight;
  const int unit = std::min(w, h);
  items.push_back(rect(layout.fullScreen, kBackdrop));
  const AdRect panel{w / 10, h / 4, w - w / 5, h / 2};
  const int edge = std::max(3, unit / 120);
  items.push_back(rect(panel, kPanelEdge));
  items.push_back(rect({panel.x + edge, panel.y + edge, panel.w - 2 * edge, panel.h - 2 * edge}, kPanel));
  items.push_back(text({0, h / 8, w, unit / 10}, kMarking, "TEST ADVERTISEMENT", unit / 14));
  items.push_back(text({panel.x, panel.y + panel.h / 6, panel.w, unit / 10}, kText, kindLine(view.kind), unit / 16));
  items.push_back(text({panel.x, panel.y + panel.h * 2 / 5, panel.w, unit / 12}, kText, view.body, unit / 28));
  items.push_back(
      text({panel.x, panel.y + panel.h * 3 / 5, panel.w, unit / 14}, kDim, "Simulated ad network", unit / 32));
  items.push_back(text({0, panel.y + panel.h + unit / 20, w, unit / 14}, kDim, view.adUnitId, unit / 36));
  const std::string countdown = adCountdownText(view);
  if (!countdown.empty()) items.push_back(text(layout.countdown, kText, countdown, layout.countdown.h / 2));
  const AdRect close = layout.closeControl;
  items.push_back(rect(close, kCloseFill));
  items.push_back(text(close, kCloseText, "X", close.h * 3 / 5));
  return items;
}

std::uint64_t adOverlayStamp(const AdScreen& screen, std::uint64_t screenVersion) {
  // The factor leaves room for the countdown between two versions, and the + 1 tells an ad at zero
  // from no ad: version 2 with 5 seconds left gives 2000006 + 6 = 2000012.
  std::uint64_t stamp = screenVersion * 1000003u;
  if (screen.fullScreen) stamp += static_cast<std::uint64_t>(std::max(0, wholeSecondsLeft(*screen.fullScreen))) + 1;
  return stamp;
}

double adOverlayNextChange(const AdScreen& screen) {
  if (!screen.fullScreen || screen.fullScreen->secondsLeft <= 0) return std::numeric_limits<double>::infinity();
  // With 4.3 left the text reads 5 and changes at 4, so the result is 4.3 - 4 + 0.001 = 0.301.
  const double left = screen.fullScreen->secondsLeft;
  // A hair past the change, so that the frame then reads the next whole second.
  return left - (wholeSecondsLeft(*screen.fullScreen) - 1) + 1e-3;
}

}  // namespace platform
