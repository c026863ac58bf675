// Touch areas: a small widget takes presses through an area larger than its drawing; competing areas
// go to the nearer drawing; areas lie over what is drawn beneath them, never over what is drawn above.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace {

using engine::Object;
using engine::PointerEvent;
using engine::Vec2;

// A 540 x 960 window shows the 1080-unit canvas at half size, centred on (270, 480).
class TouchAreaTest : public ::testing::Test {
 protected:
  TouchAreaTest() {
    Object* cam = Object::create("gameCam");
    cam->transform().setPosition({0, 0, -10});
    cam->addComponent<engine::Camera>();
    canvas = engine::Scenes::activeScene()->canvas();
    canvas->getComponent<engine::Canvas>()->mode = engine::Canvas::Mode::Overlay;
    eng.step(1.0f / 60);
  }

  // A button drawn size (canvas units) at x, y under parent, touched through at least 150 x 150 units
  // (75 window pixels) when small.
  engine::Button* button(const std::string& name, Object* parent, Vec2 size, float x, float y, bool small = true) {
    Object* o = Object::create(name, parent);
    o->addComponent<engine::RectTransform>(size);
    o->transform().setLocalPosition({x, y, 0});
    o->addComponent<engine::Image>();
    auto* b = o->addComponent<engine::Button>();
    if (small) b->minTouchSize = {150, 150};
    b->onClick.addListener([this, name] { clicked += name + " "; });
    return b;
  }

  void tap(float x, float y, float releaseX, float releaseY) {
    eng.queuePointer({PointerEvent::Type::Press, x, y});
    eng.step(1.0f / 60);
    eng.queuePointer({PointerEvent::Type::Release, releaseX, releaseY});
    eng.step(1.0f / 60);
  }
  void tap(float x, float y) { tap(x, y, x, y); }
  std::string takeClicks() { return std::exchange(clicked, ""); }

  engine::Engine eng;
  Object* canvas = nullptr;
  std::string clicked;
};

TEST_F(TouchAreaTest, ASmallButtonIsPressedThroughItsTouchAreaUpToItsEdge) {
  // Drawn 20 x 20 px around (220, 480); touched through 75 x 75 px: x 182.5..257.5, y 442.5..517.5.
  engine::Button* b = button("dot", canvas, {40, 40}, -100, 0);
  const auto touch = engine::touchRectOnScreen(*b);
  ASSERT_TRUE(touch.has_value());
  EXPECT_NEAR(touch->width, 75, 0.01);
  EXPECT_NEAR(touch->height, 75, 0.01);
  EXPECT_NEAR(touch->x, 182.5, 0.01);
  struct Case {
    float x, y;
    const char* expected;
  };
  const Case cases[] = {{220, 480, "dot "}, {183, 480, "dot "}, {257, 480, "dot "}, {220, 443, "dot "},
                        {220, 517, "dot "}, {182, 480, ""},     {258, 480, ""},     {220, 519, ""}};
  for (const Case& c : cases) {
    tap(c.x, c.y);
    EXPECT_EQ(takeClicks(), c.expected) << "tap at " << c.x << ", " << c.y;
  }
}

TEST_F(TouchAreaTest, WhereTwoTouchAreasMeetThePressGoesToTheNearerDrawing) {
  // Drawn 20 px wide at 235..255 and 285..305; the areas (75 px) overlap over 257.5..282.5.
  button("left", canvas, {40, 40}, -50, 0);
  button("right", canvas, {40, 40}, 50, 0);
  struct Case {
    float x;
    const char* expected;
  };
  const Case cases[] = {{262, "left "},  {268, "left "}, {272, "right "},
                        {280, "right "}, {250, "left "}, {290, "right "}};
  for (const Case& c : cases) {
    tap(c.x, 480);
    EXPECT_EQ(takeClicks(), c.expected) << "tap at x " << c.x;
  }
}

TEST_F(TouchAreaTest, APressOnAControlsDrawingGoesToItEvenUnderANeighboursArea) {
  // Drawn at 247.5..267.5 and 272.5..292.5: the right one's area (245..320), above, covers the left's drawing.
  button("left", canvas, {40, 40}, -25, 0);
  button("right", canvas, {40, 40}, 25, 0);
  tap(250, 480);
  EXPECT_EQ(takeClicks(), "left ");
  tap(246, 480);  // off both drawings: the nearer, the left one
  EXPECT_EQ(takeClicks(), "left ");
  tap(271, 480);  // between the drawings, nearer the right one
  EXPECT_EQ(takeClicks(), "right ");
}

TEST_F(TouchAreaTest, TouchAreasLieOverTheBackdropButNeverOverWhatIsDrawnAbove) {
  // A full-screen press blocker, a small button on it, then a plain overlay image beside the button.
  engine::Button* backdrop = button("backdrop", canvas, {1080, 1920}, 0, 0, false);
  backdrop->showsPressed = false;  // a press blocker, as a dialog's dimmed ground
  button("small", backdrop->object().parent(), {40, 40}, -100, 0);
  Object* cover = Object::create("cover", canvas);
  cover->addComponent<engine::RectTransform>(Vec2{60, 200});
  cover->transform().setLocalPosition({-30, 0, 0});  // x 240..270 px: over the right of the small one's area
  cover->addComponent<engine::Image>();
  eng.step(1.0f / 60);
  tap(190, 480);  // in the small button's area, on the backdrop
  EXPECT_EQ(takeClicks(), "small ");
  tap(250, 480);  // in the small button's area, but on the cover drawn above it
  EXPECT_EQ(takeClicks(), "");
  tap(100, 200);  // far from any touch area: the backdrop swallows it
  EXPECT_EQ(takeClicks(), "backdrop ");
}

TEST_F(TouchAreaTest, TheSizeIsInCanvasUnitsWhateverScalesTheWidget) {
  // Under a parent drawn at twice its size, a 40-unit button shows 40 px wide; its area stays 75 px.
  Object* group = Object::create("group", canvas);
  group->transform().setLocalScale({2, 2, 1});
  engine::Button* b = button("scaled", group, {40, 40}, 0, 0);
  const auto touch = engine::touchRectOnScreen(*b);
  ASSERT_TRUE(touch.has_value());
  EXPECT_NEAR(touch->width, 75, 0.01);
  EXPECT_NEAR(touch->height, 75, 0.01);
  // A button already larger than its smallest touch size keeps its drawn rectangle.
  engine::Button* big = button("big", group, {200, 100}, 0, 200);
  const auto bigTouch = engine::touchRectOnScreen(*big);
  ASSERT_TRUE(bigTouch.has_value());
  EXPECT_NEAR(bigTouch->width, 200, 0.01);
  EXPECT_NEAR(bigTouch->height, 100, 0.01);
}

TEST_F(TouchAreaTest, AReleaseAnywhereInTheTouchAreaClicksAndAToggleHasOneToo) {
  button("dot", canvas, {40, 40}, -100, 0);
  tap(220, 480, 255, 510);  // slid off the drawing, still in the area
  EXPECT_EQ(takeClicks(), "dot ");
  tap(220, 480, 262, 480);  // slid out of the area: no click, as with any button
  EXPECT_EQ(takeClicks(), "");

  Object* o = Object::create("switch", canvas);
  o->addComponent<engine::RectTransform>(Vec2{200, 100});
  o->transform().setLocalPosition({0, -400, 0});  // drawn 100 x 50 px around (270, 680)
  o->addComponent<engine::Image>();
  auto* toggle = o->addComponent<engine::Toggle>();
  toggle->minTouchSize = {150, 150};
  eng.step(1.0f / 60);
  EXPECT_EQ(engine::widgetAt({270, 715}), toggle);  // 35 px under the centre: inside 75 px, outside 50
  tap(270, 715);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(engine::widgetAt({270, 719}), nullptr);
}

}  // namespace
