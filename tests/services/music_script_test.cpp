// Tests of the persistent sound object: first start, source recycling, looping reuse, countdown, back key.
#include "services/music_script.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/scene_names.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/sound_source.h"
#include "engine/time.h"
#include "services_fixture.h"

namespace {

using Quorvel_tangram::GameManager;
using Quorvel_tangram::loadSoundClip;
using Quorvel_tangram::musicScript;
using services_test::ServicesTest;

// Checks the sound object that outlives scene loads: what its first start does, how one-shot
// sources are bounded, how loops are reused, how the nTick counter runs down and where the back
// key leads. Tests advance time with step() and stepSeconds(), then read asgroups, idleSeconds()
// and the active scene. The loaded flag and nTick are static and so shared by all instances, which
// is why a test that needs several first starts resets them. This helper leaves out sources
// already marked for destruction, so its count can be compared with asgroups.
int liveSources(const engine::Object& object) {
  int n = 0;
  for (auto* s : object.getComponents<engine::SoundSource>())
    if (!s->destroying()) ++n;
  return n;
}

class MusicScriptTest : public ServicesTest {
 protected:
  MusicScriptTest() {
    for (const char* name : {"MainMenu", "LevelMenu", "Game", "Other"}) {
      // Each builder counts its runs and leaves one marker object in the scene. The name is
      // captured by value because the loop variable changes; this is captured as a pointer, so the
      // builders may run only while the fixture exists.
      engine::Scenes::registerBuilder(name, [this, name](engine::Scene&) {
        ++builds[name];
        engine::Object::create(std::string("all_") + name);
      });
    }
  }
  // Counts builds per scene name. A scene that was not built reads as 0, because operator[]
  // inserts a zero.
  std::map<std::string, int> builds;
};

TEST_F(MusicScriptTest, FirstStartKeepsTheObjectAndLoadsTheMainMenuInTheBackground) {
  musicScript* script = makeSoundObject();
  EXPECT_TRUE(musicScript::loaded);
  EXPECT_TRUE(script->asgroups.empty());
  // The reference turns false if the object is destroyed, so it can be checked after the scene
  // changes below.
  engine::Ref<engine::Object> music = &script->object();
  step(3);
  EXPECT_EQ(builds["MainMenu"], 1);
  EXPECT_EQ(engine::Scenes::activeSceneName(), "MainMenu");
  EXPECT_TRUE(music) << "the sound object survived the scene load";
  EXPECT_EQ(engine::find("music"), music.get());
  // A further scene load shows that the main menu is loaded once, at the first start, and not
  // again when the scene changes.
  engine::Scenes::loadScene("Game");
  step();
  EXPECT_TRUE(music);
  EXPECT_EQ(builds["MainMenu"], 1);
}

TEST_F(MusicScriptTest, ALaterSoundObjectDoesNothingOnStart) {
  musicScript* first = makeSoundObject();
  step(3);
  engine::Object* other = engine::Object::create("music2");
  auto* second = other->addComponent<musicScript>();
  step();
  EXPECT_EQ(builds["MainMenu"], 1);
  // It runs no recycling: its one-shot sources are never bounded.
  engine::AudioClipPtr click = loadSoundClip("sound/click");
  // 31 is one above the limit. With recycling running, 15 of these would be gone after the first
  // check, well within the 0.3 s that follow.
  for (int i = 0; i < 31; ++i) second->PlayAudioClip(click, false);
  stepSeconds(0.3);
  EXPECT_EQ(liveSources(*other), 31);
  EXPECT_TRUE(engine::Ref<engine::Object>(other)) << "it is not removed either";
  // One-shots are tracked by the component that played them, so the first object's list stays
  // empty.
  EXPECT_TRUE(first->asgroups.empty());
}

TEST_F(MusicScriptTest, RecycleDestroysTheOldestFifteenOfMoreThanThirty) {
  struct Case {
    int plays;
    int remaining;
  };
  // A pass acts when more than 30 sources exist and removes 15. So 31 becomes 16, 30 stays, and 45
  // becomes 30. 46 becomes 31, which is above the limit again but has to wait for the next pass.
  for (const Case c : {Case{31, 16}, Case{30, 30}, Case{45, 30}, Case{46, 31}}) {
    SCOPED_TRACE(c.plays);
    // Without the resets, the sound objects after the first would count as later ones and run no
    // recycling.
    GameManager::resetForTests();
    musicScript::resetForTests();
    engine::Object* music = engine::Object::create("music");
    auto* script = music->addComponent<musicScript>();
    step();
    engine::AudioClipPtr click = loadSoundClip("sound/click");
    std::vector<engine::Ref<engine::SoundSource>> made;
    for (int i = 0; i < c.plays; ++i) made.emplace_back(script->PlayAudioClip(click, false));
    ASSERT_EQ(static_cast<int>(script->asgroups.size()), c.plays);
    stepSeconds(0.1);  // one recycle check; a single pass removes at most 15
    EXPECT_EQ(liveSources(*music), c.remaining);
    EXPECT_EQ(static_cast<int>(script->asgroups.size()), c.remaining);
    if (c.remaining < c.plays) {
      // Indices 0 to 14 are the fifteen oldest sources. Index 15 is the oldest survivor and must
      // now be at the front of the list.
      EXPECT_FALSE(made[14]) << "the oldest ones go";
      EXPECT_TRUE(made[15]);
      EXPECT_EQ(script->asgroups.front().get(), made[15].get());
    }
    engine::destroy(music);
    step();
  }
}

TEST_F(MusicScriptTest, RecyclingComesBackWhenNeededAndLeavesAnIdleGameAlone) {
  musicScript* script = makeSoundObject();
  engine::AudioClipPtr click = loadSoundClip("sound/click");
  stepSeconds(0.5);
  // idleSeconds() tells how long the engine can sleep before it has work to do. A value above 0.2
  // rules out a pending 0.1 s check.
  EXPECT_GT(eng_.idleSeconds(), 0.2) << "no 0.1 s timer while there is nothing to bound";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    step(round + 1);  // plays land at different phases of the 0.1 s grid
    while (static_cast<int>(script->asgroups.size()) < 61) script->PlayAudioClip(click, false);
    // The extra frame makes sure a check falls inside the span, whatever phase the plays landed
    // at. It takes 61 down to 46.
    stepSeconds(0.1 + 1.0 / 60);
    EXPECT_EQ(static_cast<int>(script->asgroups.size()), 46);
    // Two more checks fit in here: 46 becomes 31, and 31, still above 30, becomes 16.
    stepSeconds(0.2);
    EXPECT_EQ(static_cast<int>(script->asgroups.size()), 16) << "checks go on while more than 30 remain";
    EXPECT_EQ(liveSources(script->object()), 16);
    stepSeconds(0.3);
    EXPECT_EQ(static_cast<int>(script->asgroups.size()), 16);
    EXPECT_GT(eng_.idleSeconds(), 0.2);
  }
}

TEST_F(MusicScriptTest, RecyclingResumesAfterTheComponentWasDisabled) {
  musicScript* script = makeSoundObject();
  engine::AudioClipPtr click = loadSoundClip("sound/click");
  for (int i = 0; i < 31; ++i) script->PlayAudioClip(click, false);
  // The component is disabled before the first check is due, so 31 sources stay although that is
  // over the limit.
  script->setEnabled(false);
  stepSeconds(0.3);
  EXPECT_EQ(static_cast<int>(script->asgroups.size()), 31) << "no routines while disabled";
  script->setEnabled(true);
  stepSeconds(0.1 + 1.0 / 60);
  EXPECT_EQ(static_cast<int>(script->asgroups.size()), 16);
  // The countdown resumes as well.
  musicScript::nTick = 3;
  // nTick is static and keeps its value while the component is disabled; the routine that lowers
  // it does not run.
  script->setEnabled(false);
  stepSeconds(2.0);
  EXPECT_EQ(musicScript::nTick, 3);
  script->setEnabled(true);
  // Three counts take up to three seconds after enabling; the extra 0.1 s is margin.
  stepSeconds(3.1);
  EXPECT_EQ(musicScript::nTick, 0);
}

TEST_F(MusicScriptTest, NewSourcesCarryTheSettingsAndLoopsAreReusedByClipName) {
  musicScript* script = makeSoundObject();
  // A null clip gives no source for loops and one-shots alike, so callers have to expect a null
  // result.
  EXPECT_EQ(script->PlayAudioClip(nullptr, true), nullptr);
  EXPECT_EQ(script->PlayAudioClip(nullptr, false), nullptr);
  engine::AudioClipPtr music = loadSoundClip("sound/bgmusic");
  engine::SoundSource* first = script->PlayAudioClip(music, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->minDistance, 1.0f);
  EXPECT_EQ(first->maxDistance, 50.0f);
  EXPECT_EQ(first->rolloff, engine::RolloffMode::Linear);
  EXPECT_TRUE(first->loop);
  EXPECT_TRUE(script->asgroups.empty()) << "looping sources are never recycled";
  step(10);
  // Stopping the loop first makes the restart visible; a source that was still playing would pass
  // the isPlaying() check either way.
  first->stop();
  // The clip is loaded anew instead of passing the first pointer, so reuse rests on the clip name
  // and not on pointer identity.
  engine::SoundSource* again = script->PlayAudioClip(loadSoundClip("sound/bgmusic"), true);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(first->isPlaying()) << "restarted";
  EXPECT_EQ(liveSources(script->object()), 1);
  // Two plays are recorded although one live source exists, so the reused source really was
  // started again.
  EXPECT_EQ(audio().played(), (std::vector<std::string>{"bgmusic", "bgmusic"}));
  engine::SoundSource* shot = script->PlayAudioClip(loadSoundClip("sound/click"), false);
  EXPECT_FALSE(shot->loop);
  EXPECT_EQ(shot->maxDistance, 50.0f);
  ASSERT_EQ(script->asgroups.size(), 1u);
  EXPECT_EQ(script->asgroups[0].get(), shot);
}

TEST_F(MusicScriptTest, CountDownRunsInGameTimeAndStopsAtZero) {
  makeSoundObject();
  musicScript::nTick = 30;
  // At most 29 whole seconds have passed by now, so at least one of the 30 counts must be left.
  // The 0.6 s below takes the total past 30.
  stepSeconds(29.5);
  EXPECT_GE(musicScript::nTick, 1);
  stepSeconds(0.6);
  EXPECT_EQ(musicScript::nTick, 0);
  stepSeconds(5.0);
  EXPECT_EQ(musicScript::nTick, 0) << "never below zero";
  // Half speed: ten seconds of frames are five seconds of game time.
  musicScript::nTick = 30;
  engine::Time::setTimeScale(0.5f);
  stepSeconds(10.0);
  // Five seconds of game time take off five counts, or four if the last one falls just past the
  // end, hence 25 or 26.
  EXPECT_GE(musicScript::nTick, 25);
  EXPECT_LE(musicScript::nTick, 26);
}

// ---- across an idle sleep --------------------------------------------------------------------

class MusicScriptIdleTest : public MusicScriptTest {
 protected:
  // Sleeps as the window loop does when nothing is on screen to change: one frame at each wake-up the
  // engine asks for, and one when the sleep ends (the player's next tap). Returns the frames run.
  int idleFor(double seconds) {
    int frames = 0;
    // With nothing scheduled idleSeconds() is infinite, so the wait is all that is left and the
    // sleep takes one frame. The small bound keeps a floating-point remainder from adding another.
    // A wait of 0 counts a frame without using up time, so after arming the counter tests run
    // step() before they sleep.
    for (double left = seconds; left > 1e-9; ++frames) {
      const double wait = std::min(eng_.idleSeconds(), left);
      eng_.step(static_cast<float>(wait));
      left -= wait;
    }
    return frames;
  }
  // Game time since the sound object's first start.
  double sinceStart() const { return engine::Time::time() - start_; }
  // The parameter is unused, but it makes the caller create the sound object before the frame that
  // starts it. Counter and recycling grids are measured from the time stored here.
  void startAt(musicScript*) {
    step();  // the first start
    start_ = engine::Time::time();
  }
  double start_ = 0;
};

TEST_F(MusicScriptIdleTest, CountdownReachesZeroAfterThirtySecondsWakingOnlyThen) {
  startAt(makeSoundObject());
  stepSeconds(0.5);
  EXPECT_TRUE(std::isinf(eng_.idleSeconds())) << "no countdown timer while the counter is 0";
  GameManager::getInstance()->showInterestitial();
  ASSERT_EQ(musicScript::nTick, 30);
  EXPECT_EQ(eng_.idleSeconds(), 0) << "the frame after the win takes the counter up";
  step();
  // The counter drops at whole seconds after the first start. Armed shortly after 0.5 s, it passes
  // the points 1 to 10 by 10.5 s, so 30 becomes 20, all worked out in the single frame that ends
  // the sleep.
  EXPECT_EQ(idleFor(10.5 - sinceStart()), 1) << "no wake-up a second";
  EXPECT_EQ(musicScript::nTick, 20) << "ten grid points passed during the sleep";
  // The points 11 to 29 take off 19 more, leaving 1.
  EXPECT_EQ(idleFor(29.9 - sinceStart()), 1);
  EXPECT_EQ(musicScript::nTick, 1);
  // The first frame is the wake-up at 30 s, when the counter reaches 0; the second ends the sleep
  // at 30.05 s.
  EXPECT_EQ(idleFor(30.05 - sinceStart()), 2) << "one wake-up, when the counter reaches 0";
  EXPECT_EQ(musicScript::nTick, 0);
  EXPECT_TRUE(std::isinf(eng_.idleSeconds()));
  EXPECT_EQ(idleFor(10.0), 1);
  EXPECT_EQ(musicScript::nTick, 0);
  // Armed again during a sleep's last frame, it counts from there.
  musicScript::nTick = 30;
  step();
  const double armed = sinceStart();
  // The target lies half a second past the 29th grid point after arming. Armed at 40.1 s, for
  // example, the sleep ends at 69.5 s and passes 41 to 69, which is 29 points and leaves 1.
  idleFor(std::floor(armed) + 29.5 - armed);
  EXPECT_EQ(musicScript::nTick, 1);
  idleFor(1.0);
  EXPECT_EQ(musicScript::nTick, 0);
}

TEST_F(MusicScriptIdleTest, RecyclingChecksOnlyWhileMoreThanThirtyOneShotsExist) {
  musicScript* script = makeSoundObject();
  startAt(script);
  stepSeconds(0.2);  // past the first check, which comes 0.1 s after the start
  engine::AudioClipPtr click = loadSoundClip("sound/click");
  for (int i = 0; i < 30; ++i) script->PlayAudioClip(click, false);
  step();
  EXPECT_EQ(idleFor(10.0), 1) << "thirty sources need no check at all";
  EXPECT_EQ(static_cast<int>(script->asgroups.size()), 30);
  // The 31st source crosses the limit and schedules a check. That check leaves 16, so no further
  // one is needed; the second frame counted below is the end of the sleep.
  script->PlayAudioClip(click, false);
  step();
  EXPECT_EQ(idleFor(10.0), 2) << "one check, on the 0.1 s grid, then none";
  EXPECT_EQ(static_cast<int>(script->asgroups.size()), 16);
  EXPECT_EQ(liveSources(script->object()), 16);
  EXPECT_TRUE(std::isinf(eng_.idleSeconds()));
}

// ---- back key ------------------------------------------------------------------------------

class Receiver : public engine::Component {
 public:
  void awake() override {
    // Subscribing in awake() makes the receiver ready as soon as it is added, so the very next key
    // press can reach it.
    onMessage(Quorvel_tangram::sceneNames::kExitMessage, [this] { ++exits; });
  }
  int exits = 0;
};

class MusicScriptBackKey : public MusicScriptTest {
 protected:
  MusicScriptBackKey() {
    makeSoundObject();
    step(3);  // the main menu has replaced the start-up scene
  }
  // The key is queued and handled by the frame that follows. A scene change it asks for shows
  // after a further frame, so tests step again before they read the active scene.
  void pressBack() {
    eng_.queueKey(engine::Key::Back);
    step();
  }
};

TEST_F(MusicScriptBackKey, GameGoesToLevelSelectionAndStopsTrackedEffects) {
  engine::Scenes::loadScene("Game");
  step();
  // playSfx records the effect in currentSFX. Leaving the game has to stop the source and empty
  // that list as well.
  engine::SoundSource* click = GameManager::getInstance()->playSfx("win");
  ASSERT_NE(click, nullptr);
  // A scale of 0 freezes game time. The back key must work even then and set the scale back to 1,
  // or the next scene would start frozen.
  engine::Time::setTimeScale(0.0f);
  engine::LogCapture log;
  pressBack();
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_TRUE(log.has("Game"));
  EXPECT_FALSE(click->isPlaying());
  EXPECT_TRUE(GameManager::getInstance()->currentSFX.empty());
  step();
  EXPECT_EQ(engine::Scenes::activeSceneName(), "LevelMenu");
  // A second press goes one level further up, from level selection to the main menu, and logs the
  // scene being left.
  pressBack();
  step();
  EXPECT_EQ(engine::Scenes::activeSceneName(), "MainMenu");
  EXPECT_TRUE(log.has("LevelMenu"));
}

TEST_F(MusicScriptBackKey, MainMenuSendsExitToThePanelFadeOrNothing) {
  ASSERT_EQ(engine::Scenes::activeSceneName(), "MainMenu");
  engine::LogCapture log;
  pressBack();  // no "PanelFade": nothing beyond the log line
  EXPECT_TRUE(log.has("MainMenu"));
  // The exit message goes to the object named "PanelFade", looked up at the time of the press, so
  // the same key has an effect once that object exists.
  auto* receiver = engine::Object::create("PanelFade")->addComponent<Receiver>();
  pressBack();
  EXPECT_EQ(receiver->exits, 1);
  step(2);
  EXPECT_EQ(engine::Scenes::activeSceneName(), "MainMenu");
  // The count is still 1, so the press did not load the main menu over itself.
  EXPECT_EQ(builds["MainMenu"], 1);
}

TEST_F(MusicScriptBackKey, AnyOtherSceneOnlyResetsTheTimeScaleAndLogs) {
  engine::Scenes::loadScene("Other");
  step();
  engine::Time::setTimeScale(0.25f);
  engine::LogCapture log;
  pressBack();
  // Two frames give a wrongly requested scene load time to show before the active scene is
  // checked.
  step(2);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_TRUE(log.has("Other"));
  EXPECT_EQ(engine::Scenes::activeSceneName(), "Other");
}

TEST_F(MusicScriptBackKey, AnOpenLeaderboardScreenTakesTheBackKey) {
  engine::Scenes::loadScene("Game");
  step();
  platform::LeaderboardService& service = platform::LeaderboardService::instance();
  service.authenticate(nullptr);
  step();
  service.showLeaderboardUI("board");
  ASSERT_NE(service.openScreen(), nullptr);
  // While the leaderboard screen is open, the press closes it and goes no further, so the scene
  // stays "Game". The next press finds no screen and leads to level selection as usual.
  pressBack();
  step();
  EXPECT_EQ(service.openScreen(), nullptr);
  EXPECT_EQ(engine::Scenes::activeSceneName(), "Game");
  pressBack();
  step();
  EXPECT_EQ(engine::Scenes::activeSceneName(), "LevelMenu");
}

}  // namespace
