// Screen visibility of drawn things, measured against the window's area in world units.
#include "engine/internal/visibility.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/internal/engine_state.h"
#include "engine/object.h"
#include "engine/rect_transform.h"

namespace engine {

namespace {
// The window in world units (x, y), through the current camera mapping.
void windowWorld(float& x0, float& y0, float& x1, float& y1) {
  const EngineState& st = state();
  const CameraMapping m = CameraMapping::current();
  const Vec3 a = m.screenToWorld({0, 0, 0});
  const Vec3 b = m.screenToWorld({static_cast<float>(st.windowW), static_cast<float>(st.windowH), 0});
  // Sorted on each axis because the mapping may turn an axis round, so screen corner (0, 0) need
  // not be the world minimum that the overlap test relies on.
  x0 = std::min(a.x, b.x);
  x1 = std::max(a.x, b.x);
  y0 = std::min(a.y, b.y);
  y1 = std::max(a.y, b.y);
}
}  // namespace

bool boundsOnScreen(const Bounds& b) {
  // With no engine there is no window to measure, so everything counts as visible.
  if (!stateOrNull()) return true;
  float x0, y0, x1, y1;
  windowWorld(x0, y0, x1, y1);
  const Vec3 lo = b.min(), hi = b.max();
  // Touching edges count as overlap, and z is ignored: with a window spanning x 0..10, a box
  // spanning 10..12 still passes.
  return lo.x <= x1 && hi.x >= x0 && lo.y <= y1 && hi.y >= y0;
}

bool rectOnScreen(const RectTransform& rect) {
  auto c = rect.worldCorners();
  Vec3 lo = c[0], hi = c[0];
  for (const Vec3& p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return boundsOnScreen(Bounds::fromMinMax(lo, hi));
}

bool subtreeOnScreen(const Object& object) {
  // Reads only the object's own flag; inactive ancestors are not noticed here.
  if (!object.activeSelf()) return false;
  for (auto& c : object.components()) {
    if (!c->enabled()) continue;
    // An empty answer means the component has no say, so it is passed over like a false one.
    if (auto shown = c->onScreen(); shown && *shown) return true;
  }
  for (size_t i = 0; i < object.childCount(); ++i)
    if (subtreeOnScreen(*object.child(i))) return true;
  return false;
}

}  // namespace engine
