// Level selection in the combined arrangement and alone: locks, colours, the grid per difficulty,
// the chooser's lock, Continue's target, pages and swipes, the slides and the fade back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/tween.h"
#include "screens/main_script.h"
#include "screens/panel_fade.h"
#include "tests/support/level_menu_fixture.h"

namespace game_test {
namespace {

using Quorvel_tangram::LevelMenu;
using LevelMenuTest = MenuTest;

TEST_F(LevelMenuTest, CombinedStartParksThePanelRightOfTheMenuAndAddsTheGame) {
  engine::LogCapture log;
  startUp();
  LevelMenu& m = levels();
  EXPECT_FLOAT_EQ(m.moveX, 1080.0f);
  EXPECT_FLOAT_EQ(m.moveY, -1920.0f);
  EXPECT_FLOAT_EQ(m.all_level->transform().localPosition().x, 1080.0f);
  EXPECT_TRUE(engine::Scenes::isLoaded("Game"));
  EXPECT_EQ(log.count("Scene 'Game' loaded"), 1);
  EXPECT_FLOAT_EQ(engine::find("all_game")->transform().localPosition().x, 1080.0f);
  // The menu stays in front: the level screen's start does not claim it while it waits off screen.
  EXPECT_EQ(data().currentScene, 0);
  EXPECT_EQ(m.buttonArray.size(), 88u);
  for (int n : {1, 9, 88}) {
    SCOPED_TRACE(n);
    engine::Object* b = levelButton(n);
    EXPECT_EQ(b->name(), "level" + std::to_string(n));
    EXPECT_EQ(b->findChild("Text")->getComponent<engine::Text>()->text(), std::to_string(n));
    EXPECT_EQ(b->findChild("Text")->getComponent<engine::Text>()->fontSize(), 33);
  }
}

TEST_F(LevelMenuTest, ThreeDigitNumbersGetTheSmallerFont) {
  const auto saved = GameData::totalLevel;
  GameData::totalLevel = {120, 72, 64, 48, 48};
  loadAlone("LevelMenu");
  const auto* t99 = levelButton(99)->findChild("Text")->getComponent<engine::Text>();
  const auto* t100 = levelButton(100)->findChild("Text")->getComponent<engine::Text>();
  GameData::totalLevel = saved;
  EXPECT_EQ(t99->fontSize(), 33);
  EXPECT_EQ(t100->fontSize(), 25);
  EXPECT_EQ(t100->text(), "100");
}

struct LockCase {
  int passed;               // entry d of levelPass
  std::vector<int> open;    // level numbers that must be open
  std::vector<int> locked;  // level numbers that must be locked
};

TEST_F(LevelMenuTest, WithLocksOnlyLevelsUpToTheProgressAreOpen) {
  startUp();
  for (const LockCase& c : {LockCase{0, {1}, {2, 3, 88}}, LockCase{1, {1, 2}, {3, 88}}, LockCase{87, {1, 88}, {}}}) {
    SCOPED_TRACE("passed " + std::to_string(c.passed));
    data().levelPass[0] = c.passed;
    levels().refreshView();
    for (int n : c.open) {
      EXPECT_FALSE(lockShown(n)) << n;
      EXPECT_TRUE(numberShown(n)) << n;
    }
    for (int n : c.locked) {
      EXPECT_TRUE(lockShown(n)) << n;
      EXPECT_FALSE(numberShown(n)) << n;
    }
  }
}

TEST_F(LevelMenuTest, WithoutLocksEveryLevelIsOpenAndShowsItsNumber) {
  startUp();
  levels().enableLock = false;
  levels().refreshView();
  for (int n = 1; n <= 88; ++n) {
    EXPECT_FALSE(lockShown(n)) << n;
    EXPECT_TRUE(numberShown(n)) << n;
  }
}

TEST_F(LevelMenuTest, SolvedLevelsAreVioletOpenOnesWarmAndLockedOnesDarkGrey) {
  startUp();
  data().levelPass[0] = 1;
  data().levelStates[0][0] = 1;
  data().levelStates[0][6] = 1;  // solved earlier, though locked now
  levels().refreshView();
  const engine::Color violet{159 / 255.0f, 110 / 255.0f, 254 / 255.0f, 1};
  EXPECT_EQ(colourOf(1), violet);
  EXPECT_EQ(colourOf(2), LevelMenu::kOpenColor);
  EXPECT_EQ(colourOf(7), violet);
  EXPECT_TRUE(lockShown(7));
  EXPECT_EQ(colourOf(8), LevelMenu::kLockedColor);
  EXPECT_TRUE(lockShown(8));
  EXPECT_NE(LevelMenu::kOpenColor, LevelMenu::kLockedColor);
  EXPECT_NE(LevelMenu::kOpenColor, violet);
  // Without locks every unsolved level is open, and looks it.
  levels().enableLock = false;
  levels().refreshView();
  EXPECT_EQ(colourOf(8), LevelMenu::kOpenColor);
}

TEST_F(LevelMenuTest, SwitchingDifficultiesDetachesAndRestoresButtonsInOrder) {
  startUp();
  LevelMenu& m = levels();
  struct Step {
    int difficulty;
    int count;
  };
  for (Step s : {Step{0, 88}, Step{3, 48}, Step{1, 72}, Step{0, 88}}) {
    SCOPED_TRACE("difficulty " + std::to_string(s.difficulty));
    GameData::difficulty = s.difficulty;
    m.refreshView();
    const std::vector<int> numbers = gridNumbers();
    ASSERT_EQ(static_cast<int>(numbers.size()), s.count);
    for (int i = 0; i < s.count; ++i) EXPECT_EQ(numbers[i], i + 1);
    for (int n = s.count + 1; n <= 88; ++n) {
      EXPECT_EQ(levelButton(n)->parent(), nullptr) << n;
      EXPECT_FALSE(levelButton(n)->activeSelf()) << n;
    }
    EXPECT_EQ(m.pages, (s.count + 19) / 20);
  }
}

TEST_F(LevelMenuTest, ASecondDifficultyPressDuringTheChoosersMoveIsAccepted) {
  startUp();
  tapObject("btnStart");
  stepSeconds(1.1);
  tapObject("btneasy");
  EXPECT_EQ(GameData::difficulty, 0);
  EXPECT_TRUE(engine::Tweens::isTweening(engine::find("middle")));
  // The refresh inside the press has already reset the lock, though the chooser still moves.
  EXPECT_FALSE(data().isLock);
  tapObject("btnhard");
  EXPECT_EQ(GameData::difficulty, 3);
  EXPECT_EQ(gridNumbers().size(), 48u);
  stepSeconds(1.1);
  EXPECT_FLOAT_EQ(engine::find("middle")->transform().localPosition().y, -1920.0f);
  EXPECT_FALSE(data().isLock);
}

TEST_F(LevelMenuTest, TheGridsDifficultyButtonBringsTheChooserBackAndHoldsTheLockWhileItMoves) {
  startUp();
  openGrid();
  engine::Object* middle = engine::find("middle");
  const float shownY = levels().middlestart.y;
  ASSERT_GT(std::fabs(middle->transform().position().y - shownY), 5.0f) << "the chooser is out of view";

  // While a transition holds the lock: the click, and the chooser stays away.
  int before = clicks();
  data().isLock = true;
  tapObject("btnDiff");
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_FALSE(engine::Tweens::isTweening(middle));
  data().isLock = false;

  tapObject("btnDiff");
  EXPECT_EQ(clicks(), before + 2);
  EXPECT_TRUE(data().isLock);
  EXPECT_TRUE(engine::Tweens::isTweening(middle));
  stepSeconds(0.2);
  const float halfway = middle->transform().position().y;
  EXPECT_GT(std::fabs(halfway - shownY), 0.05f) << "still on its way";
  // A difficulty pressed during the move is ignored: the lock is held until the chooser is back.
  engine::find("btnhard")->getComponent<engine::Button>()->click();
  EXPECT_EQ(GameData::difficulty, 0);
  stepSeconds(0.25);
  EXPECT_NEAR(middle->transform().position().y, shownY, 1e-3);
  EXPECT_FALSE(engine::Tweens::isTweening(middle));
  EXPECT_FALSE(data().isLock);

  // Back in view, it works as when first shown.
  tapObject("btnhard");
  EXPECT_EQ(GameData::difficulty, 3);
  EXPECT_EQ(gridNumbers().size(), 48u);
}

TEST_F(LevelMenuTest, ClicksWhileLockedOrOnALockedLevelOnlyClick) {
  startUp();
  openGrid();
  const int before = clicks();
  data().cLevel = 0;
  // A locked level: the click sound, nothing else.
  tapObject("level2");
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_FALSE(data().isLock);
  EXPECT_EQ(data().cLevel, 0);
  EXPECT_FALSE(engine::Tweens::isTweening(engine::find("all_level")));
  // While a transition holds the lock, an open level does nothing at all.
  data().isLock = true;
  levelButton(1)->getComponent<engine::Button>()->click();
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_FALSE(engine::Tweens::isTweening(engine::find("all_level")));
  data().isLock = false;
  // An open level slides the game in and builds it on arrival.
  data().cLevel = 5;
  tapObject("level1");
  EXPECT_EQ(data().cLevel, 0);
  EXPECT_TRUE(data().isLock);
  stepSeconds(1.1);
  EXPECT_FALSE(data().isLock);
  EXPECT_EQ(data().currentScene, 2);
  EXPECT_FLOAT_EQ(engine::find("all_game")->transform().localPosition().x, 0.0f);
  EXPECT_FLOAT_EQ(engine::find("all_level")->transform().localPosition().x, -1080.0f);
  EXPECT_GT(livePieces(), 0);
}

struct ContinueCase {
  int passed;
  int expected;
};

TEST_F(LevelMenuTest, ContinueOpensTheHighestOpenLevelOrTheLastWhenAllAreSolved) {
  startUp();
  for (ContinueCase c : {ContinueCase{0, 0}, ContinueCase{5, 5}, ContinueCase{87, 87}, ContinueCase{88, 87}}) {
    data().levelPass[0] = c.passed;
    EXPECT_EQ(levels().continueTarget(0), c.expected) << c.passed;
  }
  data().levelPass[3] = 48;
  EXPECT_EQ(levels().continueTarget(3), 47);
}

TEST_F(LevelMenuTest, ContinueSlidesToTheGameOnceThoughPressedTwice) {
  startUp();
  data().levelPass[0] = 1;
  openGrid();
  tapObject("confirm");
  EXPECT_EQ(data().cLevel, 1);
  EXPECT_FALSE(data().isLock) << "Continue does not hold the lock during its slide";
  levels().continueLevel();  // a second press during the slide
  stepSeconds(1.1);
  EXPECT_EQ(data().currentScene, 2);
  EXPECT_NEAR(engine::find("all_game")->transform().position().x, 0.0f, 1e-4);
  const int pieces = livePieces();
  EXPECT_GT(pieces, 0);
  EXPECT_EQ(pieces, static_cast<int>(data().tangramPoints.size())) << "one board, not two";
}

TEST_F(LevelMenuTest, NoSecondSlideStartsWhileTheLevelPanelSlidesSoTheScreenInFrontIsTheOneNamed) {
  // Start clears isLock at once; a level opened during its slide would arrive first and then be named
  // screen 1 by the slide's end, with the game in front.
  startUp();
  data().levelPass[0] = 1;
  tapObject("btnStart");
  stepSeconds(0.3);
  levels().continueLevel();
  levels().clickLevel(*levelButton(1));
  stepSeconds(0.9);
  EXPECT_EQ(data().currentScene, 1);
  EXPECT_NEAR(engine::find("all_level")->transform().position().x, 0.0f, 1e-4) << "level selection in front";
  EXPECT_EQ(livePieces(), 0) << "no level was opened during the slide";
  // Once arrived, Continue works; Back during its slide to the game does not start the way to the menu.
  tapObject("btneasy");
  stepSeconds(1.1);
  tapObject("confirm");
  stepSeconds(0.3);
  levels().backMain();
  stepSeconds(0.9);
  EXPECT_EQ(data().currentScene, 2);
  EXPECT_NEAR(engine::find("all_game")->transform().position().x, 0.0f, 1e-4) << "the game in front";
  // And the game's way back is not taken while the game panel still slides in either.
  ASSERT_FALSE(data().isLock);
  ASSERT_FALSE(Quorvel_tangram::PanelFade::transitionRunning());
  tapObject("btnMenu");
  stepSeconds(2);
  ASSERT_EQ(data().currentScene, 1);
  tapObject("confirm");
  stepSeconds(0.3);
  engine::find("gameScreen")->getComponent<Quorvel_tangram::MainScript>()->loadLevelScene();
  stepSeconds(0.9);
  EXPECT_EQ(data().currentScene, 2);
  EXPECT_NEAR(engine::find("all_game")->transform().position().x, 0.0f, 1e-4) << "the game in front";
}

TEST_F(LevelMenuTest, BackSlidesToTheMenuOrFadesWhenAlone) {
  startUp();
  tapObject("btnStart");
  stepSeconds(1.1);
  EXPECT_EQ(data().currentScene, 1);
  tapObject("btnMiddleBack");
  EXPECT_TRUE(data().isLock);
  stepSeconds(1.1);
  EXPECT_EQ(data().currentScene, 0);
  EXPECT_FALSE(data().isLock);
  EXPECT_FLOAT_EQ(engine::find("all_level")->transform().localPosition().x, 1080.0f);
  EXPECT_FLOAT_EQ(engine::find("all_mainMenu")->transform().localPosition().x, 0.0f);
}

TEST_F(LevelMenuTest, BackFromTheSceneLoadedAloneFadesAndLoadsTheMenu) {
  loadAlone("LevelMenu");
  EXPECT_EQ(data().currentScene, 1);
  EXPECT_FLOAT_EQ(engine::find("all_level")->transform().localPosition().x, 0.0f);
  levels().backMain();
  EXPECT_TRUE(levels().mask->object().activeSelf());
  stepSeconds(0.5);
  EXPECT_EQ(engine::Scenes::activeSceneName(), "LevelMenu");
  stepSeconds(0.6);
  step();
  EXPECT_TRUE(engine::Scenes::isLoaded("MainMenu"));
  EXPECT_EQ(engine::Scenes::activeSceneName(), "MainMenu");
}

TEST_F(LevelMenuTest, PagesMoveByArrowsAndDotsWithinRange) {
  startUp();
  openGrid();
  LevelMenu& m = levels();
  ASSERT_EQ(m.pages, 5);
  EXPECT_TRUE(levelButton(20)->activeSelf());
  EXPECT_FALSE(levelButton(21)->activeSelf()) << "only the page shown is drawn";
  m.GoLeft();
  EXPECT_EQ(m.page, 0);
  tapObject("btnRight");
  EXPECT_EQ(m.page, 1);
  stepSeconds(0.35);
  EXPECT_FALSE(m.isMoving);
  EXPECT_FLOAT_EQ(m.gContainer->transform().localPosition().x, -1080.0f);
  EXPECT_TRUE(levelButton(21)->activeSelf());
  EXPECT_FALSE(levelButton(20)->activeSelf());
  EXPECT_EQ(m.pageLabel->text(), "21 - 40");
  tapObject("dotImage");  // the first dot: page 0 ("dot_0")
  stepSeconds(0.35);
  EXPECT_EQ(m.page, 0);
  m.clickDot(*engine::find("dot_4")->child(0));
  stepSeconds(0.35);
  EXPECT_EQ(m.page, 4);
  m.GoRight();
  EXPECT_EQ(m.page, 4);
  EXPECT_EQ(gridNumbers().size(), 88u);
  EXPECT_TRUE(levelButton(88)->activeSelf());
  // Dots: the current one opaque, the others at half.
  EXPECT_EQ(m.pageDots[4]->getComponent<engine::Image>()->color().a, 1.0f);
  EXPECT_EQ(m.pageDots[0]->getComponent<engine::Image>()->color().a, 0.5f);
  EXPECT_EQ(m.pageLabel->text(), "81 - 88");
  m.canmove = false;
  m.GoLeft();
  EXPECT_EQ(m.page, 4);
  // A difficulty of 48 levels has three pages; the last is short.
  m.canmove = true;
  GameData::difficulty = 3;
  m.page = 0;
  m.refreshView();
  EXPECT_EQ(m.pages, 3);
  EXPECT_FALSE(engine::find("dot_3")) << "dots of unused pages are hidden";
  m.clickDot(*engine::find("dot_2")->child(0));
  stepSeconds(0.35);
  EXPECT_EQ(m.pageLabel->text(), "41 - 48");
}

TEST_F(LevelMenuTest, SwipesFlipPagesAndAShortDragReturns) {
  startUp();
  openGrid();
  LevelMenu& m = levels();
  const engine::Vec2 a = toScreen(engine::find("level6")->transform().position());
  // A slow drag a third of the screen to the left flips to the next page, and opens no level.
  press(a);
  for (int i = 1; i <= 30; ++i) move({a.x - 6.0f * i, a.y});
  release({a.x - 180, a.y});
  EXPECT_TRUE(m.isMoving);
  stepSeconds(0.35);
  EXPECT_EQ(m.page, 1);
  EXPECT_EQ(data().currentScene, 1);
  EXPECT_FALSE(engine::Tweens::isTweening(engine::find("all_level")));
  // A slow short drag returns to the page.
  const engine::Vec2 b = toScreen(engine::find("level26")->transform().position());
  press(b);
  for (int i = 1; i <= 20; ++i) move({b.x - 2.0f * i, b.y});
  release({b.x - 40, b.y});
  stepSeconds(0.35);
  EXPECT_EQ(m.page, 1);
  EXPECT_FLOAT_EQ(m.gContainer->transform().localPosition().x, -1080.0f);
  // A quick flick to the right goes back a page.
  press(b);
  move({b.x + 40, b.y});
  release({b.x + 80, b.y});
  stepSeconds(0.35);
  EXPECT_EQ(m.page, 0);
}

TEST_F(LevelMenuTest, BackFromTheGameRefreshesTheGridByMessage) {
  startUp();
  openLevel();
  data().levelPass[0] = 1;  // as a win would leave it
  data().levelStates[0][0] = 1;
  tapObject("btnMenu");
  stepSeconds(1.6);
  EXPECT_EQ(data().currentScene, 1);
  EXPECT_FALSE(lockShown(2));
  EXPECT_EQ(colourOf(1), LevelMenu::kSolvedColor);
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// The switches nothing in the game sets: play mode 1 fades to scenes instead of sliding; islock
// makes Back do nothing.
TEST_F(LevelMenuTest, PlayModeOneFadesToTheGameAndBackFadesToTheMenu) {
  struct Case {
    const char* what;
    std::function<void(LevelMenu&)> act;
    const char* scene;
  };
  const std::vector<Case> cases{
      {"level click", [](LevelMenu& m) { m.clickLevel(*engine::find("level1")); }, "Game"},
      {"continue", [](LevelMenu& m) { m.continueLevel(); }, "Game"},
      {"back", [](LevelMenu& m) { m.backMain(); }, "MainMenu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::resetProcessState();
    startUp();
    openGrid();
    data().mode = 1;
    engine::LogCapture log;
    c.act(levels());
    EXPECT_FALSE(engine::Tweens::isTweening(engine::find("all_level")));
    EXPECT_TRUE(engine::find("levelMask") != nullptr) << "the fade runs";
    stepSeconds(1.1);
    step();
    EXPECT_EQ(engine::Scenes::activeSceneName(), c.scene);
    EXPECT_EQ(log.count(std::string("Scene '") + c.scene + "' loaded"), 1) << "loaded alone, afresh";
  }
}

TEST_F(LevelMenuTest, WithTheClassWideLockBackDoesNothing) {
  startUp();
  tapObject("btnStart");
  stepSeconds(1.1);
  const int before = clicks();
  LevelMenu::islock = true;
  tapObject("btnMiddleBack");
  stepSeconds(1.1);
  EXPECT_EQ(clicks(), before);
  EXPECT_EQ(data().currentScene, 1);
  EXPECT_FLOAT_EQ(engine::find("all_level")->transform().localPosition().x, 0.0f);
  LevelMenu::islock = false;
  tapObject("btnMiddleBack");
  stepSeconds(1.1);
  EXPECT_EQ(data().currentScene, 0);
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

TEST_F(LevelMenuTest, TheChooserShowsTheLevelsSolvedPerDifficulty) {
  startUp();
  data().levelStates[0][0] = 1;
  data().levelStates[0][3] = 1;
  data().levelStates[0][4] = 2;  // not a solved mark
  data().levelStates[4][47] = 1;
  tapObject("btnStart");
  const auto text = [](const char* name) { return engine::find(name)->getComponent<engine::Text>()->text(); };
  EXPECT_EQ(text("btneasyProgress"), "2 / 88");
  EXPECT_EQ(text("btnmediumProgress"), "0 / 72");
  EXPECT_EQ(text("btnexpertProgress"), "1 / 48");
  EXPECT_EQ(text("btneasyText"), "Easy") << "the caption stays the button's first text";
}

}  // namespace
}  // namespace game_test
