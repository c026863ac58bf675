// Camera conversions: the reference frame (turned on landscape windows), world ↔ screen round trips at several window
// sizes.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace {

using engine::Vec3;

// One window size and the letterbox worked out for it by hand. The rectangle is in window pixels
// with y counted from the top, and the tests derive their expected scale from it too, so a wrong
// rectangle also shifts the other expectations.
struct WindowCase {
  int w, h;
  engine::Rect viewport;  // expected letterbox
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WindowCase; failures then name the window as 800x600 instead of dumping raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class CameraTest : public ::testing::TestWithParam<WindowCase> {
 protected:
  // The members are built before this body runs, so the engine already exists when the object is
  // created. At z -10 the camera sees the plane z = 0 from a distance of 10, which the depth
  // checks rely on.
  CameraTest() {
    Object* o = engine::Object::create("gameCam");
    o->transform().setPosition({0, 0, -10});
    cam = o->addComponent<engine::Camera>();
  }
  using Object = engine::Object;
  engine::Engine eng;
  engine::Camera* cam;
};

TEST_P(CameraTest, ViewportLetterboxesReferenceFrame) {
  const WindowCase c = GetParam();
  eng.setWindowSize(c.w, c.h);
  const engine::Rect vp = cam->viewport();
  EXPECT_NEAR(vp.x, c.viewport.x, 1e-3);
  EXPECT_NEAR(vp.y, c.viewport.y, 1e-3);
  EXPECT_NEAR(vp.width, c.viewport.width, 1e-3);
  EXPECT_NEAR(vp.height, c.viewport.height, 1e-3);
  // Ten world units fill the frame's long side (its height on a portrait window, its width on a
  // landscape one), so a reference pixel keeps its size when the window turns.
  const float ppu = std::max(c.viewport.width, c.viewport.height) / 10;
  EXPECT_NEAR(cam->pixelsPerUnit(), ppu, 1e-4);
  // World y points up and screen y down, so the highest visible point lands on the viewport's
  // smallest y. At 800x600 the scale is 80 px per unit, and 450 / 80 / 2 = 2.8125 units up gives y
  // 75.
  const Vec3 top = cam->worldToScreenPoint({0, c.viewport.height / ppu / 2, 0});
  EXPECT_NEAR(top.y, c.viewport.y, 1e-3);
  EXPECT_NEAR(top.x, c.w / 2.0f, 1e-3);
  const Vec3 corner = cam->worldToScreenPoint({-c.viewport.width / ppu / 2, -c.viewport.height / ppu / 2, 0});
  EXPECT_NEAR(corner.x, c.viewport.x, 1e-2);
  EXPECT_NEAR(corner.y, c.viewport.y + c.viewport.height, 1e-2);
  EXPECT_NEAR(corner.z, 10, 1e-6) << "screen z is the distance in front of the camera";
}

TEST_P(CameraTest, WorldScreenRoundTrip) {
  const WindowCase c = GetParam();
  eng.setWindowSize(c.w, c.h);
  // The last point lies outside the view and behind the z = 0 plane, as the conversions must not
  // clamp. Screen z carries the depth, 13 for that point, and without it the way back could not
  // recover world z.
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1.25f, -3.5f, 0}, Vec3{-2.8f, 4.9f, -0.02f}, Vec3{7, -9, 3}}) {
    const Vec3 s = cam->worldToScreenPoint(p);
    const Vec3 back = cam->screenToWorldPoint(s);
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    EXPECT_NEAR(back.z, p.z, 1e-4);
  }
  // Screen → world → screen from pixels inside and outside the letterbox.
  for (engine::Vec2 px : {engine::Vec2{0, 0}, engine::Vec2{c.w * 0.3f, c.h * 0.7f}, engine::Vec2{c.w - 1.0f, 2.0f}}) {
    // Depth 10 puts the result on the plane z = 0. At 800x600 pixel (0, 0) is in the band above
    // the viewport, so the mapping has to run on past the letterbox.
    const Vec3 w = cam->screenToWorldPoint({px.x, px.y, 10});
    EXPECT_NEAR(w.z, 0, 1e-5);
    const Vec3 s = cam->worldToScreenPoint(w);
    EXPECT_NEAR(s.x, px.x, 1e-3);
    EXPECT_NEAR(s.y, px.y, 1e-3);
  }
}

// Each row runs through both parameterized tests. For 780x360 the turned 960x540 frame scales by
// the smaller of 780 / 960 and 360 / 540, giving 640x360, and the 140 px left over split into 70
// on each side.
INSTANTIATE_TEST_SUITE_P(Windows, CameraTest,
                         ::testing::Values(WindowCase{540, 960, {0, 0, 540, 960}},
                                           WindowCase{1080, 1920, {0, 0, 1080, 1920}},
                                           WindowCase{800, 600, {0, 75, 800, 450}},  // turned, fits the width
                                           WindowCase{500, 1200, {0, 155.5556f, 500, 888.8889f}},  // a tall phone
                                           WindowCase{1920, 1080, {0, 0, 1920, 1080}},             // turned
                                           WindowCase{780, 360, {70, 0, 640, 360}}));

TEST(CameraMain, FindsGameCamAndFollowsCameraPosition) {
  engine::Engine eng;
  EXPECT_EQ(engine::Camera::main(), nullptr);
  engine::Object::create("other")->addComponent<engine::Camera>();
  auto* o = engine::Object::create("gameCam");
  auto* cam = o->addComponent<engine::Camera>();
  EXPECT_EQ(engine::Camera::main(), cam) << "gameCam wins over other cameras";
  o->transform().setPosition({2, 1, -10});
  // 540x960: 96 px per unit, the camera's own position sits at the window centre.
  const Vec3 s = cam->worldToScreenPoint({3, 1, 0});
  EXPECT_NEAR(s.x, 270 + 96, 1e-3);
  EXPECT_NEAR(s.y, 480, 1e-3);
  // The size is half the visible height: 2.5 shows 5 units over 960 px, hence 192 px per unit, and
  // 540 / 192 = 2.8125 units across.
  cam->setOrthographicSize(2.5f);
  EXPECT_NEAR(cam->pixelsPerUnit(), 192, 1e-3);
  const engine::Rect view = cam->worldView();
  EXPECT_NEAR(view.height, 5, 1e-5);
  EXPECT_NEAR(view.width, 5.625f / 2, 1e-5);
}

TEST(CameraMain, CanvasUnitsMatchReferencePixels) {
  engine::Engine eng;
  auto* o = engine::Object::create("gameCam");
  o->transform().setPosition({0, 0, -10});
  auto* cam = o->addComponent<engine::Camera>();
  eng.setWindowSize(1080, 1920);
  engine::Object* canvas = engine::Scenes::activeScene()->canvas();
  engine::Object* button = engine::Object::create("btn", canvas);
  // Canvas coordinates start at the centre with y up, and in this window one unit is one pixel:
  // 540 - 440 = 100 and 960 - 910 = 50.
  button->transform().setLocalPosition({-540 + 100, 960 - 50, 0});  // 100 px from the left, 50 from the top
  const Vec3 s = cam->worldToScreenPoint(button->transform().position());
  EXPECT_NEAR(s.x, 100, 1e-2);
  EXPECT_NEAR(s.y, 50, 1e-2);
}

}  // namespace

namespace {

// Each step changes one thing that decides the lookup, then asks again, so an answer remembered
// from before the change would fail.
TEST(CameraMain, LookupFollowsChangesOfTheTree) {
  engine::Engine eng;
  EXPECT_EQ(engine::Camera::main(), nullptr);
  auto* other = engine::Object::create("cam2");
  auto* second = other->addComponent<engine::Camera>();
  EXPECT_EQ(engine::Camera::main(), second) << "made after a lookup that found none";
  auto* o = engine::Object::create("x");
  auto* cam = o->addComponent<engine::Camera>();
  EXPECT_EQ(engine::Camera::main(), second);
  o->setName("gameCam");
  EXPECT_EQ(engine::Camera::main(), cam) << "a rename makes it the game camera";
  cam->setEnabled(false);
  EXPECT_EQ(engine::Camera::main(), second);
  cam->setEnabled(true);
  o->setActive(false);
  EXPECT_EQ(engine::Camera::main(), second);
  o->setActive(true);
  EXPECT_EQ(engine::Camera::main(), cam);
  // The step runs before the next lookup, so this checks the state after a frame, not right after
  // the call.
  engine::destroy(o);
  eng.step(0.01f);
  EXPECT_EQ(engine::Camera::main(), second);
}

}  // namespace
