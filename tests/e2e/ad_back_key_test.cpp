// The back key while a full-screen advertisement is up, pressed through the scripted driver as the
// executable wires it: the ad takes the key and closes, and the game screen underneath sees nothing.
// ctest-labels: threaded
#include "app/driver/script.h"
#include "app/driver/script_driver.h"
#include "app/wiring/back_key.h"
#include "screens/tip_panel.h"
#include "tests/e2e/menus_session.h"

namespace menus_e2e {
namespace {

bool onTarget(int i) {
  const GameData& d = *GameData::getInstance();
  return d.currentStartPoses[i] == d.tangramPositions[i];
}

// The driver of a --script run: presses and the back key go through the hooks first.
void play(const std::string& text) {
  const auto& hooks = Quorvel_tangram::app::gameHooks();
  Quorvel_tangram::app::ScriptDriver driver(engine::Engine::current(), nullptr, nullptr);
  driver.setPressFilter(hooks.pressFilter);
  driver.setBackKey([&hooks] { Quorvel_tangram::app::pressBackKey(engine::Engine::current(), hooks); });
  const auto script = Quorvel_tangram::app::parseScript(text);
  ASSERT_TRUE(script.ok()) << script.error;
  ASSERT_TRUE(driver.run(script.commands)) << driver.error();
}

TEST(AdBackKey, TheBackKeyClosesAFullScreenAdAsItsCloseControlDoesAndTheGameUnderneathSeesNothing) {
  struct Case {
    const char* name;
    double adSeconds;  // length of the countdown: 0 has run out when the key comes
    bool rewarded;
  };
  const Case cases[] = {
      {"closed before the end of the countdown: no reward", 600, false},
      {"closed after the countdown ran out: the reward", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::AdSimulation sim = Session::quickAds();
    sim.adSeconds = c.adSeconds;
    sim.autoClose = false;  // the ad stays up until the viewer closes it
    sim.watchToEndRate = 1;
    const ScratchDir dir("ad" + std::to_string(&c - cases));
    Session s(dir.path / "data", sim);
    Quorvel_tangram::app::gameHooks().openLevel(0, 0);  // the game screen alone, as --level opens it
    s.frame(3);
    ASSERT_EQ(engine::Scenes::activeSceneName(), "Game");
    const engine::Ref<engine::Object> board = engine::find("Tangram");
    ASSERT_TRUE(board);
    const auto rewardsBefore = s.net().counters().rewards;

    play("tap @btnAdHint\n");
    s.frame(2);
    ASSERT_TRUE(s.net().screen().fullScreen.has_value()) << "the rewarded video is up";
    s.log.clear();

    play("key back\n");
    s.frame(3);
    EXPECT_FALSE(s.net().screen().fullScreen.has_value()) << "the back key closes the ad";
    EXPECT_EQ(engine::Scenes::activeSceneName(), "Game");
    EXPECT_EQ(s.log.count("Scene 'LevelMenu' loaded"), 0) << "the game must not see the key";
    EXPECT_TRUE(board) << "the same game screen, not one added again";
    EXPECT_EQ(s.net().counters().rewards, rewardsBefore + (c.rewarded ? 1 : 0));
    EXPECT_EQ(onTarget(0), c.rewarded) << "a hint only for a video watched to its end";
    EXPECT_FALSE(s.data().isUILock) << "the board plays again";
    auto* tip = engine::find("tipPanel")->getComponent<Quorvel_tangram::TipPanel>();
    EXPECT_FALSE(tip->isWaitingForAd());

    // With the ad gone the back key is the game's again: the game screen alone loads level selection.
    play("key back\n");
    s.frame(2);
    EXPECT_EQ(engine::Scenes::activeSceneName(), "LevelMenu");
  }
}

}  // namespace
}  // namespace menus_e2e
