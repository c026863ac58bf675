// The window loop on SDL's dummy video driver: SDL mouse events reach a button, the overlay's press
// and back-key filters come first, F12 saves the window's frame, and closing the window ends the loop.
#include "app/window_loop.h"
#include "app/window_frame.h"
#include "app/wiring/back_key.h"
#include "app/wiring/game_hooks.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <limits>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "engine/sdl/sdl_png.h"
#include "engine/widgets.h"

namespace {

void push(const SDL_Event& e) {
  SDL_Event copy = e;
  SDL_PushEvent(&copy);
}

SDL_Event mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event escape() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  return e;
}

// Plays the part of the player: one scripted SDL event per frame, then closes the window. Counts the
// frames in which the game saw the back key.
struct Player : engine::Cloneable<Player> {
  int frame = 0;
  static inline int backs = 0;
  void update() override {
    engine::markRedraw();  // keep the loop busy so the test takes a fraction of a second
    if (engine::Input::getKeyDown(engine::Key::Back)) ++backs;
    switch (++frame) {
      case 2: push(mouse(SDL_MOUSEBUTTONDOWN, 54, 156)); break;  // on the button
      case 3: push(mouse(SDL_MOUSEBUTTONUP, 54, 156)); break;
      case 4: push(mouse(SDL_MOUSEBUTTONDOWN, 54, 186)); break;  // in the overlay's strip
      case 5: push(mouse(SDL_MOUSEBUTTONUP, 54, 186)); break;
      case 6: {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F12;
        push(e);
        break;
      }
      case 7: push(escape()); break;  // taken by the overlay's back-key filter
      case 8: push(escape()); break;  // left to the game
      case 9: {
        SDL_Event e{};
        e.type = SDL_QUIT;
        push(e);
        break;
      }
      default: break;
    }
  }
};

}  // namespace

TEST(WindowLoop, SdlEventsDriveTheGameUntilTheWindowCloses) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  auto dir = std::filesystem::path(TANGRAM_TEST_TMP) / "window_loop";
  std::filesystem::remove_all(dir);
  int code = -1, clicks = 0, offered = 0, keysOffered = 0;
  Player::backs = 0;
  {
    engine::EngineOptions o;
    o.windowWidth = 108;
    o.windowHeight = 192;
    engine::Engine eng(o);
    auto display = engine::sdl::Display::createWindow("test", 108, 192, true);
    ASSERT_TRUE(display) << SDL_GetError();
    ASSERT_FALSE(display->headless());
    engine::sdl::Drawer drawer(*display, TANGRAM_FONT);
    engine::Scenes::registerBuilder("Loop", [&clicks](engine::Scene& s) {
      engine::Object* cam = engine::Object::create("gameCam");
      cam->transform().setPosition({0, 0, -10});
      cam->addComponent<engine::Camera>()->setBackgroundColor({0, 0, 1, 1});
      cam->addComponent<Player>();
      engine::Object* btn = engine::Object::create("btnOk", s.canvas());
      btn->addComponent<engine::RectTransform>(engine::Vec2{400, 200});
      btn->transform().setLocalPosition({0, -600, 0});
      btn->addComponent<engine::Image>()->setColor({1, 0, 0, 1});
      btn->addComponent<engine::Button>()->onClick.addListener([&clicks] { ++clicks; });
      engine::Object* below = engine::Object::create("btnBelow", s.canvas());
      below->addComponent<engine::RectTransform>(engine::Vec2{400, 100});
      below->transform().setLocalPosition({0, -900, 0});
      below->addComponent<engine::Image>();
      below->addComponent<engine::Button>()->onClick.addListener([&clicks] { clicks += 100; });
    });
    engine::Scenes::loadScene("Loop");
    // The overlay takes presses in the bottom 15 pixels, over "btnBelow".
    auto filter = [&offered](float, float y, int, int h) {
      ++offered;
      return y >= h - 15;
    };
    Quorvel_tangram::app::GameHooks hooks;
    hooks.backKeyFilter = [&keysOffered] { return ++keysOffered == 1; };
    Quorvel_tangram::app::WindowFrame frame(eng, *display, drawer, dir, filter,
                                            [&] { Quorvel_tangram::app::pressBackKey(eng, hooks); });
    code = Quorvel_tangram::app::runWindowLoop(frame);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(clicks, 1) << "the button clicked once; the press over the overlay never reached the game";
  EXPECT_EQ(offered, 2);
  EXPECT_EQ(keysOffered, 2);
  EXPECT_EQ(Player::backs, 1) << "the back key the overlay took never reached the game";
  auto shot = engine::sdl::readPng(dir / "screenshot-1.png");
  ASSERT_TRUE(shot) << "F12 saved the frame";
  EXPECT_EQ(shot->width, 108);
  EXPECT_EQ(shot->at(54, 156), 0xFF0000FFu);
  EXPECT_EQ(shot->at(5, 5), 0x0000FFFFu);
  std::filesystem::remove_all(dir);
}

namespace {

// Shows a value that changes on its own while `pulsing`.
struct Pulse : engine::Cloneable<Pulse> {
  bool pulsing = false;
  bool needsFrames() const override { return pulsing; }
};

engine::Routine waitSeconds(double s) { co_await engine::seconds(s); }

}  // namespace

// An idle screen asks for no frame at all: the loop sleeps until input or the next due timer.
TEST(WindowLoop, AFrameSaysWhenTheNextOneIsDue) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  {
    engine::Engine eng;
    auto display = engine::sdl::Display::createWindow("test", 108, 192, true);
    ASSERT_TRUE(display) << SDL_GetError();
    engine::sdl::Drawer drawer(*display, TANGRAM_FONT);
    Pulse* pulse = nullptr;
    engine::Scenes::registerBuilder("Wake", [&pulse](engine::Scene&) {
      engine::Object* cam = engine::Object::create("gameCam");
      cam->addComponent<engine::Camera>();
      pulse = cam->addComponent<Pulse>();
    });
    engine::Scenes::loadScene("Wake");
    Quorvel_tangram::app::WindowFrame frame(eng, *display, drawer, TANGRAM_TEST_TMP);
    Quorvel_tangram::app::FrameWake wake;
    int frames = 0;
    for (; frames < 10 && (wake = frame.step()).busy; ++frames) {
    }
    EXPECT_LE(frames, 4) << "the load, its first drawn frame, and one that draws nothing";
    EXPECT_FALSE(wake.busy);
    EXPECT_EQ(wake.idleTimeoutMs, -1) << "nothing due: sleep until an event";
    ASSERT_TRUE(pulse);
    pulse->startRoutine(waitSeconds(0.5));
    wake = frame.step();
    EXPECT_FALSE(wake.busy);
    EXPECT_GT(wake.idleTimeoutMs, 400);
    EXPECT_LE(wake.idleTimeoutMs, 500) << "woken when the routine is due";
    pulse->pulsing = true;
    EXPECT_TRUE(frame.step().busy) << "a component that changes by itself needs every frame";
    pulse->pulsing = false;
    SDL_Event e{};
    e.type = SDL_USEREVENT;  // the main-thread queue's wake-up
    SDL_PushEvent(&e);
    EXPECT_FALSE(frame.step().busy) << "a wake-up alone draws nothing and asks for no frame";
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A full-screen ad over a scene that animates (the hint's waiting bar pulses under the video): the scene asks
// for no frames; only the ad's countdown wakes the loop, when its next whole second shows. Without the ad the
// pulse needs every frame again.
TEST(WindowLoop, UnderAFullScreenAdTheSceneAsksForNoFramesAndTheCountdownWakesTheLoop) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  {
    engine::Engine eng;
    auto display = engine::sdl::Display::createWindow("test", 108, 192, true);
    ASSERT_TRUE(display) << SDL_GetError();
    engine::sdl::Drawer drawer(*display, TANGRAM_FONT);
    Pulse* pulse = nullptr;
    engine::Scenes::registerBuilder("Covered", [&pulse](engine::Scene&) {
      engine::Object* cam = engine::Object::create("gameCam");
      cam->addComponent<engine::Camera>();
      pulse = cam->addComponent<Pulse>();
      pulse->pulsing = true;
    });
    engine::Scenes::loadScene("Covered");
    // The ad as the overlay draws it: the whole window, a countdown with `left` seconds to its next change.
    bool adUp = true;
    double left = 0.3;
    std::uint64_t stamp = 1;
    engine::sdl::Overlay overlay;
    overlay.items = [&adUp](int w, int h, std::vector<engine::sdl::OverlayItem>& out) {
      if (!adUp) return;
      engine::sdl::OverlayItem ad;
      ad.w = w;
      ad.h = h;
      ad.a = 255;
      out.push_back(ad);
    };
    overlay.stamp = [&stamp] { return stamp; };
    overlay.nextChange = [&adUp, &left] { return adUp ? left : std::numeric_limits<double>::infinity(); };
    overlay.coversScreen = [&adUp] { return adUp; };
    drawer.setOverlay(overlay);
    Quorvel_tangram::app::WindowFrame frame(eng, *display, drawer, TANGRAM_TEST_TMP);

    // 180 frame calls, three seconds of a 60 Hz loop: how many the pulse under the ad asks for.
    int asked = 0;
    Quorvel_tangram::app::FrameWake wake;
    for (int i = 0; i < 180; ++i) asked += (wake = frame.step()).busy ? 1 : 0;
    std::cout << "frames asked for under the full-screen ad in 180 frame calls: " << asked << "\n";
    EXPECT_LE(asked, 1) << "the load's first frame at most; the hidden pulse asks for none";
    EXPECT_FALSE(wake.busy);
    EXPECT_GE(wake.idleTimeoutMs, 300);
    EXPECT_LE(wake.idleTimeoutMs, 301) << "woken when the countdown's next second shows";

    ++stamp;  // the countdown shows its next second
    left = 1.0;
    EXPECT_TRUE(frame.step().drew) << "the countdown's change is drawn";
    wake = frame.step();
    EXPECT_FALSE(wake.busy);
    EXPECT_GE(wake.idleTimeoutMs, 1000);
    EXPECT_LE(wake.idleTimeoutMs, 1001) << "once a second";

    left = std::numeric_limits<double>::infinity();  // nothing left to count: no wake of its own
    wake = frame.step();
    EXPECT_FALSE(wake.busy);
    EXPECT_EQ(wake.idleTimeoutMs, -1);

    adUp = false;  // the ad closed: the pulse is seen again and needs every frame
    ++stamp;
    EXPECT_TRUE(frame.step().busy);
    EXPECT_TRUE(frame.step().busy);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
