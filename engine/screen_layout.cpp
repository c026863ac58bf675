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
// Window pixels per reference pixel: the reference frame fits the window's narrow side.
float windowScale(int w, int h) {
  return std::min(static_cast<float>(w) / kReferenceWidth, static_cast<float>(h) / kReferenceHeight);
}
}  // namespace

Vec2 canvasSize(int windowWidth, int windowHeight) {
  if (windowWidth <= 0 || windowHeight <= 0) return {kReferenceWidth, kReferenceHeight};
  const float s = windowScale(windowWidth, windowHeight);
  // Never below the reference frame, whatever the float division leaves.
  const float w = static_cast<float>(windowWidth) / s, h = static_cast<float>(windowHeight) / s;
  return {std::max(kReferenceWidth, w), std::max(kReferenceHeight, h)};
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
