// Moving between screens as a player sees it: what each frame of a fade or slide shows, and when a
// control that looks ready answers.
#include "engine/tween.h"
#include "engine/widgets.h"
#include "tests/e2e/menus_session.h"

namespace menus_e2e {
namespace {

// Below this opacity the black mask no longer reads on screen (about 5 of 255 levels).
constexpr float kInvisible = 0.02f;

// The main menu's fade mask as drawn this frame: its opacity, 0 when it is hidden.
float menuMaskOpacity() {
  engine::Object* mask = engine::find("menuMask");
  auto* image = mask ? mask->getComponent<engine::Image>() : nullptr;
  return image ? image->color().a : 0.0f;
}

TEST(ScreenTransitions, TheMenuReachedFromTheGameAnswersPlayAsSoonAsItLooksReady) {
  ScratchDir dir("transitions");
  Session s(dir.path);
  s.seconds(1.2);
  s.openLevel();
  ASSERT_EQ(s.menus()["frontScreen"], "game");

  s.tap("btnMain");  // the game's "Menu": a fade to black, then the menu loaded again, fading in
  int frames = 0;
  while ((s.log.count("Scene 'MainMenu' loaded") < 2 || menuMaskOpacity() < 0.9f) && frames++ < 180) s.frame();
  ASSERT_EQ(s.log.count("Scene 'MainMenu' loaded"), 2) << "the menu was never loaded again";
  ASSERT_GE(menuMaskOpacity(), 0.9f) << "the menu did not fade in from black";

  // Half way through the fade from black the menu shows dimmed, and Play does nothing yet.
  while (menuMaskOpacity() > 0.5f && frames++ < 400) s.frame();
  const int clicksBefore = s.clicks();
  s.tap("btnStart");
  EXPECT_EQ(s.clicks(), clicksBefore) << "a press during the fade reached the menu";
  EXPECT_FALSE(engine::Tweens::isTweening(engine::find("all_level")));

  // The first frame at which the menu looks ready, Play answers.
  while (menuMaskOpacity() >= kInvisible && frames++ < 400) s.frame();
  ASSERT_LT(frames, 400) << "the mask never lifted";
  s.tap("btnStart");
  EXPECT_EQ(s.clicks(), clicksBefore + 1) << "the menu looked ready and ignored Play";
  EXPECT_TRUE(engine::Tweens::isTweening(engine::find("all_level"))) << "Play started no slide";
  s.seconds(1.1);
  EXPECT_EQ(s.menus()["frontScreen"], "levelSelection");
}

}  // namespace
}  // namespace menus_e2e
