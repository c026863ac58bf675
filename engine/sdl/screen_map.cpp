// Screen mapping and screen rectangles of objects.
#include "engine/sdl/screen_map.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/widgets.h"

namespace engine::sdl {

// Maps world points to window pixels and builds objects' screen rectangles from them. forWindow
// takes camera and mapping from the current Engine, or keeps the defaults without one, then sets
// the viewport to the reference frame of the given window; toScreen, and screenRect through it,
// use that mapping.
ScreenMap ScreenMap::forWindow(int width, int height) {
  ScreenMap m;
  if (Engine::hasCurrent()) {
    m.camera = Camera::main();
    m.mapping = CameraMapping::current();
  }
  m.mapping.viewport = referenceFrame(width, height);
  m.viewport = m.mapping.viewport;
  return m;
}

Vec2 ScreenMap::toScreen(Vec3 p) const {
  Vec3 s = mapping.worldToScreen(p);
  return {s.x, s.y};
}

float ScreenMap::pixelsPerUnit() const { return mapping.pixelsPerUnit(); }

bool inOverlayCanvas(const Object& object) {
  // Starts at the object itself and stops at the nearest Canvas, whose mode alone decides,
  // whatever canvases lie above it.
  for (const Object* o = &object; o; o = o->parent())
    if (auto* c = o->getComponent<Canvas>()) return c->mode == Canvas::Mode::Overlay;
  return false;
}

std::optional<Rect> screenRect(const Object& object, const ScreenMap& map) {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  auto add = [&](Vec3 world) {
    Vec2 s = map.toScreen(world);
    // The first point seeds both bounds; otherwise the initial zeros would stretch the rectangle
    // to the window's corner.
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
      add(b.min());
      add(b.max());
    }
  }
  if (!any) return std::nullopt;
  return Rect{minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine::sdl
