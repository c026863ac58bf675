// The leaderboard screen drawn by the SDL backend's software renderer: over the game, and gone on a tap.
#include "engine/camera.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "engine/widgets.h"
#include "services/game_manager.h"
#include "services_fixture.h"

namespace {

using services_test::ServicesTest;

int channel(std::uint32_t rgba, int shift) { return static_cast<int>((rgba >> shift) & 0xffu); }

class LeaderboardScreenDrawn : public ServicesTest {
 protected:
  LeaderboardScreenDrawn() {
    engine::Object* cam = engine::Object::create("gameCam");
    cam->transform().setLocalPosition({0, 0, -10});
    cam->addComponent<engine::Camera>()->setBackgroundColor({0.0f, 0.0f, 1.0f, 1.0f});
    display = engine::sdl::Display::createHeadless(540, 960);
  }
  engine::sdl::RgbaImage frame() {
    engine::sdl::Drawer drawer(*display, TANGRAM_FONT);
    drawer.draw();
    return display->readPixels();
  }
  std::unique_ptr<engine::sdl::Display> display;
};

TEST_F(LeaderboardScreenDrawn, ItsDarkGroundCoversTheGameWholeUntilATap) {
  ASSERT_NE(display, nullptr);
  Quorvel_tangram::GameManager* manager = Quorvel_tangram::GameManager::getInstance();
  manager->init();
  step();
  manager->ShowLeaderboard();
  step();
  engine::sdl::RgbaImage shown = frame();
  // Nothing of the blue background under it shows anywhere: the ground is opaque and dark, the panel on
  // it a little lighter.
  int blue = 0;
  for (int y = 0; y < shown.height; y += 4)
    for (int x = 0; x < shown.width; x += 4)
      if (channel(shown.at(x, y), 8) > channel(shown.at(x, y), 24) + 60) ++blue;
  EXPECT_EQ(blue, 0) << "the game under the screen shows through it";
  const std::uint32_t edge = shown.at(5, 5), middle = shown.at(45, 450);  // the panel, beside its rows
  EXPECT_LT(channel(edge, 24), 60);
  EXPECT_LT(channel(edge, 8), 80);
  EXPECT_GT(channel(middle, 24) + channel(middle, 16) + channel(middle, 8),
            channel(edge, 24) + channel(edge, 16) + channel(edge, 8))
      << "the panel does not stand out from the ground";
  EXPECT_LT(channel(middle, 24), 110) << "the panel is not dark";
  // The title is light text on the panel.
  int light = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 100; x < 440; ++x)
      if (channel(shown.at(x, y), 24) > 200 && channel(shown.at(x, y), 8) > 200) ++light;
  EXPECT_GT(light, 100);

  eng_.queuePointer({engine::PointerEvent::Type::Press, 270, 480});
  step();
  eng_.queuePointer({engine::PointerEvent::Type::Release, 270, 480});
  step();
  engine::sdl::RgbaImage closed = frame();
  EXPECT_EQ(closed.at(270, 480), closed.at(5, 5)) << "only the background is left";
  EXPECT_GT(channel(closed.at(270, 480), 8), 240);
}

}  // namespace
