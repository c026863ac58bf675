// What the screens show a player in the first minutes, reached through taps as a player makes them:
// dialogs' backdrops, the game screen's labels, the level grid's looks.
#include "app/driver/game_autoplay.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "engine/widgets.h"
#include "scenes/scene_parts.h"
#include "screens/level_menu.h"
#include "services/localization.h"
#include "tests/e2e/menus_session.h"

namespace menus_e2e {
namespace {

using Quorvel_tangram::app::rectOnScreen;

const engine::Image* imageOf(const std::string& name) {
  engine::Object* o = engine::find(name);
  return o ? o->getComponent<engine::Image>() : nullptr;
}

bool coversWindow(const std::string& name, int width = kWidth, int height = kHeight) {
  engine::Object* o = engine::find(name);
  auto r = o ? rectOnScreen(*o) : std::nullopt;
  return r && r->x <= 0 && r->y <= 0 && r->x + r->width >= width && r->y + r->height >= height;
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

TEST(ScreenLooks, TheBottomRowsThreeCaptionsShareOneSize) {
  ScratchDir dir("looks");
  Session s(dir.path);
  s.seconds(1.2);
  s.openLevel();
  ASSERT_EQ(s.menus()["frontScreen"], "game");
  auto size = [](const std::string& name) {
    engine::Object* o = engine::find(name);
    auto* t = o ? o->getComponent<engine::Text>() : nullptr;
    EXPECT_NE(t, nullptr) << name;
    return t ? t->fontSize() : 0;
  };
  const int retry = size("btnRetryText");
  EXPECT_GT(retry, 0);
  EXPECT_EQ(size("btnTipText"), retry);
  EXPECT_EQ(size("btnAdHintText"), retry) << "\"" << textOf("btnAdHintText") << "\" is set smaller than Retry";
}

engine::Color shownColorOf(const std::string& name) {
  const engine::Image* image = imageOf(name);
  EXPECT_NE(image, nullptr) << name;
  return image ? engine::shownColor(*image) : engine::Color{};
}

bool interactable(const std::string& name) {
  engine::Object* o = engine::find(name);
  auto* button = o ? o->getComponent<engine::Button>() : nullptr;
  EXPECT_NE(button, nullptr) << name;
  return button && button->interactable();
}

TEST(ScreenLooks, TheLevelGridTellsOpenFromLockedAndSolvedAndItsArrowsSleepAtTheEnds) {
  ScratchDir dir("looks");
  Session s(dir.path);
  s.seconds(1.2);
  s.openGrid();  // Easy: 88 levels on 5 pages
  const engine::Color open = shownColorOf("level1"), locked = shownColorOf("level2");
  EXPECT_NE(open, locked) << "an open level looks locked";
  EXPECT_EQ(shownColorOf("level20"), locked);

  // First page: only ">" leads anywhere, and "<" looks it.
  EXPECT_FALSE(interactable("btnLeft"));
  EXPECT_TRUE(interactable("btnRight"));
  EXPECT_NE(shownColorOf("btnLeft"), shownColorOf("btnRight")) << "the sleeping arrow looks awake";
  s.tap("btnLeft");
  s.seconds(0.4);
  EXPECT_EQ(s.menus()["page"], 0);
  for (int p = 1; p <= 4; ++p) {
    s.tap("btnRight");
    s.seconds(0.4);
    EXPECT_EQ(s.menus()["page"], p);
    EXPECT_TRUE(interactable("btnLeft")) << "page " << p;
  }
  // Last page: the other way round.
  EXPECT_FALSE(interactable("btnRight"));
  EXPECT_NE(shownColorOf("btnLeft"), shownColorOf("btnRight"));
  s.tap("btnRight");
  s.seconds(0.4);
  EXPECT_EQ(s.menus()["page"], 4);
  s.tap("btnLeft");
  s.seconds(0.4);
  EXPECT_EQ(s.menus()["page"], 3);
  EXPECT_TRUE(interactable("btnRight"));

  // Level 1 solved: it turns violet, level 2 opens with the open look, level 3 stays locked.
  s.tap("btnLeft");
  s.seconds(0.4);
  s.tap("btnLeft");
  s.seconds(0.4);
  s.tap("btnLeft");
  s.seconds(0.4);
  ASSERT_EQ(s.menus()["page"], 0);
  s.tap("level1");
  s.seconds(1.1);
  const auto solved = Quorvel_tangram::app::solveCurrentLevel();
  ASSERT_TRUE(solved.solved) << solved.reason;
  s.seconds(1.2);
  s.back();  // the level-complete panel's way back to the grid
  s.seconds(1.6);
  ASSERT_EQ(s.menus()["frontScreen"], "levelSelection");
  EXPECT_EQ(shownColorOf("level1"), Quorvel_tangram::LevelMenu::kSolvedColor);
  EXPECT_EQ(shownColorOf("level2"), open);
  EXPECT_EQ(shownColorOf("level3"), locked);
}

TEST(ScreenLooks, TheLeaderboardCoversTheMenuInTheGamesDarkLookAtEveryShape) {
  // Upright, turned (the menu's buttons beside the title) and a tablet: wider than the 1080-unit frame.
  const struct { int width, height; } shapes[] = {{kWidth, kHeight}, {780, 360}, {820, 1180}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
    ScratchDir dir("looks");
    Session s(dir.path, shape.width, shape.height);
    auto display = engine::sdl::Display::createHeadless(shape.width, shape.height);
    ASSERT_NE(display, nullptr);
    engine::sdl::Drawer drawer(*display, TANGRAM_FONT);
    s.seconds(1.2);
    std::vector<engine::Vec2> menuControls;
    for (const char* name : {"ToggleMusic", "ToggleSfx", "btnStart", "btnGC"})
      menuControls.push_back(Session::centreOf(name));
    // In French, so that the screen's words are seen to come from the player's table.
    ASSERT_NE(Quorvel_tangram::Localization::Instance(), nullptr);
    Quorvel_tangram::Localization::Instance()->SetLanguage(1);
    s.tap("btnGC");
    s.frame();
    ASSERT_NE(engine::find("LeaderboardScreen"), nullptr) << "the leaderboard did not open";
    engine::Object* panel = engine::find("LeaderboardScreen")->findChild("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild("Title")->getComponent<engine::Text>()->text(), "Classement");
    EXPECT_EQ(textOf("Hint"), "Touchez pour fermer");
    const engine::Image* ground = imageOf("LeaderboardScreen");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->color(), Quorvel_tangram::scenes::palette::kBackground) << "not the game's ground";
    EXPECT_TRUE(coversWindow("LeaderboardScreen", shape.width, shape.height));
    drawer.draw();
    const engine::sdl::RgbaImage frame = display->readPixels();
    // Nothing of the menu peeks out: where its switches and buttons were, the ground or the panel shows.
    const auto packed = [](engine::Color k) {
      const auto ch = [](float v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
      return ch(k.r) << 24 | ch(k.g) << 16 | ch(k.b) << 8 | 255u;
    };
    const engine::Rect panelRect = rectOnScreen(*panel).value_or(engine::Rect{});
    for (const engine::Vec2 at : menuControls) {
      const bool onPanel = at.x >= panelRect.x && at.x <= panelRect.x + panelRect.width && at.y >= panelRect.y &&
                           at.y <= panelRect.y + panelRect.height;
      if (onPanel) continue;
      EXPECT_EQ(frame.at(static_cast<int>(at.x), static_cast<int>(at.y)),
                packed(Quorvel_tangram::scenes::palette::kBackground))
          << "something of the menu shows at " << at.x << ", " << at.y;
    }
    s.tap("LeaderboardScreen");
    s.frame();
    EXPECT_EQ(engine::find("LeaderboardScreen"), nullptr) << "a tap did not close it";
  }
}

}  // namespace
}  // namespace menus_e2e
