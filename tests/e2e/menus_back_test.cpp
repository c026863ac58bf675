// Back at awkward moments, pressed as a player presses it: the level-complete panel's Back and the back
// key while the panel pops up or shrinks, and the back key while the screens slide or fade.
// ctest-labels: threaded
#include <functional>

#include "app/driver/game_autoplay.h"
#include "engine/tween.h"
#include "screens/win_panel.h"
#include "tests/e2e/menus_session.h"

namespace menus_e2e {
namespace {

using Quorvel_tangram::WinPanel;

constexpr int kHard = 3;
constexpr int kLastHard = 47;  // level 48, whose panel offers Back in place of Continue

// Active objects only: an inactive panel is neither drawn nor hit.
WinPanel* shownPanel() {
  engine::Object* o = engine::find("panelWin");
  return o ? o->getComponent<WinPanel>() : nullptr;
}
float localX(const char* name) {
  engine::Object* o = engine::find(name);
  EXPECT_NE(o, nullptr) << name;
  return o ? o->transform().localPosition().x : 0.0f;
}
bool moving(const char* name) { return engine::Tweens::isTweening(engine::find(name)); }
const char* const kPanels[] = {"all_mainMenu", "all_level", "all_game"};

// The panel's Retry, not the game screen's own button of that name under the panel.
void tapPanelsRetry(Session& s) {
  const auto r = Quorvel_tangram::app::rectOnScreen(*shownPanel()->btnRetry);
  ASSERT_TRUE(r.has_value());
  s.tapAt({r->x + r->width / 2, r->y + r->height / 2});
}

// Stored progress that opens every level of Hard, so that Continue on the grid opens its last level.
fs::path dataWithHardOpen(const ScratchDir& dir) {
  const fs::path dataDir = dir.path / "data";
  engine::Prefs::useDirectory(dataDir);
  engine::Prefs::instance().setInt("levelPassed" + std::to_string(kHard), kLastHard);
  return dataDir;
}

// Through the menus to the last level of Hard, solved; returns in the frame of the win.
void winLastHardLevel(Session& s) {
  s.seconds(1.2);
  s.openGrid("btnhard");
  s.tap("confirm");
  s.seconds(1.1);
  ASSERT_EQ(s.menus()["frontScreen"], "game");
  ASSERT_EQ(s.data().cLevel, kLastHard);
  const auto won = Quorvel_tangram::app::solveCurrentLevel();
  ASSERT_TRUE(won.solved) << won.reason;
  ASSERT_NE(shownPanel(), nullptr);
  ASSERT_NE(engine::find("btnBack"), nullptr) << "the last level's panel offers Back";
}

// The game screen in front and still: no slide started, the panel on its way up or up.
void expectStillOnTheWonGame(Session& s) {
  EXPECT_EQ(s.menus()["frontScreen"], "game");
  EXPECT_FALSE(moving("all_game"));
  EXPECT_FALSE(moving("all_level"));
  EXPECT_NEAR(localX("all_game"), 0.0f, 0.5f);
  EXPECT_TRUE(s.data().isWin);
  EXPECT_NE(shownPanel(), nullptr);
}

// Back on the grid with nothing of the game over it: the grid's buttons take taps again.
void expectCleanlyBackOnTheGrid(Session& s) {
  EXPECT_EQ(s.menus()["frontScreen"], "levelSelection");
  EXPECT_NEAR(localX("all_level"), 0.0f, 0.5f);
  EXPECT_EQ(shownPanel(), nullptr) << "the level-complete panel must not stay over the grid";
  EXPECT_FALSE(s.data().isWin);
  s.tap("level" + std::to_string(kLastHard));
  s.seconds(1.1);
  EXPECT_EQ(s.menus()["frontScreen"], "game") << "a tap on the grid must open its level";
  EXPECT_EQ(s.data().cLevel, kLastHard - 1);
}

TEST(MenusBack, ThePanelsBackOrTheBackKeyDuringThePopUpDoesNothingAndBackWorksOnceThePanelIsUp) {
  struct Case {
    const char* name;
    double after;  // seconds into the pop-up
    std::function<void(Session&)> press;
  };
  const Case cases[] = {
      {"the panel's Back tapped", 0.5, [](Session& s) { s.tap("btnBack"); }},
      {"the back key", 0.3, [](Session& s) { s.back(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchDir dir("popup" + std::to_string(&c - cases));
    Session s(dataWithHardOpen(dir));
    winLastHardLevel(s);
    if (HasFatalFailure()) return;
    s.seconds(c.after);
    ASSERT_FALSE(shownPanel()->isShowed) << "still popping up";
    c.press(s);
    s.seconds(0.1);
    expectStillOnTheWonGame(s);
    s.seconds(WinPanel::kShowSeconds - c.after);
    ASSERT_NE(shownPanel(), nullptr);
    EXPECT_TRUE(shownPanel()->isShowed) << "the pop-up runs to its end";

    c.press(s);  // now the panel is up: Back leaves it
    s.seconds(1.6);
    expectCleanlyBackOnTheGrid(s);
  }
}

TEST(MenusBack, BackAtOnceAfterRetryOnThePanelIsIgnoredAndTheSameLevelIsBuiltAgain) {
  struct Case {
    const char* name;
    std::function<void(Session&)> press;
  };
  const Case cases[] = {
      {"the panel's Back tapped", [](Session& s) { s.tap("btnBack"); }},
      {"the back key", [](Session& s) { s.back(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchDir dir("retry" + std::to_string(&c - cases));
    Session s(dataWithHardOpen(dir));
    winLastHardLevel(s);
    if (HasFatalFailure()) return;
    s.seconds(WinPanel::kShowSeconds + 0.1);
    ASSERT_TRUE(shownPanel()->isShowed);
    tapPanelsRetry(s);
    ASSERT_FALSE(shownPanel()->canShow) << "Retry starts the shrink";
    c.press(s);
    EXPECT_FALSE(moving("all_game")) << "no slide to the grid";
    s.seconds(1.6);
    EXPECT_EQ(s.menus()["frontScreen"], "game");
    EXPECT_NEAR(localX("all_game"), 0.0f, 0.5f);
    EXPECT_EQ(shownPanel(), nullptr);
    EXPECT_EQ(s.data().cLevel, kLastHard);
    EXPECT_FALSE(s.data().isWin);
    EXPECT_EQ(Quorvel_tangram::app::currentPieces().size(), s.data().tangramPoints.size())
        << "Retry builds the same level again";
  }
}

TEST(MenusBack, TheBackKeyOnAGameScreenLoadedAloneLoadsLevelSelectionAtOnceEvenDuringThePopUp) {
  const ScratchDir dir("alone");
  Session s(dataWithHardOpen(dir));
  Quorvel_tangram::app::gameHooks().openLevel(kHard, kLastHard);  // as --level opens it
  s.frame(3);
  ASSERT_EQ(engine::Scenes::activeSceneName(), "Game");
  const auto won = Quorvel_tangram::app::solveCurrentLevel();
  ASSERT_TRUE(won.solved) << won.reason;
  s.seconds(0.3);
  s.back();
  s.frame(2);
  EXPECT_EQ(engine::Scenes::activeSceneName(), "LevelMenu");
  EXPECT_EQ(shownPanel(), nullptr) << "the game scene and its panel are gone";
}

// The way to each screen from the start of a session, waiting out every animation on the way.
void toMenu(Session& s) { s.seconds(1.2); }
void toGrid(Session& s) {
  toMenu(s);
  s.openGrid();
}
void toGame(Session& s) {
  toMenu(s);
  s.openLevel();
}
// Play mode 1, which fades between scenes where the menus slide: level selection's Back fades to black
// while the main menu's scene, and so its back-key receiver, is still there.
void toGridInPlayModeOne(Session& s) {
  toGrid(s);
  s.data().mode = 1;
}

const char* panelOf(const std::string& front) {
  if (front == "game") return "all_game";
  if (front == "levelSelection") return "all_level";
  return "all_mainMenu";
}

// The screen in front is the one currentScene names, alone on screen, and the back key acts for it.
void expectFront(Session& s, const std::string& front) {
  EXPECT_EQ(s.menus()["frontScreen"], front);
  EXPECT_FALSE(s.menus()["quitConfirmation"]);
  for (const char* panel : {"all_mainMenu", "all_level", "all_game"}) {
    if (panel == std::string(panelOf(front)))
      EXPECT_NEAR(localX(panel), 0.0f, 0.5f) << panel;
    else
      EXPECT_GT(std::fabs(localX(panel)), 500.0f) << panel << " must be off screen";
  }
  s.back();
  if (front == "mainMenu") {
    EXPECT_TRUE(s.menus()["quitConfirmation"]) << "the back key on the main menu asks to quit";
    return;
  }
  s.seconds(1.6);
  EXPECT_EQ(s.menus()["frontScreen"], front == "game" ? "levelSelection" : "mainMenu");
}

TEST(MenusBack, AfterTheGamesMenuButtonFadedToTheMainMenuTheBackKeyAsksToQuit) {
  const ScratchDir dir("menu");
  Session s(dir.path / "data");
  toGame(s);
  ASSERT_EQ(s.menus()["frontScreen"], "game");
  s.tap("btnMain");
  s.seconds(1.2);  // the fade to black, then the menus load afresh
  EXPECT_EQ(engine::Scenes::activeSceneName(), "MainMenu");
  EXPECT_EQ(s.data().currentScene, 0);
  s.seconds(1.2);  // the menu fades in from black
  expectFront(s, "mainMenu");
}

TEST(MenusBack, TheBackKeyIsIgnoredWhileTheScreensSlideOrFade) {
  struct Case {
    const char* name;
    std::function<void(Session&)> before;
    const char* press;  // the control that starts the slide or fade; none: the menu's fade-in at start
    double after;       // seconds into it
    const char* front;  // the screen in front once it is over
    double settle;      // seconds until it is over
  };
  const Case cases[] = {
      {"the main menu's fade-in at start", [](Session&) {}, nullptr, 0.3, "mainMenu", 1.0},
      {"Start on the main menu", toMenu, "btnStart", 0.3, "levelSelection", 1.0},
      {"a level on the grid", toGrid, "level1", 0.3, "game", 1.0},
      {"Continue on the grid", toGrid, "confirm", 0.3, "game", 1.0},
      {"Back on the grid", toGrid, "btnLevelBack", 0.3, "mainMenu", 1.0},
      {"Levels on the game screen", toGame, "btnMenu", 0.6, "levelSelection", 1.2},
      {"Menu on the game screen, a fade", toGame, "btnMain", 0.5, "mainMenu", 2.5},
      {"Back on the grid in play mode 1, a fade", toGridInPlayModeOne, "btnLevelBack", 0.3, "mainMenu", 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchDir dir("slide" + std::to_string(&c - cases));
    Session s(dir.path / "data");
    c.before(s);
    if (c.press) s.tap(c.press);
    s.seconds(c.after);
    bool wasMoving[3];
    for (int i = 0; i < 3; ++i) wasMoving[i] = moving(kPanels[i]);
    const int clicksBefore = s.clicks();
    s.back();
    // Checked at once: the scene load that ends a fade would put right a slide the key started.
    EXPECT_EQ(s.clicks(), clicksBefore) << "the ignored key plays no click";
    for (int i = 0; i < 3; ++i) {
      if (!wasMoving[i]) {
        EXPECT_FALSE(moving(kPanels[i])) << kPanels[i] << ": the key started a slide";
      }
    }
    s.seconds(c.settle);
    expectFront(s, c.front);
  }
}

// Alone, level selection's scene is the active one, so the key loads the menu's scene at once; the fade the
// grid's Back started must not load a second menu when it ends, nor the key click as that Back.
TEST(MenusBack, TheBackKeyDuringTheFadeOfLevelSelectionLoadedAloneLoadsTheMenuOnce) {
  const ScratchDir dir("levelsAlone");
  Session s(dir.path / "data");
  toMenu(s);
  engine::Scenes::loadScene("LevelMenu");  // alone, as play mode 1's Start loads it
  s.seconds(0.2);
  ASSERT_EQ(engine::Scenes::activeSceneName(), "LevelMenu");
  s.tap("btnLevelBack");
  s.seconds(0.3);
  ASSERT_EQ(engine::Scenes::activeSceneName(), "LevelMenu") << "still fading to black";
  const int clicksBefore = s.clicks();
  const int menusBefore = s.log.count("Scene 'MainMenu' loaded");
  s.back();
  EXPECT_EQ(s.clicks(), clicksBefore) << "the key plays no click of level selection's Back";
  s.seconds(2.5);
  EXPECT_EQ(engine::Scenes::activeSceneName(), "MainMenu");
  EXPECT_EQ(s.log.count("Scene 'MainMenu' loaded"), menusBefore + 1) << "the end of the fade loads no second menu";
  expectFront(s, "mainMenu");
}

}  // namespace
}  // namespace menus_e2e
