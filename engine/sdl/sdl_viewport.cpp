// Letterbox arithmetic, kept apart from SDL so it can be checked without a window.
#include "engine/sdl/sdl_viewport.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

Viewport letterbox(int windowWidth, int windowHeight, int referenceWidth, int referenceHeight) {
  Viewport v;
  if (windowWidth <= 0 || windowHeight <= 0 || referenceWidth <= 0 || referenceHeight <= 0) return v;
  v.scale = std::min(double(windowWidth) / referenceWidth, double(windowHeight) / referenceHeight);
  v.w = std::clamp(int(std::lround(referenceWidth * v.scale)), 1, windowWidth);
  v.h = std::clamp(int(std::lround(referenceHeight * v.scale)), 1, windowHeight);
  v.x = (windowWidth - v.w) / 2;
  v.y = (windowHeight - v.h) / 2;
  return v;
}

}  // namespace engine::sdl
