// The fixture's widget tap: the centre of the object's rectangle on screen.
#include "tests/support/game_fixture.h"

#include <algorithm>

#include "engine/rect_transform.h"

namespace game_test {

void GameTest::tapObject(const char* name) {
  // A failed assertion here leaves only this helper; the calling test runs on.
  engine::Object* o = engine::find(name);
  ASSERT_NE(o, nullptr) << name;
  tapObject(o);
}

void GameTest::tapObject(engine::Object* o) {
  ASSERT_NE(o, nullptr);
  auto* rect = o->getComponent<engine::RectTransform>();
  ASSERT_NE(rect, nullptr) << o->name();
  // The bounds start inside out, so the first corner replaces all four. Taking minimum and maximum
  // makes the corner order and the downward screen y irrelevant.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (engine::Vec3 c : rect->worldCorners()) {
    const engine::Vec2 s = toScreen(c);
    x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
  }
  const engine::Vec2 centre{(x0 + x1) / 2, (y0 + y1) / 2};
  // Each call steps one frame, so the tap spans two.
  press(centre);
  release(centre);
}

}  // namespace game_test
