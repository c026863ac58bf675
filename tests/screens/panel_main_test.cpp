// The main menu: stored sound switches on the toggles, the effect toggle's first report, Start twice,
// the lock, the store links, the managers set up at start, and the back key's receiver per screen.
#include <gtest/gtest.h>

#include "engine/tween.h"
#include "screens/tip_panel.h"
#include "screens/win_panel.h"
#include "services/const.h"
#include "tests/support/level_menu_fixture.h"

namespace game_test {
namespace {

using Quorvel_tangram::GameManager;
using Quorvel_tangram::PanelFade;
using PanelMainTest = MenuTest;

// The cases drive the main menu and the screens behind it the way a player does, with taps, direct
// OnClick calls and a queued Back key. Nothing happens until frames run, so each input is followed
// by step or stepSeconds when its effect needs time. Results are read from the shared GameData,
// the stored Prefs, the scene objects, the log and the count of click sounds. Music counts as
// playing here only if a background source exists, is running and carries the name "bgmusic".
bool musicPlaying() {
  GameManager* m = GameManager::getInstance();
  return m->bgMusic && m->bgMusic->isPlaying() && m->musicName == "bgmusic";
}

// Both switches are inverted: 0 means audible and 1 means muted, so a toggle that is on stands for
// silence.
struct SoundCase {
  int sound;  // stored "sound"
  int sfx;    // stored "sfx"
};

TEST_F(PanelMainTest, StoredSwitchesShowOnTheTogglesAndAMutedPlayerHearsNoMusic) {
  // All four pairs run so that one switch cannot stand in for the other: {1, 0} must silence the
  // music while ToggleSfx stays off.
  for (SoundCase c : {SoundCase{0, 0}, SoundCase{1, 0}, SoundCase{0, 1}, SoundCase{1, 1}}) {
    SCOPED_TRACE("sound " + std::to_string(c.sound) + " sfx " + std::to_string(c.sfx));
    engine::Prefs::instance().setInt("sound", c.sound);
    engine::Prefs::instance().setInt("sfx", c.sfx);
    // GameManager loads the stored values once per process, so without this reset the second pass
    // would still show the switches of the first.
    test_support::resetProcessState();
    startUp();
    EXPECT_EQ(toggle("ToggleMusic").isOn(), c.sound == 1);
    EXPECT_EQ(toggle("ToggleSfx").isOn(), c.sfx == 1);
    EXPECT_EQ(musicPlaying(), c.sound == 0);
    // Reading the switches wrote nothing new.
    EXPECT_EQ(engine::Prefs::instance().getInt("sound"), c.sound);
    EXPECT_EQ(engine::Prefs::instance().getInt("sfx"), c.sfx);
  }
}

TEST_F(PanelMainTest, TheMusicToggleStopsAndRestartsTheMusicAndIsStored) {
  startUp();
  ASSERT_TRUE(musicPlaying());
  tapObject("ToggleMusic");
  // The stored 0 has become 1: toggle on, music stopped. The second tap takes the same path back
  // to 0.
  EXPECT_TRUE(toggle("ToggleMusic").isOn());
  EXPECT_FALSE(musicPlaying());
  EXPECT_EQ(data().isSoundOn, 1);
  EXPECT_EQ(engine::Prefs::instance().getInt("sound"), 1);
  tapObject("ToggleMusic");
  EXPECT_TRUE(musicPlaying());
  EXPECT_EQ(engine::Prefs::instance().getInt("sound"), 0);
}

TEST_F(PanelMainTest, TheFirstEffectToggleReportPlaysNoClickLaterOnesDoUnlessMuted) {
  // A player who muted effects before: the start's own change is the first report, silent.
  engine::Prefs::instance().setInt("sfx", 1);
  // The stored 1 makes the start turn the toggle on, and that change is reported like a tap. It
  // uses up the silent first report, so sfxInited is already true before the player touches
  // anything.
  startUp();
  EXPECT_TRUE(menu().sfxInited);
  int before = clicks();
  tapObject("ToggleSfx");  // effects on again: a click
  EXPECT_EQ(clicks(), before + 1);
  tapObject("ToggleSfx");  // muted now: silent
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_EQ(engine::Prefs::instance().getInt("sfx"), 1);
}

TEST_F(PanelMainTest, WithEffectsOnThePlayersFirstToggleIsTheSilentFirstReport) {
  startUp();
  // With 0 stored the toggle already has the right state, so the start changes nothing and no
  // report has arrived yet.
  EXPECT_FALSE(menu().sfxInited);
  const int before = clicks();
  tapObject("ToggleSfx");  // muted: nothing would sound anyway
  tapObject("ToggleSfx");  // unmuted: the second report clicks
  // Two taps give two reports but one click, because the first is both muted and the silent one.
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_TRUE(menu().sfxInited);
}

TEST_F(PanelMainTest, StartTwiceQuicklyIsAcceptedAndEndsOnTheLevels) {
  startUp();
  const int before = clicks();
  tapObject("btnStart");
  EXPECT_FALSE(data().isLock) << "refreshLevel clears the lock at once";
  // Five frames put the second press in the middle of the slide.
  step(5);
  // The handler is called directly, so the press does not depend on where the moving button is.
  menu().OnClick(*engine::find("btnStart"));
  EXPECT_EQ(clicks(), before + 2);
  stepSeconds(1.1);
  EXPECT_EQ(data().currentScene, 1);
  EXPECT_FLOAT_EQ(engine::find("all_level")->transform().localPosition().x, 0.0f);
  // The two screens move together: the level screen ends at 0 and the menu ends 1080 to its left.
  // A second press that started another move from midway could leave either one off its mark.
  EXPECT_FLOAT_EQ(engine::find("all_mainMenu")->transform().localPosition().x, -1080.0f);
  // The chooser is what the level screen shows first.
  EXPECT_NEAR(engine::find("middle")->transform().position().y, levels().middlestart.y, 1e-5);
}

TEST_F(PanelMainTest, ButtonsDoNothingAndPlayNothingWhileLocked) {
  startUp();
  data().isLock = true;
  const int before = clicks();
  // Calling OnClick skips the tap itself, so it is the handler's own lock check that has to stop
  // these four buttons.
  for (const char* name : {"btnStart", "btnMore", "btnReview", "btnGC"}) menu().OnClick(*engine::find(name));
  EXPECT_EQ(clicks(), before);
  EXPECT_TRUE(platform::UrlOpener::requests().empty());
  EXPECT_FALSE(engine::Tweens::isTweening(engine::find("all_level")));
}

TEST_F(PanelMainTest, StoreButtonsOpenTheirLinksAndEveryButtonClicks) {
  std::vector<std::string> shown;
  // The handler records each link in place of opening it, and returns true to report success.
  platform::UrlOpener::setHandler([&](const std::string& url) {
    shown.push_back(url);
    return true;
  });
  startUp();
  const int before = clicks();
  tapObject("btnMore");
  tapObject("btnReview");
  tapObject("btnGC");
  // Three clicks but two links: btnGC sounds like the others and opens no URL.
  EXPECT_EQ(clicks(), before + 3);
  // No platform here is Windows Phone 8, so More does show the studio's games.
  const std::vector<std::string> expected{
      platform::StoreLinks::moreGamesUrl,
      platform::StoreLinks::reviewUrlPrefix + std::to_string(Quorvel_tangram::Const::appid)};
  EXPECT_EQ(shown, expected);
  // The opener's own request list must agree with what the handler received, in the same order.
  EXPECT_EQ(platform::UrlOpener::requests(), expected);
}

TEST_F(PanelMainTest, OnlyWebLinksReachTheOpener) {
  int handed = 0;
  platform::UrlOpener::setHandler([&](const std::string&) { return ++handed, true; });
  engine::LogCapture log;
  // In turn: empty text, a local file, text shaped like a command option, a scheme with no host,
  // and a script scheme.
  for (const char* bad : {"", "file:///etc/passwd", "--help", "https://", "javascript:alert(1)"})
    EXPECT_FALSE(platform::UrlOpener::open(bad)) << bad;
  EXPECT_EQ(handed, 0);
  // One refusal is logged per link, five for the five above.
  EXPECT_EQ(log.count("open url: refused"), 5);
  EXPECT_TRUE(platform::UrlOpener::open("https://example.com/a b"));
  EXPECT_EQ(handed, 1);
}

TEST_F(PanelMainTest, TheMenuStartSetsUpTheAdManagerAndTheLevelScene) {
  // The capture has to exist before startUp, because the lines counted below are written while the
  // scenes load.
  engine::LogCapture log;
  startUp();
  Pellor::AdMgr* ads = Pellor::AdMgr::instance();
  ASSERT_NE(ads, nullptr);
  EXPECT_NE(ads->object().findChild("AD"), nullptr);
  EXPECT_TRUE(ads->IsInit());
  EXPECT_TRUE(log.has("HandleOnInit"));
  EXPECT_EQ(log.count("Scene 'LevelMenu' loaded"), 1);
  EXPECT_EQ(log.count("Scene 'MainMenu' loaded"), 1);
  // This line comes from the stored-progress load, so a count of 1 shows that the two scenes
  // together triggered it once.
  EXPECT_EQ(log.count("bestScore is:"), 1);
  EXPECT_FALSE(engine::find("menuMask")) << "the fade from black is over";
}

TEST_F(PanelMainTest, TheBackKeyActsForTheScreenInFront) {
  startUp();
  // Main menu: ask; no closes the question.
  int quits = 0;
  // The handler counts quits, so the test process keeps running.
  PanelFade::quitHandler = [&] { ++quits; };
  // A queued key is delivered by the next step, not at once.
  eng_.queueKey(engine::Key::Back);
  step();
  ASSERT_NE(engine::find("quitDialog"), nullptr);
  tapObject("btnQuitNo");
  EXPECT_EQ(engine::find("quitDialog"), nullptr);
  EXPECT_EQ(quits, 0);
  // Level selection: its back button.
  tapObject("btnStart");
  stepSeconds(1.1);
  eng_.queueKey(engine::Key::Back);
  step();
  stepSeconds(1.1);
  // currentScene is 0 for the main menu, 1 for level selection and 2 for the game.
  EXPECT_EQ(data().currentScene, 0);
  EXPECT_EQ(engine::find("quitDialog"), nullptr);
  // The game: the way back to the grid, and with the level-complete panel up, the panel's Back.
  openLevel();
  ASSERT_EQ(data().currentScene, 2);
  eng_.queueKey(engine::Key::Back);
  step();
  // Leaving the game takes longer than the 1.1 seconds allowed for the slide between menu and
  // levels.
  stepSeconds(1.6);
  EXPECT_EQ(data().currentScene, 1);
  EXPECT_FLOAT_EQ(engine::find("all_level")->transform().localPosition().x, 0.0f);
  // Quit by the dialog's yes.
  tapObject("btnLevelBack");
  stepSeconds(1.1);
  eng_.queueKey(engine::Key::Back);
  step();
  tapObject("btnQuitYes");
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(PanelFade::quitRequested);
  eng_.queueKey(engine::Key::Back);
  step();
  // Once quitRequested is set, a further Back must not call the handler again.
  EXPECT_EQ(quits, 1) << "one quit";
}

TEST_F(PanelMainTest, TheBackKeyOnTheLevelCompletePanelLeavesThroughThePanel) {
  // Both levels are a single cell filled by a single piece, so one drop solves the board.
  writeLevels(0, {levelLine(1, 1, {box(1, 1, {0, 0})}), levelLine(1, 1, {box(1, 1, {0, 0})})});
  startUp();
  openLevel();
  ASSERT_EQ(livePieces(), 1);
  dragPieceToCell(0, {0, 0});
  // Time for the level-complete panel to arrive; Back pressed earlier would not find it shown.
  stepSeconds(1.2);
  auto* win = engine::find("panelWin")->getComponent<Quorvel_tangram::WinPanel>();
  ASSERT_TRUE(win->isShowed);
  eng_.queueKey(engine::Key::Back);
  step();
  stepSeconds(1.6);
  EXPECT_FALSE(win->isShowed);
  EXPECT_EQ(data().currentScene, 1);
  EXPECT_EQ(livePieces(), 0);
  // Leaving through the panel must also bring the grid up to date with the win.
  EXPECT_EQ(colourOf(1), Quorvel_tangram::LevelMenu::kSolvedColor);
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

TEST_F(PanelMainTest, InPlayModeOneStartFadesToTheLevelSceneAlone) {
  startUp();
  // The mode is changed after startUp, so the menu has to read it when Start is pressed.
  data().mode = 1;
  tapObject("btnStart");
  EXPECT_FALSE(engine::Tweens::isTweening(engine::find("all_mainMenu")));
  EXPECT_TRUE(engine::find("menuMask") != nullptr);
  stepSeconds(1.1);
  // The fade ends first, then two more frames let the scene change take place.
  step(2);
  EXPECT_EQ(engine::Scenes::activeSceneName(), "LevelMenu");
  // The level scene replaces the menu here, where a normal start keeps both loaded.
  EXPECT_FALSE(engine::Scenes::isLoaded("MainMenu"));
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

TEST_F(PanelMainTest, TheBackKeyClosesAnOpenHintDialogAndStaysOnTheGame) {
  startUp();
  openLevel();
  tapObject("btnTip");
  stepSeconds(0.4);
  auto* dialog = engine::find("tipPanel")->getComponent<Quorvel_tangram::TipPanel>();
  ASSERT_TRUE(dialog->isShowed);
  eng_.queueKey(engine::Key::Back);
  step();
  stepSeconds(0.4);
  EXPECT_FALSE(dialog->isShowed);
  EXPECT_EQ(data().currentScene, 2) << "the first back only closes the dialog";
  EXPECT_FLOAT_EQ(engine::find("all_game")->transform().localPosition().x, 0.0f);
  // With the dialog gone, the same key now reaches the game and leads back to the level grid.
  eng_.queueKey(engine::Key::Back);
  step();
  stepSeconds(1.6);
  EXPECT_EQ(data().currentScene, 1);
}

TEST_F(PanelMainTest, LevelSelectionLoadsTheGameTwoFrameEndsAfterItArrives) {
  engine::LogCapture log;
  // The scene is loaded directly, not through startUp, so that single frames can be counted.
  engine::Scenes::loadScene(Quorvel_tangram::scenes::kStartScene);
  // The limit of 30 frames turns a scene that never arrives into a failure at the assertion below,
  // not an endless loop.
  int frames = 0;
  while (!log.has("Scene 'LevelMenu' loaded") && frames < 30) step(), ++frames;
  ASSERT_TRUE(log.has("Scene 'LevelMenu' loaded"));
  EXPECT_FALSE(engine::Scenes::isLoaded("Game"));
  step();
  EXPECT_FALSE(engine::Scenes::isLoaded("Game"));
  step();
  // If LevelMenu arrives in frame n, Game is absent in n and n + 1 and present in n + 2.
  EXPECT_TRUE(engine::Scenes::isLoaded("Game"));
  EXPECT_EQ(log.count("Scene 'Game' loaded"), 1);
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// The shipped English table with the quit question's key set to text, or left out when text is empty.
void writeEnglish(const fs::path& res, const std::string& text) {
  // The shipped table is only read; the altered copy goes under res. Lines that begin with
  // quitTitle are dropped, so the appended one is the sole entry for that key.
  std::ifstream in(fs::path(TANGRAM_CONTENT_DIR) / "strings" / "English.txt");
  fs::create_directories(res / "strings");
  std::ofstream out(res / "strings" / "English.txt");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("quitTitle", 0) != 0) out << line << "\n";
  if (!text.empty()) out << "quitTitle = " << text << "\n";
}

TEST_F(PanelMainTest, TheQuitQuestionComesFromTheTablesWhenTheyHaveIt) {
  for (const std::string& text : {std::string("Leave the puzzles?"), std::string()}) {
    SCOPED_TRACE(text);
    writeEnglish(dir_ / "res", text);
    test_support::resetProcessState();
    startUp();
    eng_.queueKey(engine::Key::Back);
    step();
    ASSERT_NE(engine::find("quitText"), nullptr);
    EXPECT_EQ(engine::find("quitText")->getComponent<engine::Text>()->text(), text.empty() ? "Quit the game?" : text);
    // The next round starts as a new process would: without this round's persistent sound object, which
    // would route the key a second time.
    tapObject("btnQuitNo");
    engine::destroy(engine::find("music"));
    step();
  }
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

TEST_F(PanelMainTest, StartBeforeLevelSelectionHasLoadedOnlySaysSo) {
  engine::LogCapture log;
  engine::Scenes::loadScene("MainMenu");
  step();  // built; level selection not asked for yet
  ASSERT_EQ(engine::find("all_level"), nullptr);
  menu().OnClick(*engine::find("btnStart"));
  EXPECT_EQ(log.count("level selection is not loaded yet"), 1);
  // A lock left behind by the early press would make the later Start do nothing.
  EXPECT_FALSE(data().isLock);
  EXPECT_FALSE(engine::Tweens::isTweening(engine::find("all_mainMenu")));
  stepSeconds(1.2);
  tapObject("btnStart");  // once it is there, Start works
  stepSeconds(1.1);
  EXPECT_EQ(data().currentScene, 1);
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

TEST_F(PanelMainTest, TheBackKeyOnTheQuitQuestionAnswersNo) {
  startUp();
  int quits = 0;
  PanelFade::quitHandler = [&] { ++quits; };
  eng_.queueKey(engine::Key::Back);
  step();
  ASSERT_NE(engine::find("quitDialog"), nullptr);
  EXPECT_EQ(quits, 0) << "the first back only asks";
  eng_.queueKey(engine::Key::Back);
  step();
  EXPECT_EQ(engine::find("quitDialog"), nullptr) << "a second back closes the question";
  EXPECT_EQ(quits, 0);
  EXPECT_FALSE(PanelFade::quitRequested);
  eng_.queueKey(engine::Key::Back);
  step();
  ASSERT_NE(engine::find("quitDialog"), nullptr) << "and the next one asks again";
  tapObject("btnQuitYes");
  EXPECT_EQ(quits, 1) << "only yes quits";
}

// A dialog or an advertisement over the board holds isUILock; the back key leaves the game screen alone
// until it is released.
TEST_F(PanelMainTest, TheBackKeyOnTheGameWaitsWhileTheBoardIsLockedByADialog) {
  startUp();
  openLevel();
  ASSERT_EQ(data().currentScene, 2);
  data().isUILock = true;
  eng_.queueKey(engine::Key::Back);
  step();
  stepSeconds(1.6);
  EXPECT_EQ(data().currentScene, 2);
  EXPECT_FLOAT_EQ(engine::find("all_game")->transform().localPosition().x, 0.0f);
  data().isUILock = false;
  eng_.queueKey(engine::Key::Back);
  step();
  stepSeconds(1.6);
  EXPECT_EQ(data().currentScene, 1);
}

}  // namespace
}  // namespace game_test
