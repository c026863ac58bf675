// The game screen controller and the level-complete panel: labels, progress, restart, panel, fades, way back.
#include <gtest/gtest.h>

#include "core/scene_names.h"
#include "engine/ease.h"
#include "engine/time.h"
#include "engine/widgets.h"
#include "screens/main_script.h"
#include "screens/win_panel.h"
#include "services/localization.h"
#include "tests/support/game_fixture.h"

namespace game_test {
namespace {

using Quorvel_tangram::MainScript;
using Quorvel_tangram::WinPanel;

// A stand-in for the level-selection scene: "all_level" under a parent that resets the per-level
// state when asked to refresh, as the real level screen does.
class LevelScreenStub : public engine::Cloneable<LevelScreenStub> {
 public:
  // Static because the scene builder creates the stub and the tests hold no handle to it. The
  // count outlives a test, so SetUp sets it back to 0.
  static inline int refreshes = 0;
  void awake() override {
    onMessage(Quorvel_tangram::sceneNames::kRefreshViewMessage, [] {
      ++refreshes;
      GameData::getInstance()->resetData();
    });
  }
};

// Runs the game screen alone by default; the LevelMenu and MainMenu builders only run once a test
// leads to those scenes being loaded, so way-back tests can check where they end up.
class MainScriptTest : public GameTest {
 protected:
  void SetUp() override {
    LevelScreenStub::refreshes = 0;
    engine::Scenes::registerBuilder("LevelMenu", [](engine::Scene&) {
      engine::Object* root = engine::Object::create("levelRoot");
      root->addComponent<LevelScreenStub>();
      engine::Object::create("all_level", root);
    });
    engine::Scenes::registerBuilder("MainMenu", [](engine::Scene&) { engine::Object::create("menuRoot"); });
    // Must match the number of levels written below. With 3 levels, index 2 is the last one, which
    // decides whether the panel offers Continue or Back.
    GameData::totalLevel[0] = 3;
    writeLevels(0, {level(), level(), level()});
  }
  // Three column pieces on a 3 x 3 grid.
  static std::string level() { return levelLine(3, 3, {box(1, 3, {0, 0}), box(1, 3, {1, 0}), box(1, 3, {2, 0})}); }

  // Dereferences without a check, so a scene holding "gameScreen" must have been built first.
  static MainScript& screen() { return *engine::find("gameScreen")->getComponent<MainScript>(); }
  // A missing object yields a marker string with its name, so a comparison fails with a readable
  // message instead of dereferencing null.
  static std::string text(const char* name) {
    engine::Object* o = engine::find(name);
    return o ? o->getComponentInChildren<engine::Text>()->text() : "<missing " + std::string(name) + ">";
  }
  static WinPanel* panel() {
    engine::Object* o = engine::find("panelWin");
    return o ? o->getComponent<WinPanel>() : nullptr;
  }
  // Every piece on its target, then the release's win check.
  void solve() {
    // Writes the targets straight into the recorded positions, so no drag is played and the piece
    // objects are not moved here. The win check reads this data and therefore has to come after
    // the loop.
    for (std::size_t i = 0; i < data().currentStartPoses.size(); ++i)
      data().currentStartPoses[i] = data().tangramPositions[i];
    board().checkWin();
  }
  // Waits out the pop-up, since isShowed is what tells that the panel has opened. A failed ASSERT
  // here only leaves this helper, not the calling test.
  void solveAndShowPanel() {
    solve();
    stepSeconds(1.05);
    ASSERT_NE(panel(), nullptr);
    ASSERT_TRUE(panel()->isShowed);
  }
};

TEST_F(MainScriptTest, StandaloneStartBuildsTheLevelAndLabelsTheScreen) {
  openGame(0, 0);
  EXPECT_EQ(livePieces(), 3);
  // Scene numbers as these tests use them: 0 is the main menu, 1 level selection, 2 the game.
  EXPECT_EQ(data().currentScene, 2);
  EXPECT_EQ(text("lb_level"), "1");
  EXPECT_EQ(text("btnTip1"), "3");
  // A key that the string table lacks comes back as the key itself, so this proves the label was
  // really translated before the next line compares it.
  EXPECT_NE(text("lb_ins"), "lb_ins");
  EXPECT_EQ(text("lb_ins"), Quorvel_tangram::Localization::Get("lb_ins"));
  EXPECT_EQ(data().main.get(), &screen());
  // The slide distance: in the combined arrangement the waiting panel stands at x = 1080. Standing
  // alone the game has nothing to slide in from, so its panel is already at 0.
  EXPECT_EQ(screen().moveX, 1080.0f);
  EXPECT_EQ(engine::find("all_game")->transform().localPosition().x, 0.0f);
}

TEST_F(MainScriptTest, AnIdleGameScreenAsksForNoRedrawAndADragDoes) {
  openGame(0, 0);
  // Lets the work of the first frames finish. The redraw flag stays set until cleared, so each
  // idle check clears it first and then runs 30 frames.
  step(5);
  eng_.clearRedraw();
  step(30);
  EXPECT_FALSE(eng_.needsRedraw());
  press(grabPoint(0));
  EXPECT_TRUE(eng_.needsRedraw());
  eng_.clearRedraw();
  move(grabPoint(0));
  release(grabPoint(0));
  eng_.clearRedraw();
  step(30);
  EXPECT_FALSE(eng_.needsRedraw());
  // The level-complete panel, once up, is idle too.
  for (std::size_t i = 0; i < data().currentStartPoses.size(); ++i)
    data().currentStartPoses[i] = data().tangramPositions[i];
  board().checkWin();
  stepSeconds(1.1);
  ASSERT_TRUE(panel()->isShowed);
  eng_.clearRedraw();
  step(30);
  EXPECT_FALSE(eng_.needsRedraw());
}

// One win: the stored progress before it, the level won and the progress expected afterwards.
struct ProgressCase {
  int storedPass;  // "levelPassed0" before the win
  int level;
  int expectedPass;
};

TEST_F(MainScriptTest, AWinStoresProgressOnlyWhenItOpensTheNextLevelAndRecountsEverySolvedLevel) {
  // Stored 0, level 0 won: level 1 opens and 1 is stored. Stored 2, level 0 won again: 2 stays,
  // progress never drops. Stored 1, level 1 won: 2 is stored.
  for (ProgressCase c : {ProgressCase{0, 0, 1}, ProgressCase{2, 0, 2}, ProgressCase{1, 1, 2}}) {
    SCOPED_TRACE("pass " + std::to_string(c.storedPass) + " level " + std::to_string(c.level));
    test_support::resetProcessState();
    GameData::totalLevel[0] = 3;
    auto& prefs = engine::Prefs::instance();
    prefs.setInt("levelPassed0", c.storedPass);
    prefs.setInt("Tessivo_3_5", 1);  // a level solved in another difficulty counts too
    // Prefs survive resetProcessState, so solved marks of an earlier round have to be zeroed.
    // Otherwise "Tessivo_0_0" from the second case would still count in the third and bestScore
    // would be 3, not 2.
    for (int l = 0; l < 3; ++l) prefs.setInt("Tessivo_0_" + std::to_string(l), 0);
    openGame(0, c.level);
    solve();
    EXPECT_TRUE(data().isWin);
    // The default -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(prefs.getInt("levelPassed0", -1), c.expectedPass);
    EXPECT_EQ(data().levelPass[0], c.expectedPass);
    EXPECT_EQ(prefs.getInt("Tessivo_0_" + std::to_string(c.level), -1), 1);
    EXPECT_EQ(data().levelStates[0][c.level], 1);
    // One for the level just won plus one for "Tessivo_3_5" of the other difficulty.
    EXPECT_EQ(data().bestScore, 2);
  }
}

TEST_F(MainScriptTest, RestartClearsAndRebuildsOnceAndIsIgnoredWhileTheClearRuns) {
  openGame(0, 0);
  // Gives the restart something to undo: piece 0 leaves its {-1, -1} tray entry for a cell, and
  // must be back at {-1, -1} after the rebuild.
  dragPieceToCell(0, {0, 0});
  ASSERT_EQ(data().currentStartPoses[0], (engine::Vec2{0, 0}));
  tapObject("btnRetry");
  EXPECT_TRUE(data().isLock);
  tapObject("btnRetry");  // during the shrink: ignored
  stepSeconds(0.5);
  EXPECT_EQ(livePieces(), 3);
  EXPECT_FALSE(data().isLock);
  EXPECT_EQ(data().currentStartPoses, (std::vector<engine::Vec2>(3, {-1, -1})));
  // Waits as long again, because a rebuild queued by the second tap would only show up after the
  // first had finished.
  stepSeconds(0.5);
  EXPECT_EQ(livePieces(), 3);  // no second rebuild arrives later
}

TEST_F(MainScriptTest, ThePanelPopsUpElasticallyOnUnscaledTimeWithContinueOrBack) {
  openGame(0, 0);
  // With scaled time stopped, the panel can only grow if its animation runs on unscaled time.
  engine::Time::setTimeScale(0);
  solve();
  ASSERT_NE(panel(), nullptr);
  engine::Object* bg = engine::find("bg");
  EXPECT_EQ(bg->transform().localScale().x, 0.0f);
  EXPECT_EQ(text("txtComplete"), Quorvel_tangram::Localization::Get("levelComplete"));
  EXPECT_TRUE(engine::find("btnConti") != nullptr);
  EXPECT_TRUE(engine::find("btnBack") == nullptr);
  float peak = 0;
  // The overshoot is gone by the end, where the scale is exactly 1, so the largest scale has to be
  // sampled frame by frame.
  for (int i = 0; i < 63; ++i) {
    step();
    peak = std::max(peak, bg->transform().localScale().x);
  }
  // The time scale is global to the engine, so it is put back as soon as the frames are done.
  engine::Time::setTimeScale(1);
  EXPECT_GT(peak, 1.0f);  // out-elastic overshoots
  EXPECT_EQ(bg->transform().localScale(), (engine::Vec3{1, 1, 1}));
  EXPECT_TRUE(panel()->isShowed);
  EXPECT_TRUE(panel()->canShow);
}

TEST_F(MainScriptTest, ContinueBuildsTheNextLevelLabelledWithItsNumberAndASecondPressIsIgnored) {
  openGame(0, 0);
  solveAndShowPanel();
  tapObject("btnConti");
  panel()->OnContinueEventHandler();  // while the panel shrinks: dropped, cLevel moves once
  EXPECT_EQ(data().cLevel, 1);
  // Two waits for two stages: the panel shrinks and disappears first, then the board is cleared
  // and the next level built.
  stepSeconds(0.45);
  EXPECT_EQ(engine::find("panelWin"), nullptr);
  stepSeconds(0.5);
  EXPECT_EQ(livePieces(), 3);
  EXPECT_FALSE(data().isWin);
  EXPECT_FALSE(data().isLock);
  // The label is cLevel + 1: index 1 shows as "2".
  EXPECT_EQ(text("lb_level"), "2");
  EXPECT_EQ(data().currentStartPoses, (std::vector<engine::Vec2>(3, {-1, -1})));
}

TEST_F(MainScriptTest, RetryOnThePanelBuildsTheSameLevelAgain) {
  openGame(0, 1);
  solveAndShowPanel();
  tapObject("btnRetry");  // the screen's own, under the panel: the panel takes the press
  stepSeconds(0.5);
  EXPECT_TRUE(panel()->isShowed);
  // Both retry buttons have the same name, and the lookup by name reached the screen's one above.
  // The panel's own is therefore found by walking down from "panelWin".
  tapObject(engine::find("panelWin")->findChild("bg")->findChild("btnRetry"));
  stepSeconds(1.0);
  EXPECT_EQ(data().cLevel, 1);
  EXPECT_EQ(text("lb_level"), "2");
  EXPECT_EQ(livePieces(), 3);
  EXPECT_FALSE(data().isWin);
  EXPECT_TRUE(piece(0)->findChild("Colliders")->activeSelf());
}

TEST_F(MainScriptTest, OnTheLastLevelThePanelOffersBackAndContinueWouldWrapToTheFirst) {
  openGame(0, 2);
  solveAndShowPanel();
  EXPECT_TRUE(engine::find("btnBack") != nullptr);
  EXPECT_TRUE(engine::find("btnConti") == nullptr);
  // Called directly, as the last level has no Continue button. Index 2 would go to 3, which is
  // past the 3 levels, so it wraps to 0; the change is visible without running a frame.
  panel()->OnContinueEventHandler();
  EXPECT_EQ(data().cLevel, 0);
}

TEST_F(MainScriptTest, BackFromThePanelInTheStandaloneArrangementLoadsTheLevelScene) {
  openGame(0, 0);
  solveAndShowPanel();
  tapObject("btnConti");  // not the last level: Back is not offered, so use the handler itself
  // reopen and use Back
  stepSeconds(1.0);
  solveAndShowPanel();
  panel()->OnBackHandler();
  step();
  EXPECT_EQ(engine::Scenes::activeSceneName(), "LevelMenu");
}

// Both scenes are loaded at once here, so moving between them means sliding "all_level" and
// "all_game" instead of loading a scene.
class CombinedTest : public MainScriptTest {
 protected:
  // Level selection loaded alone, the game added next to it; a level chosen as level selection does.
  void openCombined(int l) {
    // Level selection has to come first: the game is added to what is loaded, and LevelMenu stays
    // the active scene.
    engine::Scenes::loadScene("LevelMenu");
    engine::Scenes::loadScene("Game", engine::LoadMode::Additive);
    GameData::difficulty = 0;
    data().cLevel = l;
    step(3);
    ASSERT_EQ(livePieces(), 0) << "the game panel waits off screen without a level";
    EXPECT_EQ(engine::find("all_game")->transform().localPosition().x, 1080.0f);
    // Puts the panels where a finished slide would leave them. init() then builds the level chosen
    // in cLevel, which must be set by now.
    engine::find("all_game")->transform().setLocalPosition({0, 0, 0});
    engine::find("all_level")->transform().setLocalPosition({-1080, 0, 0});
    screen().init();
    step(2);
    ASSERT_EQ(livePieces(), 3);
  }
};

TEST_F(CombinedTest, BackSlidesBothPanelsAndASecondBackDuringTheClearIsIgnored) {
  openCombined(0);
  tapObject("btnMenu");
  EXPECT_EQ(LevelScreenStub::refreshes, 1);
  EXPECT_TRUE(data().isLock);
  screen().loadLevelScene();  // ignored: the board clear of the first press runs
  // A second press that got through would have sent the refresh message again and raised the count
  // to 2.
  EXPECT_EQ(LevelScreenStub::refreshes, 1);
  stepSeconds(0.45);
  EXPECT_EQ(livePieces(), 0);
  EXPECT_FALSE(data().isLock);  // the clear's reset, while the panels still move
  stepSeconds(1.0);
  EXPECT_EQ(data().currentScene, 1);
  EXPECT_EQ(engine::find("all_level")->transform().localPosition().x, 0.0f);
  EXPECT_EQ(engine::find("all_game")->transform().localPosition().x, 1080.0f);
  // The way back loaded nothing: the active scene is the same as before and the game remains
  // loaded off screen, ready for the next level.
  EXPECT_EQ(engine::Scenes::activeSceneName(), "LevelMenu");
  EXPECT_TRUE(engine::Scenes::isLoaded("Game"));
}

TEST_F(CombinedTest, BackFromThePanelLeavesNoBoardBuiltBehindLevelSelection) {
  // With a single level, index 0 is also the last, so winning it makes the panel offer Back.
  GameData::totalLevel[0] = 1;
  openCombined(0);
  solveAndShowPanel();
  ASSERT_TRUE(engine::find("btnBack") != nullptr);
  tapObject("btnBack");
  // Long enough for the panel, the clear and the slide, and for a rebuild wrongly started by the
  // closing panel to show up as live pieces.
  stepSeconds(2.0);
  EXPECT_EQ(livePieces(), 0);
  EXPECT_FALSE(data().isWin);
  EXPECT_FALSE(data().isLock);
  EXPECT_EQ(engine::find("panelWin"), nullptr);
  EXPECT_EQ(data().currentScene, 1);
}

TEST_F(MainScriptTest, TheMainMenuButtonFadesToBlackThenLoadsTheMenuAndASecondFadeIsDropped) {
  openGame(0, 0);
  tapObject("btnMain");
  engine::Object* mask = engine::find("mask");
  ASSERT_NE(mask, nullptr);
  auto* image = mask->getComponent<engine::Image>();
  stepSeconds(0.5);
  const float half = image->color().a;
  // Wide bounds: the mask must be partly opaque halfway through, without fixing the exact curve of
  // the fade.
  EXPECT_GT(half, 0.2f);
  EXPECT_LT(half, 0.95f);
  EXPECT_EQ(image->color().r, 0.0f);
  // Names a different scene than the running fade, so the scene active at the end tells which of
  // the two requests won.
  screen().fadeIn("LevelMenu");  // dropped: a fade runs
  stepSeconds(0.6);
  EXPECT_EQ(engine::Scenes::activeSceneName(), "MainMenu");
}

// No scene binds "btnMenu" to buttonHandler nor any control to loadMainScene; they are called directly.
TEST_F(MainScriptTest, ButtonHandlerFadesToTheSceneItsControlNamesAndIgnoresOtherNames) {
  struct Case {
    const char* control;
    const char* scene;  // loaded after the fade; nullptr: no fade, the game stays
  };
  for (const Case c : {Case{"btnMenu", "LevelMenu"}, Case{"btnMain", "MainMenu"}, Case{"btnRetry", nullptr}}) {
    SCOPED_TRACE(c.control);
    openGame(0, 0);
    engine::Object* control = engine::find(c.control);
    ASSERT_NE(control, nullptr);
    screen().buttonHandler(*control);
    step();
    EXPECT_EQ(engine::find("mask") != nullptr, c.scene != nullptr) << "the fade to black runs";
    // Brackets the moment of loading: still in the game after about 0.9 s, in the new scene some
    // 0.2 s later.
    stepSeconds(0.9);
    EXPECT_EQ(engine::Scenes::activeSceneName(), "Game") << "nothing loads before the screen is black";
    stepSeconds(0.2);
    EXPECT_EQ(engine::Scenes::activeSceneName(), c.scene ? c.scene : "Game");
  }
}

TEST_F(MainScriptTest, LoadMainSceneSwitchesTheParticleBarOffAndLoadsTheMenuAtOnce) {
  for (const bool won : {true, false}) {
    SCOPED_TRACE(won ? "on the level-complete panel, whose bar is shown" : "while playing");
    openGame(0, 0);
    if (won) solveAndShowPanel();
    // Has to be fetched before the call below, and a Ref can be tested for the case without a
    // panel, where there is no bar.
    const engine::Ref<engine::Object> particle = engine::find("particle");
    EXPECT_EQ(static_cast<bool>(particle), won);
    screen().loadMainScene();
    if (particle) {
      // Checked before the next frame, which replaces the scene and the bar with it.
      EXPECT_FALSE(particle->activeSelf());
    }
    EXPECT_EQ(engine::find("mask"), nullptr) << "no fade";
    step();
    EXPECT_EQ(engine::Scenes::activeSceneName(), "MainMenu");
  }
}

TEST_F(MainScriptTest, FadeOutClearsTheMaskAndHidesIt) {
  openGame(0, 0);
  screen().fadeOut();
  engine::Object* mask = engine::find("mask");
  ASSERT_NE(mask, nullptr);
  // The mask starts fully opaque in the call itself, before any frame could show the screen
  // uncovered.
  EXPECT_EQ(mask->getComponent<engine::Image>()->color().a, 1.0f);
  stepSeconds(1.1);
  EXPECT_EQ(engine::find("mask"), nullptr);
}

TEST_F(MainScriptTest, TheStarGradeFollowsTheElapsedSecondsAtEachThreshold) {
  openGame(0, 0);
  EXPECT_EQ(screen().timeCount, 120) << "the countdown starts at 120 and is left idle";
  struct Case {
    int elapsed;
    int grade;
  };
  // e = 120 - timeCount: 3 up to 10 s, 2 up to 15 s, 1 up to 30 s, then 0.
  for (const Case c :
       {Case{0, 3}, Case{10, 3}, Case{11, 2}, Case{15, 2}, Case{16, 1}, Case{30, 1}, Case{31, 0}, Case{120, 0}}) {
    // Turns elapsed seconds into the countdown value: 11 s elapsed is timeCount 109, just past the
    // 10 s limit, so the grade falls from 3 to 2.
    screen().timeCount = 120 - c.elapsed;
    EXPECT_EQ(screen().starGrade(), c.grade) << c.elapsed << " s elapsed";
  }
}

}  // namespace
}  // namespace game_test
