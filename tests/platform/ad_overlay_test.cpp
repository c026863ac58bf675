// Tests of the simulated ad display's drawing data: banner strips, the full-screen test advertisement,
// the countdown text and the redraw stamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "platform/ad_overlay.h"
#include "platform/ad_screen.h"

namespace platform {
namespace {

// Shared edges count as inside, so an item as large as its container passes.
bool inside(const AdRect& inner, const AdRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Finds the first text item that matches exactly, or -1. Items are drawn in list order, so a
// higher index lies on top, and the tests use the positions to check what covers what.
int indexOfText(const std::vector<AdOverlayItem>& items, const std::string& text) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].kind == AdOverlayItem::Kind::Text && items[i].text == text) return static_cast<int>(i);
  return -1;
}

// A rewarded ad with a 5 second countdown. Tests vary the time left, and change the kind
// afterwards where they need another one.
FullScreenView rewarded(double left) {
  FullScreenView v;
  v.kind = FullScreenKind::Rewarded;
  v.adUnitId = "unit";
  v.seconds = 5;
  v.secondsLeft = left;
  v.body = "Watch to the end to earn your reward";
  return v;
}

TEST(AdOverlay, NothingShownDrawsNothing) {
  EXPECT_TRUE(adOverlay(AdScreen{}, 1080, 1920).empty());
  AdScreen screen;
  screen.fullScreen = rewarded(1);
  // A window without area yields no items even with an ad up, for example while it is minimized.
  EXPECT_TRUE(adOverlay(screen, 0, 0).empty());
}

TEST(AdOverlay, BannerIsAStripAtTheBottomEdgeMarkedAsATestAd) {
  AdScreen screen;
  screen.banners.push_back({"banner-unit", true, AdPosition::Bottom, "Test advertisement"});
  const auto items = adOverlay(screen, 1080, 1920);
  ASSERT_FALSE(items.empty());
  const AdRect strip = adLayout(1080, 1920).bannerBottom;
  // The first item has to be the strip's background, since later items are drawn over it.
  EXPECT_EQ(items.front().rect.y + items.front().rect.h, 1920);
  EXPECT_EQ(items.front().rect.w, 1080);
  for (const auto& item : items) EXPECT_TRUE(inside(item.rect, strip)) << item.text;
  EXPECT_GE(indexOfText(items, "Test Ad"), 0);
  EXPECT_GE(indexOfText(items, "banner-unit"), 0);
}

TEST(AdOverlay, FullScreenAdCoversTheWindowWithTheMarkingCountdownAndCloseOnTop) {
  // A portrait window, one half its size, and a landscape one, so that positions fixed for a
  // single size would fail.
  for (auto [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    AdScreen screen;
    screen.banners.push_back({"banner-unit", true, AdPosition::Bottom, ""});
    // Part of a second counts as a whole one, so 3.2 s has to appear as "Reward in 4 s" below.
    screen.fullScreen = rewarded(3.2);
    const auto items = adOverlay(screen, w, h);
    const AdLayout layout = adLayout(w, h);
    // The backdrop is opaque and covers everything, banners included, so it comes after them.
    const auto backdrop = std::find_if(items.begin(), items.end(), [&](const AdOverlayItem& i) {
      return i.kind == AdOverlayItem::Kind::Rect && i.rect.w == w && i.rect.h == h;
    });
    // Must hold before the iterator is dereferenced in the next check.
    ASSERT_NE(backdrop, items.end());
    EXPECT_EQ(backdrop->color.a, 255);
    EXPECT_GT(backdrop - items.begin(), indexOfText(items, "Test Ad"));
    const int marking = indexOfText(items, "TEST ADVERTISEMENT");
    const int countdown = indexOfText(items, "Reward in 4 s");
    const int close = indexOfText(items, "X");
    ASSERT_GE(marking, 0);
    ASSERT_GE(countdown, 0);
    ASSERT_GE(close, 0);
    EXPECT_GT(marking, backdrop - items.begin());
    // The X uses the same rectangle that presses are tested against, so what the player sees and
    // what reacts to a press stay together.
    EXPECT_EQ(items[close].rect.x, layout.closeControl.x);
    EXPECT_EQ(items[close].rect.w, layout.closeControl.w);
    EXPECT_EQ(items[countdown].rect.x, layout.countdown.x);
    for (const auto& item : items) EXPECT_TRUE(inside(item.rect, layout.fullScreen)) << item.text;
  }
}

TEST(AdOverlay, CountdownTextFollowsTheKindAndTheSecondsLeft) {
  struct Case {
    FullScreenKind kind;
    double left;
    std::string expected;
  };
  // Seconds are rounded up: 4.01 still reads 5, and 0.2 reads 1, so zero is reached only at the
  // end. There a rewarded ad changes its text, while an interstitial shows none. A landing page
  // has no countdown text even with 3 s left.
  const Case cases[] = {
      {FullScreenKind::Rewarded, 5.0, "Reward in 5 s"}, {FullScreenKind::Rewarded, 4.01, "Reward in 5 s"},
      {FullScreenKind::Rewarded, 0.2, "Reward in 1 s"}, {FullScreenKind::Rewarded, 0.0, "Reward earned"},
      {FullScreenKind::Interstitial, 2.5, "3 s"},       {FullScreenKind::Interstitial, 0.0, ""},
      {FullScreenKind::BannerLanding, 3.0, ""},
  };
  for (const Case& c : cases) {
    FullScreenView v = rewarded(c.left);
    v.kind = c.kind;
    EXPECT_EQ(adCountdownText(v), c.expected) << c.left;
  }
}

// The countdown wakes an idle window just past the moment its shown second changes, and never once nothing is
// left to count or no full-screen ad is up.
TEST(AdOverlay, NextChangeIsJustPastTheCountdownsNextWholeSecond) {
  // Infinity stands for no coming change, so a caller can take the minimum with its other wake-up
  // times without a special case.
  constexpr double kNever = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::optional<double> left;  // none: no full-screen ad
    double expected;
  };
  const Case cases[] = {
      {"4.3 s left: the 5 becomes a 4 in 0.3 s", 4.3, 0.3}, {"a whole 5 s left: a second to the 4", 5.0, 1.0},
      {"0.2 s left: the 1 goes in 0.2 s", 0.2, 0.2},        {"nothing left", 0.0, kNever},
      {"no full-screen ad", std::nullopt, kNever},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdScreen screen;
    if (c.left) screen.fullScreen = rewarded(*c.left);
    const double next = adOverlayNextChange(screen);
    if (c.expected == kNever) {
      EXPECT_EQ(next, kNever);
    } else {
      // Strictly later than the change, so that a wake-up does not land a rounding error early and
      // draw the old number again; at most 10 ms later, so the delay is not visible.
      EXPECT_GT(next, c.expected);
      EXPECT_LT(next, c.expected + 0.01);
    }
  }
}

TEST(AdOverlay, StampChangesWithTheScreenAndTheCountdownSecondOnly) {
  AdScreen screen;
  screen.fullScreen = rewarded(3.9);
  const auto a = adOverlayStamp(screen, 7);
  // 3.9 and 3.1 both round up to 4, so the drawing is the same and the stamp must be too. 2.9
  // rounds up to 3 and needs a redraw.
  screen.fullScreen->secondsLeft = 3.1;
  EXPECT_EQ(adOverlayStamp(screen, 7), a);
  screen.fullScreen->secondsLeft = 2.9;
  EXPECT_NE(adOverlayStamp(screen, 7), a);
  // The second argument alone also changes the stamp, even when the screen passed in is identical.
  EXPECT_NE(adOverlayStamp(screen, 8), adOverlayStamp(screen, 7));
}

}  // namespace
}  // namespace platform
