// Screen mapping and screen rectangles of objects.
#include "engine/sdl/screen_map.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/widgets.h"

namespace engine::sdl {

ScreenMap ScreenMap::forWindow(int width, int height) {
  ScreenMap m;
  m.viewport = letterbox(width, height);
  m.overlayScale = m.viewport.height / kReferenceHeight;
  m.camera = Engine::hasCurrent() ? Camera::main() : nullptr;
  return m;
}

Vec2 ScreenMap::toScreen(Vec3 p, bool overlay) const {
  (void)overlay;
  if (camera) {
    Vec3 s = camera->worldToScreenPoint(p);
    return {s.x, s.y};
  }
  // The reference canvas is centred on the world origin at 192 reference pixels per world unit.
  float rx = kReferenceWidth * 0.5f + p.x * kReferencePixelsPerUnit;
  float ry = kReferenceHeight * 0.5f - p.y * kReferencePixelsPerUnit;
  return {viewport.x + rx * overlayScale, viewport.y + ry * overlayScale};
}

float ScreenMap::pixelsPerUnit(bool overlay) const {
  (void)overlay;
  if (camera) return camera->pixelsPerUnit();
  return kReferencePixelsPerUnit * overlayScale;
}

bool inOverlayCanvas(const Object& object) {
  for (const Object* o = &object; o; o = o->parent())
    if (auto* c = o->getComponent<Canvas>()) return c->mode == Canvas::Mode::Overlay;
  return false;
}

std::optional<Rect> screenRect(const Object& object, const ScreenMap& map) {
  const bool overlay = inOverlayCanvas(object);
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  auto add = [&](Vec3 world) {
    Vec2 s = map.toScreen(world, overlay);
    if (!any) {
      minX = maxX = s.x;
      minY = maxY = s.y;
      any = true;
    } else {
      minX = std::min(minX, s.x);
      maxX = std::max(maxX, s.x);
      minY = std::min(minY, s.y);
      maxY = std::max(maxY, s.y);
    }
  };
  if (auto* rt = object.getComponent<RectTransform>()) {
    for (const Vec3& c : rt->worldCorners()) add(c);
  } else {
    for (auto* r : object.getComponents<Renderer>()) {
      if (!r->enabled()) continue;
      Bounds b = r->worldBounds();
      Vec3 lo = b.min(), hi = b.max();
      add(lo);
      add(hi);
    }
  }
  if (!any) return std::nullopt;
  return Rect{minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine::sdl
