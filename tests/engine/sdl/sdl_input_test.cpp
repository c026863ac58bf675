// SDL events into the engine: left-button presses, drags and releases, touch, the back keys, and what is ignored.
#include "engine/sdl/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/widgets.h"

using engine::sdl::EventEffect;
using engine::sdl::feedEvent;

namespace {

// Zeroing the union leaves the timestamp and the mouse id (the separate "which" field) at 0, so
// the event looks like a real mouse at time 0. Tests that need another time or the touch mouse
// wrap the result in at() or touchMouse().
SDL_Event button(Uint32 type, Uint8 which, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// The state argument is the mask of buttons held during the move. The tests pass SDL_BUTTON_LMASK
// for a drag and 0 for a hover, and that mask is what separates the two.
SDL_Event motion(int x, int y, Uint32 state) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = state;
  return e;
}

SDL_Event touchMouse(SDL_Event e) {
  e.button.which = SDL_TOUCH_MOUSEID;  // the same field for motion events
  return e;
}

// A finger event at window fractions (fx, fy); t is SDL's millisecond timestamp.
SDL_Event finger(Uint32 type, SDL_FingerID id, float fx, float fy, Uint32 t = 0) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.timestamp = t;
  e.tfinger.fingerId = id;
  e.tfinger.x = fx;
  e.tfinger.y = fy;
  return e;
}

// SDL events share their leading type and timestamp fields, so writing through the common member
// stamps button and motion events alike. The event is taken by value, so the caller's copy keeps
// its own time.
SDL_Event at(SDL_Event e, Uint32 t) {
  e.common.timestamp = t;
  return e;
}

// SDL sends further key-down events while a key is held and marks them with a nonzero repeat
// field. Setting it here imitates such a held key.
SDL_Event key(SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// A 108 x 192 window with a button covering pixels 34..74 x 146..166.
class SdlInputTest : public ::testing::Test {
 protected:
  // Order matters here: the engine exists before the scene is loaded, the builder is registered
  // before loadScene asks for it by name, and one frame is stepped so that the tests start with
  // the scene in place.
  void SetUp() override {
    engine::EngineOptions o;
    o.windowWidth = 108;
    o.windowHeight = 192;
    eng = std::make_unique<engine::Engine>(o);
    // The builder captures this fixture, and its click listener writes to the fixture's counter.
    // It is registered again for each test under the same name, so the scene is built with the
    // current fixture rather than one already destroyed.
    engine::Scenes::registerBuilder("InputTest", [this](engine::Scene& s) {
      engine::Object* cam = engine::Object::create("gameCam");
      cam->transform().setPosition({0, 0, -10});
      cam->addComponent<engine::Camera>();
      engine::Object* btn = engine::Object::create("btnOk", s.canvas());
      // The window is a tenth of the canvas scale: 400 x 200 units become 40 x 20 pixels. Local y
      // -600 is 60 pixels below the centre at (54, 96), which puts the button's centre at pixel
      // (54, 156). Canvas y grows upwards while pixel y grows downwards.
      btn->addComponent<engine::RectTransform>(engine::Vec2{400, 200});
      btn->transform().setLocalPosition({0, -600, 0});
      btn->addComponent<engine::Image>();
      btn->addComponent<engine::Button>()->onClick.addListener([this] { ++clicks; });
    });
    engine::Scenes::loadScene("InputTest");
    eng->step(1.0f / 60);
    // The tracker behind feedEvent is not a member of the fixture, so its gesture state would
    // outlive a test. Without the reset, a press left open by one test could make the next one's
    // events look like part of the same gesture.
    engine::sdl::pointerTracker().reset();
  }
  // The result of feedEvent is checked first, then one frame runs so that the engine takes in the
  // event before the caller reads Input or the click count.
  void feedAndStep(const SDL_Event& e, EventEffect expected) {
    EXPECT_EQ(feedEvent(e, *eng, nullptr), expected);
    eng->step(1.0f / 60);
  }
  std::unique_ptr<engine::Engine> eng;
  int clicks = 0;
};

}  // namespace

TEST_F(SdlInputTest, LeftButtonPressAndReleaseClickTheButton) {
  feedAndStep(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 54, 156), EventEffect::Input);
  EXPECT_TRUE(engine::Input::pointerHeld());
  // The drag moves 6 pixels right and 4 down and stays within 34..74 x 146..166, so the release
  // still lands on the button and counts as a click.
  feedAndStep(motion(60, 160, SDL_BUTTON_LMASK), EventEffect::Input);
  EXPECT_EQ(engine::Input::pointerPosition(), (engine::Vec2{60, 160}));
  feedAndStep(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 60, 160), EventEffect::Input);
  EXPECT_FALSE(engine::Input::pointerHeld());
  EXPECT_EQ(clicks, 1);
}

TEST_F(SdlInputTest, OtherButtonsAndHoverMovesAreIgnored) {
  feedAndStep(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 54, 156), EventEffect::None);
  feedAndStep(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 54, 156), EventEffect::None);
  // No button is held in this move, so it must leave the pointer position alone as well as report
  // None.
  feedAndStep(motion(10, 10, 0), EventEffect::None);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(engine::Input::pointerHeld());
  EXPECT_NE(engine::Input::pointerPosition(), (engine::Vec2{10, 10})) << "a hover is not a drag";
}

TEST_F(SdlInputTest, EscapeAndAndroidBackAreTheBackKeyOncePerPress) {
  struct Case {
    SDL_Keycode sym;
    bool repeat;
    EventEffect effect;
    bool back;
  };
  // The rows cover both accepted keys, an auto-repeat of an accepted key, and two keys that have
  // no meaning here. Backspace is included because its name is close to the Android back key, yet
  // it must not act as one.
  const Case cases[] = {
      {SDLK_ESCAPE, false, EventEffect::Input, true}, {SDLK_AC_BACK, false, EventEffect::Input, true},
      {SDLK_ESCAPE, true, EventEffect::None, false},  {SDLK_BACKSPACE, false, EventEffect::None, false},
      {SDLK_q, false, EventEffect::None, false},
  };
  for (const Case& c : cases) {
    feedAndStep(key(c.sym, c.repeat), c.effect);
    EXPECT_EQ(engine::Input::getKeyDown(engine::Key::Back), c.back) << SDL_GetKeyName(c.sym);
    // feedAndStep has already run the frame in which the key is down. This second frame gets no
    // event, so the key state must have cleared by itself.
    eng->step(1.0f / 60);
    EXPECT_FALSE(engine::Input::getKeyDown(engine::Key::Back)) << "the key is down for one frame only";
  }
}

TEST_F(SdlInputTest, QuitIsReported) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  // Quit is passed straight to feedEvent, without a frame, because the result is all that the test
  // looks at.
  EXPECT_EQ(feedEvent(e, *eng, nullptr), EventEffect::Quit);
}

TEST_F(SdlInputTest, AFingerTapClicksOnceAtItsPixelPosition) {
  // Fractions of the 108 x 192 window: (0.5, 0.8125) is pixel (54, 156), inside the button.
  feedAndStep(finger(SDL_FINGERDOWN, 7, 0.5f, 0.8125f, 100), EventEffect::Input);
  EXPECT_TRUE(engine::Input::pointerHeld());
  EXPECT_EQ(engine::Input::pointerPosition(), (engine::Vec2{54, 156}));
  // SDL's own mouse copy of the touch adds nothing.
  feedAndStep(touchMouse(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 54, 156)), EventEffect::None);
  // 0.8 of 192 is 153.6, close to the y of 154 in the mouse copy below. Both lie inside the
  // button, so a copy that got through would show up as an additional click or a wrong effect.
  feedAndStep(finger(SDL_FINGERMOTION, 7, 0.5f, 0.8f, 110), EventEffect::Input);
  feedAndStep(touchMouse(motion(54, 154, SDL_BUTTON_LMASK)), EventEffect::None);
  feedAndStep(finger(SDL_FINGERUP, 7, 0.5f, 0.8f, 120), EventEffect::Input);
  feedAndStep(touchMouse(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 54, 154)), EventEffect::None);
  EXPECT_FALSE(engine::Input::pointerHeld());
  // Two releases were fed, one from the finger and one from the touch mouse, but a single click
  // may result.
  EXPECT_EQ(clicks, 1);
}

// Each row is one sequence of events; the engine must see exactly the listed pointer events.
TEST_F(SdlInputTest, MouseAndTouchMakeOneGestureAtATime) {
  using T = engine::PointerEvent::Type;
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<T> seen;
  };
  // Timestamps decide the two echo rows. A mouse press at 1060, 10 ms after the finger lifted at
  // 1050, is dropped together with its move and release. One at 5000, 3950 ms after, starts a new
  // gesture. In the other rows the pointer that pressed first owns the gesture until its own
  // release, and events from a second pointer yield nothing.
  const Case cases[] = {
      {"a second finger during a drag is ignored",
       {finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f, 10), finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f, 20),
        finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f, 30), finger(SDL_FINGERMOTION, 1, 0.2f, 0.2f, 40),
        finger(SDL_FINGERUP, 2, 0.8f, 0.8f, 50), finger(SDL_FINGERUP, 1, 0.2f, 0.2f, 60)},
       {T::Press, T::Move, T::Release}},
      {"the second finger does not take over when the first lifts",
       {finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f, 10), finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f, 20),
        finger(SDL_FINGERUP, 1, 0.1f, 0.1f, 30), finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f, 40),
        finger(SDL_FINGERUP, 2, 0.8f, 0.8f, 50)},
       {T::Press, T::Release}},
      {"a browser's compatibility mouse press right after a touch is its echo",
       {finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 1000), finger(SDL_FINGERUP, 1, 0.5f, 0.5f, 1050),
        at(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 54, 96), 1060), at(motion(55, 96, SDL_BUTTON_LMASK), 1061),
        at(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 54, 96), 1062)},
       {T::Press, T::Release}},
      {"the mouse works again once the touch is long over",
       {finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 1000), finger(SDL_FINGERUP, 1, 0.5f, 0.5f, 1050),
        at(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 54, 96), 5000), at(motion(60, 96, SDL_BUTTON_LMASK), 5010),
        at(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 60, 96), 5020)},
       {T::Press, T::Release, T::Press, T::Move, T::Release}},
      {"a finger while the mouse button is held is ignored",
       {at(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10), 10), finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 20),
        finger(SDL_FINGERUP, 1, 0.5f, 0.5f, 30), at(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10), 40)},
       {T::Press, T::Release}},
      {"a desktop mouse without any touch keeps every event",
       {at(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10), 10), at(motion(11, 10, SDL_BUTTON_LMASK), 20),
        at(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 11, 10), 30)},
       {T::Press, T::Move, T::Release}},
  };
  for (const Case& c : cases) {
    // Each row gets a fresh tracker, so an open press or a recent touch time cannot leak into the
    // next row, whose timestamps may start lower.
    engine::sdl::PointerTracker tracker;
    std::vector<T> seen;
    // translate gives an empty result for an ignored event, so seen holds just the events that got
    // through. Their types are compared, not their positions.
    for (const SDL_Event& e : c.events)
      if (auto p = tracker.translate(e, nullptr, {108, 192})) seen.push_back(p->type);
    EXPECT_EQ(seen, c.seen) << c.what;
  }
}
