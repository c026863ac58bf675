// SDL events into the engine: left-button presses, drags and releases, the back keys, and what is ignored.
#include "engine/sdl/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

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

SDL_Event button(Uint32 type, Uint8 which, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event motion(int x, int y, Uint32 state) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = state;
  return e;
}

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
  void SetUp() override {
    engine::EngineOptions o;
    o.windowWidth = 108;
    o.windowHeight = 192;
    eng = std::make_unique<engine::Engine>(o);
    engine::Scenes::registerBuilder("InputTest", [this](engine::Scene& s) {
      engine::Object* cam = engine::Object::create("gameCam");
      cam->transform().setPosition({0, 0, -10});
      cam->addComponent<engine::Camera>();
      engine::Object* btn = engine::Object::create("btnOk", s.canvas());
      btn->addComponent<engine::RectTransform>(engine::Vec2{400, 200});
      btn->transform().setLocalPosition({0, -600, 0});
      btn->addComponent<engine::Image>();
      btn->addComponent<engine::Button>()->onClick.addListener([this] { ++clicks; });
    });
    engine::Scenes::loadScene("InputTest");
    eng->step(1.0f / 60);
  }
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
  feedAndStep(motion(60, 160, SDL_BUTTON_LMASK), EventEffect::Input);
  EXPECT_EQ(engine::Input::pointerPosition(), (engine::Vec2{60, 160}));
  feedAndStep(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 60, 160), EventEffect::Input);
  EXPECT_FALSE(engine::Input::pointerHeld());
  EXPECT_EQ(clicks, 1);
}

TEST_F(SdlInputTest, OtherButtonsAndHoverMovesAreIgnored) {
  feedAndStep(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 54, 156), EventEffect::None);
  feedAndStep(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 54, 156), EventEffect::None);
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
  const Case cases[] = {
      {SDLK_ESCAPE, false, EventEffect::Input, true},
      {SDLK_AC_BACK, false, EventEffect::Input, true},
      {SDLK_ESCAPE, true, EventEffect::None, false},
      {SDLK_BACKSPACE, false, EventEffect::None, false},
      {SDLK_q, false, EventEffect::None, false},
  };
  for (const Case& c : cases) {
    feedAndStep(key(c.sym, c.repeat), c.effect);
    EXPECT_EQ(engine::Input::getKeyDown(engine::Key::Back), c.back) << SDL_GetKeyName(c.sym);
    eng->step(1.0f / 60);
    EXPECT_FALSE(engine::Input::getKeyDown(engine::Key::Back)) << "the key is down for one frame only";
  }
}

TEST_F(SdlInputTest, QuitIsReported) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  EXPECT_EQ(feedEvent(e, *eng, nullptr), EventEffect::Quit);
}
