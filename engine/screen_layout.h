// The canvas's shape for the window, the window's safe-area insets, and laying every canvas out again.
#pragma once

#include <string_view>

#include "engine/math.h"

namespace engine {

/// Insets of the window that a phone covers (notch, rounded corners, home bar), in window pixels.
struct SafeInsets {
  float top = 0, right = 0, bottom = 0, left = 0;
  constexpr bool operator==(const SafeInsets&) const = default;
};

/// A canvas's size in reference pixels for a window: on a portrait window 1080 wide (taller ones grow in
/// height), 1920 high when it is wider than 9:16 (it grows in width); on a landscape window the same
/// turned: 1080 high (wider ones grow in width) or 1920 wide. A reference pixel is thus as large on a
/// screen held in landscape as in portrait, and a board keeps its size when the phone turns.
Vec2 canvasSize(int windowWidth, int windowHeight);
/// Whether the current window is wider than high: rectangles with landscape anchors use them.
bool landscapeWindow();
/// The canvas size for the current window (1080 x 1920 without an engine).
Vec2 currentCanvasSize();
/// The current window's safe-area insets in reference pixels (canvas units).
SafeInsets safeInsetsInCanvasUnits();

/// Sent (broadcast) to every loaded scene's roots once the canvases were laid out for a new window
/// shape or new safe-area insets, so components that place things by code place them again.
inline constexpr std::string_view kScreenLayoutMessage = "OnScreenLayout";

/// Sizes every scene's canvas for the current window, lays out the anchored rectangles under it, then
/// sends kScreenLayoutMessage. The engine calls it when the window's size or insets change.
void applyScreenLayout();

}  // namespace engine
