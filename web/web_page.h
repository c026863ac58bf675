// The page around the game: links, the back button, leaving, news from outside the frames.
#pragma once

#include <string>

namespace Quorvel_tangram::web {

/// CSS pixels per millimetre on a phone's screen: 24 CSS px, the reach of a finger, make 4 mm.
inline constexpr float kCssPixelsPerMillimetre = 6;
/// The canvas's drawable pixels (the game's window pixels) per CSS pixel; 1 when it cannot tell.
float drawablePixelsPerCssPixel();

/// The canvas's size in CSS pixels.
void viewportSize(int& width, int& height);
/// Opens url in a new tab of the browser; the game keeps running in this one.
bool openInNewTab(const std::string& url);

/// Goes back to the page before this one in the browser's history; false when there is none.
bool leavePage();

/// Something came from outside the frames (a fetch completed, the back button): the next browser
/// frame runs even when the game is idle, and the news listener is told at once.
void notePageNews();
/// Called by notePageNews: wakes a page that asks for no frames while idle.
void setNewsListener(void (*listener)());
/// Whether news came since the last call.
bool takePageNews();
/// Whether news came that takePageNews has not taken yet (the frame that brought it keeps the page awake).
bool pageNewsWaiting();

}  // namespace Quorvel_tangram::web
