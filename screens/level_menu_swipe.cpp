// Turns held pointer movement over the level grid into page drags and swipe releases.
#include "screens/level_menu_swipe.h"

#include <algorithm>
#include <cmath>

#include "core/game_data.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/time.h"
#include "screens/level_menu.h"

namespace Quorvel_tangram {

namespace {

// Screen rectangle (window pixels, y down) of the object's rectangle.
bool containsOnScreen(const engine::Object& o, engine::Vec2 p) {
  auto* rect = o.getComponent<engine::RectTransform>();
  if (!rect) return false;
  const engine::CameraMapping cam = engine::CameraMapping::current();
  // The bounds start inverted so that the first corner replaces them; taking the minimum and
  // maximum makes the corner order and the direction of y irrelevant.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (engine::Vec3 c : rect->worldCorners()) {
    const engine::Vec3 s = cam.worldToScreen(c);
    x0 = std::fmin(x0, s.x), y0 = std::fmin(y0, s.y), x1 = std::fmax(x1, s.x), y1 = std::fmax(y1, s.y);
  }
  return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

// Reference pixels per window pixel.
float referencePerScreenPixel() {
  const engine::CameraMapping cam = engine::CameraMapping::current();
  const float longSide = std::max(cam.viewport.width, cam.viewport.height);
  // A long side of half kReferenceHeight gives 2, so one window pixel moves the pages two units;
  // an empty viewport gives 1 instead of dividing by zero.
  return longSide > 0 ? engine::kReferenceHeight / longSide : 1.0f;
}

}  // namespace

void LevelMenuSwipe::update() {
  LevelMenu* m = menu.get();
  if (!m) return;
  const engine::Vec2 p = engine::Input::pointerPosition();
  if (engine::Input::pointerDown()) {
    GameData* data = GameData::getInstance();
    // Decided once per press: a press that fails these tests stays ignored until the next one,
    // even if the pointer later enters the grid.
    tracking_ = !data->isLock && data->currentScene == sceneIndex::kLevelSelection && m->pages > 1 &&
                containsOnScreen(object(), p);
    swiping_ = false;
    start_ = p;
    lastX_ = p.x;
    speed_ = 0;
    return;
  }
  if (!tracking_) return;
  const float scale = referencePerScreenPixel();
  // Unscaled time keeps the speed right when the game's time scale changes, and the floor prevents
  // a division by zero.
  const float dt = std::fmax(engine::Time::unscaledDeltaTime(), 1e-4f);
  if (engine::Input::pointerHeld()) {
    if (!swiping_ && std::fabs(p.x - start_.x) > kSlop) {
      swiping_ = true;
      // Going back to the press position makes the first drag step include the travel spent
      // reaching kSlop, so the page catches up with the finger.
      lastX_ = start_.x;
    }
    if (swiping_) {
      const float dx = (p.x - lastX_) * scale;
      // Each frame averages the old speed with the new one: a steady 1000 from rest reads 500,
      // 750, 875. Holding still halves it each frame, so a drag that pauses before release counts
      // as slow.
      speed_ = 0.5f * speed_ + 0.5f * dx / dt;
      if (dx != 0) m->move(dx);
    }
    lastX_ = p.x;
    return;
  }
  // Released.
  tracking_ = false;
  // The press never passed kSlop, so no page has moved and there is nothing to settle.
  if (!swiping_) return;
  swiping_ = false;
  const float dx = (p.x - lastX_) * scale;
  if (dx != 0) m->move(dx);
  // Dividing by the reference width gives widths per second, the unit of swipePage's threshold of
  // 1. The last move comes first because swipePage reads the container's position.
  m->swipePage(speed_ / engine::kReferenceWidth);
}

}  // namespace Quorvel_tangram
