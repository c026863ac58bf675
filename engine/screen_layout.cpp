// Canvas size for the window's shape, safe-area insets in canvas units, and the layout pass.
#include "engine/screen_layout.h"

#include <algorithm>
#include <string>

#include "engine/camera.h"
#include "engine/internal/engine_state.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace engine {

namespace {
// Window pixels per reference pixel: the reference frame, turned on a landscape window, fits the window.
float windowScale(int w, int h) {
  const Rect frame = referenceFrame(w, h);
  return std::max(frame.width, frame.height) / kReferenceHeight;
}
}  // namespace

Vec2 canvasSize(int windowWidth, int windowHeight) {
  if (windowWidth <= 0 || windowHeight <= 0) return {kReferenceWidth, kReferenceHeight};
  const float s = windowScale(windowWidth, windowHeight);
  const bool turned = windowWidth > windowHeight;
  const float minW = turned ? kReferenceHeight : kReferenceWidth, minH = turned ? kReferenceWidth : kReferenceHeight;
  // Never below the reference frame, whatever the float division leaves.
  return {std::max(minW, static_cast<float>(windowWidth) / s), std::max(minH, static_cast<float>(windowHeight) / s)};
}

bool landscapeWindow() {
  const EngineState* st = stateOrNull();
  return st && st->windowW > st->windowH;
}

Vec2 currentCanvasSize() {
  const EngineState* st = stateOrNull();
  return st ? canvasSize(st->windowW, st->windowH) : Vec2{kReferenceWidth, kReferenceHeight};
}

SafeInsets safeInsetsInCanvasUnits() {
  const EngineState* st = stateOrNull();
  if (!st || st->windowW <= 0 || st->windowH <= 0) return {};
  const float s = windowScale(st->windowW, st->windowH);
  const SafeInsets& in = st->safeInsets;
  return {in.top / s, in.right / s, in.bottom / s, in.left / s};
}

void applyScreenLayout() {
  EngineState* st = stateOrNull();
  if (!st) return;
  const Vec2 size = currentCanvasSize();
  std::vector<Object*> roots;
  auto collect = [&](Scene& scene) {
    for (Object* r : scene.roots()) roots.push_back(r);
  };
  for (auto& scene : st->scenes) collect(*scene);
  if (st->persistent) collect(*st->persistent);
  for (Object* root : roots) {
    if (root->isDestroying()) continue;
    // Every canvas root takes the window's shape; the anchored rectangles under it follow.
    if (root->getComponent<Canvas>())
      if (auto* rt = root->getComponent<RectTransform>()) rt->setSize(size);
    layoutTree(*root);
  }
  for (Object* root : roots)
    if (!root->isDestroying()) root->broadcastMessage(kScreenLayoutMessage);
}

}  // namespace engine
