// Input: pointer events reach widgets first, then the nearest handling ancestor of the world hit;
// drags every frame while held; the back key is down for one frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/widgets.h"

namespace {

using engine::Object;
using engine::PointerEvent;
using engine::Vec2;
using engine::Vec3;

// Notes every pointer call with the screen position it saw.
struct Touch : engine::Component, engine::PointerHandler {
  std::vector<std::string>* log;
  void onPointerDown(const engine::PointerEventData& d) override { put("down", d); }
  void onPointerDrag(const engine::PointerEventData& d) override { put("drag", d); }
  void onPointerUp(const engine::PointerEventData& d) override { put("up", d); }
  void put(const char* what, const engine::PointerEventData& d) {
    log->push_back(std::string(what) + " " + std::to_string(static_cast<int>(d.screenPosition.x)) + "," +
                   std::to_string(static_cast<int>(d.screenPosition.y)));
  }
};

class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    // 540x960: 96 px per world unit, world origin at (270, 480).
    Object* cam = Object::create("gameCam");
    cam->transform().setPosition({0, 0, -10});
    cam->addComponent<engine::Camera>();
    // A piece: a handler on the piece, the collider on its child "Colliders".
    piece = Object::create("piece");
    touch = piece->addComponent<Touch>();
    touch->log = &log;
    Object* colliders = Object::create("Colliders", piece);
    box = colliders->addComponent<engine::BoxCollider>();
    box->setSize({2, 2, 0});  // world x, y in -1..1: screen 174..366, 384..576
    eng.step(1.0f / 60);
  }
  void press(float x, float y) { eng.queuePointer({PointerEvent::Type::Press, x, y}); }
  void move(float x, float y) { eng.queuePointer({PointerEvent::Type::Move, x, y}); }
  void release(float x, float y) { eng.queuePointer({PointerEvent::Type::Release, x, y}); }
  void frame() { eng.step(1.0f / 60); }

  // An overlay-canvas button of 200x100 reference px centred on the screen centre.
  engine::Button* makeButton(int* clicks) {
    Object* canvas = engine::Scenes::activeScene()->canvas();
    canvas->getComponent<engine::Canvas>()->mode = engine::Canvas::Mode::Overlay;
    Object* b = Object::create("btnStart", canvas);
    b->addComponent<engine::RectTransform>(Vec2{200, 100});
    b->addComponent<engine::Image>();
    auto* btn = b->addComponent<engine::Button>();
    btn->onClick.addListener([clicks] { ++*clicks; });
    return btn;
  }

  engine::Engine eng;
  std::vector<std::string> log;
  Object* piece;
  Touch* touch;
  engine::BoxCollider* box;
};

using V = std::vector<std::string>;

TEST_F(InputTest, PressDragReleaseReachNearestHandlingAncestor) {
  press(270, 480);
  frame();
  EXPECT_EQ(log, V{"down 270,480"});
  move(300, 500);
  frame();
  frame();  // held without moving: a drag every frame
  move(320, 510);
  release(320, 510);
  frame();
  EXPECT_EQ(log, (V{"down 270,480", "drag 300,500", "drag 300,500", "drag 320,510", "up 320,510"}));
  frame();
  EXPECT_EQ(log.size(), 5u) << "nothing after the release";
}

TEST_F(InputTest, NearestColliderAlongPlusZWinsAndHitPointIsReported) {
  // A second piece in front (smaller z is nearer the camera at z = -10).
  struct Front : engine::Component, engine::PointerHandler {
    Vec3 hit;
    int downs = 0;
    void onPointerDown(const engine::PointerEventData& d) override {
      ++downs;
      hit = d.worldPoint;
    }
  };
  Object* front = Object::create("front");
  front->transform().setPosition({0.5f, 0, -0.02f});
  auto* f = front->addComponent<Front>();
  front->addComponent<engine::BoxCollider>()->setSize({1, 1, 0});
  press(270 + 48, 480);  // world (0.5, 0): both boxes lie under it
  release(270 + 48, 480);
  frame();
  EXPECT_EQ(f->downs, 1);
  EXPECT_NEAR(f->hit.x, 0.5f, 1e-4);
  EXPECT_NEAR(f->hit.z, -0.02f, 1e-4);
  EXPECT_TRUE(log.empty()) << "the piece behind gets nothing";
  front->transform().setPosition({0.5f, 0, 0.02f});  // now behind the first piece
  press(270 + 48, 480);
  release(270 + 48, 480);
  frame();
  EXPECT_EQ(f->downs, 1);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(InputTest, MissesAndDisabledCollidersGetNothing) {
  press(10, 10);
  release(10, 10);
  frame();
  box->setEnabled(false);
  press(270, 480);
  release(270, 480);
  frame();
  EXPECT_TRUE(log.empty());
  box->setEnabled(true);
  touch->setEnabled(false);  // no handler left on the way up
  press(270, 480);
  frame();
  EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, ButtonIsHitBeforeTheWorldAndClicksOnReleaseInside) {
  int clicks = 0;
  engine::Button* btn = makeButton(&clicks);
  // The button covers screen 220..320 x 455..505 over the piece: it wins.
  press(270, 480);
  release(272, 482);
  frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(log.empty());
  press(270, 480);
  frame();
  release(500, 900);  // let go outside: no click
  frame();
  EXPECT_EQ(clicks, 1);
  btn->setInteractable(false);
  press(270, 480);
  release(270, 480);
  frame();
  EXPECT_EQ(clicks, 1);
  // Outside the button but on the piece: the piece gets it.
  press(200, 560);
  release(200, 560);
  frame();
  EXPECT_EQ(log, (V{"down 200,560", "up 200,560"}));
}

TEST_F(InputTest, AButtonThatIsNotInteractableLooksAsleepTakesNoClickAndWakesWithItsColour) {
  int clicks = 0;
  engine::Button* btn = makeButton(&clicks);  // screen 220..320 x 455..505
  engine::Image* image = btn->object().getComponent<engine::Image>();
  image->setColor({0.8f, 0.4f, 0.2f, 1});
  eng.clearRedraw();
  btn->setInteractable(false);
  EXPECT_TRUE(eng.needsRedraw()) << "its new look is never drawn";
  const engine::Color asleep = engine::shownColor(*image);
  EXPECT_LT(asleep.r, 0.8f * 0.7f);
  EXPECT_GT(asleep.r, 0.8f * 0.3f) << "darker, still its own colour";
  EXPECT_FLOAT_EQ(asleep.a, 1) << "opaque, as drawn before";
  press(270, 480);
  frame();
  release(270, 480);
  frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(engine::shownColor(*image), asleep) << "a press on it shows nothing either";
  btn->setInteractable(true);
  EXPECT_EQ(engine::shownColor(*image), image->color());
  press(270, 480);
  frame();
  release(270, 480);
  frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, AHeldButtonOrToggleLooksPressedWhileTheFingerStaysOnIt) {
  int clicks = 0;
  engine::Button* btn = makeButton(&clicks);  // screen 220..320 x 455..505
  engine::Image* image = btn->object().getComponent<engine::Image>();
  image->setColor({0.8f, 0.4f, 0.2f, 1});
  EXPECT_FALSE(btn->isPressed());
  press(270, 480);
  frame();
  EXPECT_TRUE(btn->isPressed());
  const engine::Color held = engine::shownColor(*image);
  EXPECT_LT(held.r, 0.8f * 0.8f);
  EXPECT_LT(held.g, 0.4f * 0.8f);
  EXPECT_FLOAT_EQ(held.a, 1);
  EXPECT_GT(held.r, 0.8f * 0.5f) << "darker, still its own colour";
  EXPECT_TRUE(eng.needsRedraw());
  // Sliding off lifts it (a release there will not click), coming back presses it again.
  eng.clearRedraw();
  move(400, 480);
  frame();
  EXPECT_FALSE(btn->isPressed());
  EXPECT_EQ(engine::shownColor(*image), image->color());
  EXPECT_TRUE(eng.needsRedraw());
  move(280, 490);
  frame();
  EXPECT_TRUE(btn->isPressed());
  eng.clearRedraw();
  frame();
  EXPECT_FALSE(eng.needsRedraw()) << "holding still costs no frame";
  release(280, 490);
  frame();
  EXPECT_FALSE(btn->isPressed());
  EXPECT_EQ(clicks, 1);

  // A press blocker (a dialog's backdrop) stops presses without darkening.
  btn->showsPressed = false;
  press(270, 480);
  frame();
  EXPECT_TRUE(btn->isPressed());
  EXPECT_EQ(engine::shownColor(*image), image->color());
  release(270, 480);
  frame();

  // A toggle shows its press the same way.
  btn->object().setActive(false);
  Object* canvas = engine::Scenes::activeScene()->canvas();
  Object* t = Object::create("ToggleSfx", canvas);
  t->addComponent<engine::RectTransform>(Vec2{200, 200});
  auto* track = t->addComponent<engine::Image>();
  auto* toggle = t->addComponent<engine::Toggle>();
  press(270, 480);
  frame();
  EXPECT_TRUE(toggle->isPressed());
  EXPECT_LT(engine::shownColor(*track).g, 0.8f);
  release(270, 480);
  frame();
  EXPECT_FALSE(toggle->isPressed());
  EXPECT_TRUE(toggle->isOn());
}

TEST_F(InputTest, OverlayImageWithoutButtonBlocksTheWorld) {
  Object* canvas = engine::Scenes::activeScene()->canvas();
  canvas->getComponent<engine::Canvas>()->mode = engine::Canvas::Mode::Overlay;
  Object* panel = Object::create("dialog", canvas);
  panel->addComponent<engine::RectTransform>(Vec2{1080, 1920});
  auto* img = panel->addComponent<engine::Image>();
  press(270, 480);
  release(270, 480);
  frame();
  EXPECT_TRUE(log.empty());
  img->raycastTarget = false;
  press(270, 480);
  release(270, 480);
  frame();
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(InputTest, ToggleFlipsOnClickAndTellsListenersAlsoForCodeChanges) {
  Object* canvas = engine::Scenes::activeScene()->canvas();
  Object* t = Object::create("ToggleMusic", canvas);
  t->addComponent<engine::RectTransform>(Vec2{200, 200});
  t->addComponent<engine::Image>();
  auto* toggle = t->addComponent<engine::Toggle>();
  std::vector<bool> heard;
  toggle->onValueChanged.addListener([&](bool on) { heard.push_back(on); });
  press(270, 480);
  release(270, 480);
  frame();
  EXPECT_TRUE(toggle->isOn());
  toggle->setIsOn(false);
  toggle->setIsOn(false);  // no change: nobody is told
  toggle->setIsOnWithoutNotify(true);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  EXPECT_TRUE(toggle->isOn());
}

// Hands a press that nothing took to the piece when it lies within 20 px of the piece's screen box
// (174..366 x 384..576), and notes every point it was asked about.
struct NearPiece : engine::Component, engine::NearPressPicker {
  engine::Component* piece = nullptr;
  std::vector<Vec2> asked;
  engine::Component* pickNear(Vec2 p) override {
    asked.push_back(p);
    return p.x > 154 && p.x < 386 && p.y > 364 && p.y < 596 ? piece : nullptr;
  }
};

TEST_F(InputTest, APressThatNothingTookGoesToTheHandlerANearPickerNamesWithItsDragAndRelease) {
  auto* near = Object::create("tray")->addComponent<NearPiece>();
  near->piece = touch;
  press(160, 480);  // 14 px left of the piece's box
  frame();
  move(200, 500);
  frame();
  release(200, 500);
  frame();
  EXPECT_EQ(log, (V{"down 160,480", "drag 200,500", "up 200,500"}));
  ASSERT_EQ(near->asked.size(), 1u) << "asked once, at the press";
  EXPECT_EQ(near->asked[0], (Vec2{160, 480}));

  // Too far for the picker: nobody gets anything.
  log.clear();
  press(100, 480);
  release(100, 480);
  frame();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(near->asked.size(), 2u);

  // A press on the piece itself goes to it by its collider: the picker is not asked.
  press(270, 480);
  release(270, 480);
  frame();
  EXPECT_EQ(log, (V{"down 270,480", "up 270,480"}));
  EXPECT_EQ(near->asked.size(), 2u);
}

TEST_F(InputTest, ANearPickerIsNotAskedForWidgetsOrBlockedPressesAndNotWhileDisabled) {
  auto* near = Object::create("tray")->addComponent<NearPiece>();
  near->piece = touch;
  box->setEnabled(false);  // the piece can then be reached only through the picker
  int clicks = 0;
  engine::Button* btn = makeButton(&clicks);  // screen 220..320 x 455..505
  press(270, 480);
  release(270, 480);
  frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(near->asked.empty()) << "a widget took the press";
  EXPECT_TRUE(log.empty());

  // An overlay image without a widget (a dialog's backdrop) stops the press before the world.
  btn->object().setActive(false);
  Object* panel = Object::create("dialog", engine::Scenes::activeScene()->canvas());
  panel->addComponent<engine::RectTransform>(Vec2{1080, 1920});
  panel->addComponent<engine::Image>();
  press(160, 480);
  release(160, 480);
  frame();
  EXPECT_TRUE(near->asked.empty());
  EXPECT_TRUE(log.empty());
  panel->setActive(false);

  near->setEnabled(false);
  press(160, 480);
  release(160, 480);
  frame();
  EXPECT_TRUE(near->asked.empty());
  near->setEnabled(true);
  touch->setEnabled(false);  // the named handler is switched off: nothing happens
  press(160, 480);
  release(160, 480);
  frame();
  EXPECT_EQ(near->asked.size(), 1u);
  EXPECT_TRUE(log.empty());
  touch->setEnabled(true);
  press(160, 480);
  release(160, 480);
  frame();
  EXPECT_EQ(log, (V{"down 160,480", "up 160,480"}));
}

TEST(InputPixelsPerMillimetre, TheHostsFigureElseA6InchPhoneOfTheWindowsShape) {
  struct Case {
    int width, height;
    float option, expected;
  };
  // 540 x 960: 1101.4 px across 152.4 mm; 780 x 360 the same as 360 x 780 turned.
  const Case cases[] = {
      {540, 960, 0, 7.2274f},  {360, 780, 0, 5.6369f},   {780, 360, 0, 5.6369f},       {360, 780, 6, 6},
      {540, 960, -3, 7.2274f}, {540, 960, NAN, 7.2274f}, {540, 960, INFINITY, 7.2274f}};
  engine::setLogToStderr(false);
  engine::LogCapture log;
  for (const Case& c : cases) {
    engine::EngineOptions o;
    o.windowWidth = c.width;
    o.windowHeight = c.height;
    o.pixelsPerMillimetre = c.option;
    engine::Engine eng(o);
    EXPECT_NEAR(engine::Input::pixelsPerMillimetre(), c.expected, 1e-3)
        << c.width << "x" << c.height << " with " << c.option;
  }
  EXPECT_EQ(log.count("pixels per millimetre"), 2) << "NaN and infinity are said, not kept";
  engine::Engine eng;
  eng.setWindowSize(1080, 1920);  // the window rule follows a resize
  EXPECT_NEAR(engine::Input::pixelsPerMillimetre(), 2 * 7.2274f, 2e-3);
  eng.setPixelsPerMillimetre(6);
  EXPECT_FLOAT_EQ(engine::Input::pixelsPerMillimetre(), 6);
  eng.setPixelsPerMillimetre(0);
  EXPECT_NEAR(engine::Input::pixelsPerMillimetre(), 2 * 7.2274f, 2e-3);
}

TEST_F(InputTest, BackKeyIsDownForOneFrame) {
  eng.queueKey(engine::Key::Back);
  EXPECT_FALSE(engine::Input::getKeyDown(engine::Key::Back)) << "delivered at the start of the next frame";
  frame();
  EXPECT_TRUE(engine::Input::getKeyDown(engine::Key::Back));
  frame();
  EXPECT_FALSE(engine::Input::getKeyDown(engine::Key::Back));
}

TEST_F(InputTest, HandlerDestroyedWhileHeldGetsNoMoreCalls) {
  press(270, 480);
  frame();
  engine::destroy(piece);
  frame();  // drag in this frame (destroy happens at its end)
  move(300, 300);
  frame();
  release(300, 300);
  frame();
  EXPECT_EQ(log, (V{"down 270,480", "drag 270,480"}));
}

}  // namespace

namespace {

TEST(InputWithoutCamera, WidgetsUseTheDefaultMapping) {
  engine::Engine eng;  // 540x960 and no camera: the reference frame centred on the world origin
  engine::Object* canvas = engine::Scenes::activeScene()->canvas();
  engine::Object* b = engine::Object::create("btnMain", canvas);
  b->transform().setLocalPosition({-340, 760, 0});  // 200 px right of the left edge, 200 below the top
  b->addComponent<engine::RectTransform>(engine::Vec2{100, 100});
  b->addComponent<engine::Image>();
  int clicks = 0;
  b->addComponent<engine::Button>()->onClick.addListener([&] { ++clicks; });
  // Reference (200, 200) is window (100, 100) at half scale.
  eng.queuePointer({engine::PointerEvent::Type::Press, 100, 100});
  eng.queuePointer({engine::PointerEvent::Type::Release, 100, 100});
  eng.step(1.0f / 60);
  EXPECT_EQ(clicks, 1);
  eng.queuePointer({engine::PointerEvent::Type::Press, 140, 100});  // 80 reference px right: outside
  eng.queuePointer({engine::PointerEvent::Type::Release, 140, 100});
  eng.step(1.0f / 60);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
