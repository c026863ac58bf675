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

TEST_F(LeaderboardScreenDrawn, PanelAndShadeCoverTheGameUntilATap) {
  ASSERT_NE(display, nullptr);
  Quorvel_tangram::GameManager* manager = Quorvel_tangram::GameManager::getInstance();
  manager->init();
  step();
  manager->ShowLeaderboard();
  step();
  engine::sdl::RgbaImage shown = frame();
  // Panel: light, warm, opaque, in the middle; shade: the blue background darkened at the edge.
  std::uint32_t middle = shown.at(270, 480);
  EXPECT_GT(channel(middle, 24), 230);
  EXPECT_GT(channel(middle, 16), 220);
  std::uint32_t edge = shown.at(5, 5);
  EXPECT_LT(channel(edge, 8), 150) << "the background shows through the shade, darker";
  EXPECT_GT(channel(edge, 8), 60);
  // Some text pixels are dark on the panel around the title.
  int dark = 0;
  for (int y = 120; y < 180; ++y)
    for (int x = 100; x < 440; ++x)
      if (channel(shown.at(x, y), 24) < 100) ++dark;
  EXPECT_GT(dark, 100);

  eng_.queuePointer({engine::PointerEvent::Type::Press, 270, 480});
  step();
  eng_.queuePointer({engine::PointerEvent::Type::Release, 270, 480});
  step();
  engine::sdl::RgbaImage closed = frame();
  EXPECT_EQ(closed.at(270, 480), closed.at(5, 5)) << "only the background is left";
  EXPECT_GT(channel(closed.at(270, 480), 8), 240);
}

}  // namespace
