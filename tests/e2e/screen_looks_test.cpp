// What the screens show a player in the first minutes, reached through taps as a player makes them:
// dialogs' backdrops, the game screen's labels, the level grid's looks.
#include "app/driver/game_autoplay.h"
#include "engine/widgets.h"
#include "tests/e2e/menus_session.h"

namespace menus_e2e {
namespace {

using Quorvel_tangram::app::rectOnScreen;

const engine::Image* imageOf(const std::string& name) {
  engine::Object* o = engine::find(name);
  return o ? o->getComponent<engine::Image>() : nullptr;
}

bool coversWindow(const std::string& name) {
  engine::Object* o = engine::find(name);
  auto r = o ? rectOnScreen(*o) : std::nullopt;
  return r && r->x <= 0 && r->y <= 0 && r->x + r->width >= kWidth && r->y + r->height >= kHeight;
}

TEST(ScreenLooks, TheHintDialogDimsTheScreenAsTheQuitQuestionDoesAndNothingUnderItTakesAPress) {
  ScratchDir dir("looks");
  Session s(dir.path);
  s.seconds(1.2);
  s.back();  // the quit question, for its backdrop's colour
  const engine::Image* quit = imageOf("quitDialog");
  ASSERT_NE(quit, nullptr);
  const engine::Color dim = quit->color();
  s.back();
  s.openLevel();
  ASSERT_EQ(s.menus()["frontScreen"], "game");
  EXPECT_EQ(engine::find("tipBackdrop"), nullptr) << "a backdrop without a dialog";

  s.tap("btnTip");
  s.seconds(0.3);
  const engine::Image* backdrop = imageOf("tipBackdrop");
  ASSERT_NE(backdrop, nullptr) << "the open hint dialog has no backdrop";
  EXPECT_EQ(backdrop->color(), dim);
  EXPECT_TRUE(coversWindow("tipBackdrop"));
  // The game's Menu in the top row lies under the backdrop: pressed, it starts no fade.
  s.tap("btnMain");
  s.seconds(0.2);
  EXPECT_EQ(engine::find("mask"), nullptr) << "Menu was pressed through the hint dialog";
  EXPECT_EQ(s.menus()["frontScreen"], "game");

  s.tap("btnNo");
  s.seconds(0.3);
  EXPECT_EQ(engine::find("tipBackdrop"), nullptr) << "the backdrop outlived the dialog";

  // The level-complete panel dims around the picture with the same shade.
  const auto solved = Quorvel_tangram::app::solveCurrentLevel();
  ASSERT_TRUE(solved.solved) << solved.reason;
  s.seconds(1.2);
  const engine::Image* frame = imageOf("dimTop");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->color(), dim);
}

std::string textOf(const std::string& name) {
  engine::Object* o = engine::find(name);
  auto* t = o ? o->getComponent<engine::Text>() : nullptr;
  return t ? t->text() : "<no label " + name + ">";
}

TEST(ScreenLooks, TheGameScreenNamesTheDifficultyOverTheLevelNumber) {
  ScratchDir dir("looks");
  Session s(dir.path);
  s.seconds(1.2);
  s.openLevel("level1", "btnexpert");
  ASSERT_EQ(s.menus()["frontScreen"], "game");
  EXPECT_EQ(textOf("lb_levelWord"), "Expert \u00b7 Level");
  EXPECT_EQ(textOf("lb_level"), "1");

  // Back to the chooser, then the same level number on Easy.
  s.tap("btnMenu");
  s.seconds(1.6);
  s.tap("btnDiff");
  s.seconds(0.5);
  s.tap("btneasy");
  s.seconds(1.1);
  s.tap("level1");
  s.seconds(1.1);
  ASSERT_EQ(s.menus()["frontScreen"], "game");
  EXPECT_EQ(textOf("lb_levelWord"), "Easy \u00b7 Level");
  EXPECT_EQ(textOf("lb_level"), "1");
}

}  // namespace
}  // namespace menus_e2e
