// Tests of the application manager: start-up load, music and effects, sign-in and score reports.
#include "services/game_manager.h"

#include <algorithm>

#include "engine/sound_source.h"
#include "platform/leaderboard_store.h"
#include "services/const.h"
#include "services/localization.h"
#include "services_fixture.h"

namespace {

using Quorvel_tangram::Const;
using Quorvel_tangram::GameData;
using Quorvel_tangram::GameManager;
using Quorvel_tangram::musicScript;
using services_test::ServicesTest;

// The cases run the application manager against stored preferences, a recording audio device and a
// leaderboard service. Stored keys flow through init into the shared GameData, whose switches then
// decide whether playMusic and playSfx do anything. Sign-in and score completions are queued and
// arrive with a later step, so a result read before that step is still the old one. Counting a
// name in the played list gives how often a clip was started, not how many sources are sounding
// now.
int countOf(const std::vector<std::string>& names, const std::string& name) {
  return static_cast<int>(std::count(names.begin(), names.end(), name));
}

// ---- start-up load -------------------------------------------------------------------------

class GameManagerInit : public ServicesTest {};

TEST_F(GameManagerInit, NoStoredKeysGiveEveryDefault) {
  engine::LogCapture log;
  GameManager::getInstance()->init();
  GameData* data = GameData::getInstance();
  data->resetData();
  EXPECT_EQ(data->levelPass, std::vector<std::int32_t>(5, 0));
  ASSERT_EQ(data->levelStates.size(), 5u);
  for (int d = 0; d < 5; ++d) {
    SCOPED_TRACE(d);
    // Every list is as long as its entry in totalLevel, even with nothing stored, so a level index
    // below that total can be used directly.
    EXPECT_EQ(data->levelStates[d], std::vector<std::int32_t>(GameData::totalLevel[d], 0));
  }
  EXPECT_EQ(data->bestScore, 0);
  // 0 is the audible state, so a first start has music and effects on.
  EXPECT_EQ(data->isSoundOn, 0);
  EXPECT_EQ(data->isSfxOn, 0);
  EXPECT_EQ(data->tipRemain, 3);
  EXPECT_TRUE(log.has("bestScore is:0"));
  EXPECT_TRUE(GameManager::inited);
}

TEST_F(GameManagerInit, StoredProgressIsLoadedAndOnlyOnesAreCounted) {
  engine::Prefs& prefs = engine::Prefs::instance();
  // levelPassed is followed by the index into levelPass; a Tessivo key names the index into
  // levelStates and then the level, counted from 0.
  prefs.setInt("levelPassed0", 3);
  prefs.setInt("levelPassed4", 47);
  prefs.setInt("Tessivo_0_0", 1);
  prefs.setInt("Tessivo_0_1", 1);
  prefs.setInt("Tessivo_0_2", 2);  // loaded as it is, not counted
  prefs.setInt("Tessivo_3_47", 1);
  prefs.setInt("Tessivo_4_48", 1);  // beyond the level count: never read
  prefs.setInt("sound", 1);
  // A switch value other than 0 or 1 is kept as stored, not reduced to 1.
  prefs.setInt("sfx", 7);
  engine::LogCapture log;
  GameManager::getInstance()->init();
  GameData* data = GameData::getInstance();
  EXPECT_EQ(data->levelPass, (std::vector<std::int32_t>{3, 0, 0, 0, 47}));
  EXPECT_EQ(data->levelStates[0][0], 1);
  EXPECT_EQ(data->levelStates[0][2], 2);
  EXPECT_EQ(data->levelStates[3][47], 1);
  // With 48 entries the last index is 47, which is why the key ending in 4_48 is outside the load.
  EXPECT_EQ(data->levelStates[4].size(), 48u);
  // The ones at 0_0, 0_1 and 3_47 make 3. The stored 2 adds nothing, and levelPassed plays no part
  // in the score.
  EXPECT_EQ(data->bestScore, 3);
  EXPECT_TRUE(log.has("bestScore is:3"));
  EXPECT_EQ(data->isSoundOn, 1);
  EXPECT_EQ(data->isSfxOn, 7);
}

TEST_F(GameManagerInit, SecondInitReadsNothingAndChangesNothing) {
  engine::Prefs::instance().setInt("Tessivo_1_5", 1);
  GameManager::getInstance()->init();
  // The first sign-in has to finish here, or its completion would still be queued when the pending
  // count is taken below.
  step();  // the sign-in completes
  GameData* data = GameData::getInstance();
  // What the screens change afterwards must survive a later init from another screen.
  data->levelStates[2][0] = 1;
  data->bestScore = 2;
  data->isSfxOn = 1;
  // These two keys are stored after the first load. If init read again, they would show up as
  // levelStates[1][6] and levelPass[1].
  engine::Prefs::instance().setInt("Tessivo_1_6", 1);
  engine::Prefs::instance().setInt("levelPassed1", 9);
  engine::LogCapture log;
  // A sign-in queues its completion on this queue, so an unchanged count shows that none was
  // started.
  const size_t pending = engine::MainThreadQueue::instance().pendingCount();
  GameManager::getInstance()->init();
  EXPECT_EQ(data->bestScore, 2);
  EXPECT_EQ(data->levelStates[2][0], 1);
  EXPECT_EQ(data->levelStates[1][6], 0);
  EXPECT_EQ(data->levelPass[1], 0);
  EXPECT_EQ(data->isSfxOn, 1);
  EXPECT_EQ(log.count("bestScore is:"), 0);
  EXPECT_EQ(engine::MainThreadQueue::instance().pendingCount(), pending) << "no second sign-in";
}

TEST_F(GameManagerInit, LanguageSelectionUsesTheScenesLocalizationOrWarns) {
  {
    // The inner block ends the capture before the second half, which does have a Localization
    // object.
    engine::LogCapture log;
    GameManager::getInstance()->initLocalize();
    EXPECT_TRUE(log.has("An instance of Quorvel_tangram::Localization is needed in the scene, but there is none."));
  }
  auto* localization = engine::Object::create("Localization")->addComponent<Quorvel_tangram::Localization>();
  localization->languages = {{"English", "k = first"}, {"Other", "k = second"}};
  // The second language is chosen first, so that initLocalize has a visible change to make: "k"
  // goes from "second" to "first".
  localization->SetLanguage(1);
  int notices = 0;
  // The listener is added after SetLanguage, so the single notice belongs to initLocalize.
  localization->onLocalize.addListener([&] { ++notices; });
  GameManager::getInstance()->initLocalize();
  EXPECT_EQ(localization->GetString("k"), "first");
  EXPECT_EQ(notices, 1);
}

// ---- music and effects ---------------------------------------------------------------------

class GameManagerSound : public ServicesTest {
 protected:
  GameManagerSound() {
    // The sound object must exist before getInstance, because the manager looks for it when the
    // instance is created.
    script = makeSoundObject();
    manager = GameManager::getInstance();
  }
  // Counts the live sources for a clip. Sources without a clip and those already being destroyed
  // are left out, so the result shows whether a source was reused or added.
  int sourcesNamed(const std::string& name) const {
    int n = 0;
    for (auto* s : script->object().getComponents<engine::SoundSource>())
      if (s->clip && s->clip->name == name && !s->destroying()) ++n;
    return n;
  }
  // Neither pointer owns its object: the scene holds the script and GameManager holds its own
  // instance.
  musicScript* script = nullptr;
  GameManager* manager = nullptr;
};

TEST_F(GameManagerSound, InstanceFindsTheSoundObjectOnce) {
  EXPECT_EQ(manager->music.get(), &script->object());
  // A second call returns the same instance and leaves the fields below untouched.
  EXPECT_EQ(GameManager::getInstance(), manager);
  EXPECT_TRUE(manager->currentSFX.empty());
  EXPECT_TRUE(manager->sfxdic.empty());
  EXPECT_FALSE(manager->bgMusic);
  EXPECT_EQ(manager->musicName, "");
}

TEST_F(GameManagerSound, SameMusicIsLeftAloneUnlessForced) {
  manager->playMusic("bgmusic", false);
  ASSERT_TRUE(manager->bgMusic);
  // Kept to show later that forcing restarts this very source and does not add another.
  engine::SoundSource* first = manager->bgMusic.get();
  EXPECT_TRUE(first->loop);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_EQ(manager->musicName, "bgmusic");
  // Some playing time passes, so a restart would be a real jump back to the beginning.
  step(30);
  manager->playMusic("bgmusic", false);
  EXPECT_EQ(countOf(audio().played(), "bgmusic"), 1) << "no restart without forcing";
  manager->playMusic("bgmusic", true);
  EXPECT_EQ(countOf(audio().played(), "bgmusic"), 2) << "forcing plays it again from the start";
  EXPECT_EQ(manager->bgMusic.get(), first) << "the looping source is reused by clip name";
  // Two starts, one source: the forced call found the existing one through its clip name.
  EXPECT_EQ(sourcesNamed("bgmusic"), 1);
  EXPECT_TRUE(first->isPlaying());
}

TEST_F(GameManagerSound, MusicNotStartingWithBgLoopsButIsNotBackgroundMusic) {
  manager->playMusic("bgmusic", false);
  engine::SoundSource* bg = manager->bgMusic.get();
  manager->playMusic("jingle", false);
  EXPECT_FALSE(bg->isPlaying()) << "any new music stops the background music";
  EXPECT_EQ(manager->bgMusic.get(), bg) << "but is not remembered in its place";
  // musicName follows bgMusic, not the last music asked for, so it still says "bgmusic" while the
  // jingle plays.
  EXPECT_EQ(manager->musicName, "bgmusic");
  engine::SoundSource* jingle = nullptr;
  for (auto* s : script->object().getComponents<engine::SoundSource>())
    if (s->clip->name == "jingle") jingle = s;
  ASSERT_NE(jingle, nullptr);
  EXPECT_TRUE(jingle->loop);
  // Only the source in bgMusic is stopped and the name cleared. Code that starts music without the
  // "bg" prefix has to stop it some other way.
  manager->stopBGMusic();
  EXPECT_TRUE(jingle->isPlaying()) << "stopBGMusic leaves it playing";
  EXPECT_EQ(manager->musicName, "");
}

TEST_F(GameManagerSound, TwoQuickClicksPlayTwoSourcesAndTrackTheFirst) {
  engine::SoundSource* a = manager->playSfx("click");
  engine::SoundSource* b = manager->playSfx("click");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_FALSE(a->loop);
  EXPECT_EQ(countOf(audio().played(), "click"), 2);
  ASSERT_EQ(manager->currentSFX.size(), 1u);
  EXPECT_EQ(manager->currentSFX[0].get(), a);
  // The first click sets the entry to 1. The second finds it set, so it plays without being
  // tracked and the entry stays 1.
  EXPECT_EQ(manager->sfxdic.at("click"), 1);
  manager->stopAllSFX();
  EXPECT_FALSE(a->isPlaying());
  // b was never put in currentSFX, so stopAllSFX has no way to reach it.
  EXPECT_TRUE(b->isPlaying()) << "only the tracked source stops";
  EXPECT_TRUE(manager->currentSFX.empty());
  EXPECT_TRUE(manager->sfxdic.empty());
  engine::SoundSource* c = manager->playSfx("click");
  // Clearing sfxdic is what lets c be tracked; an entry left at 1 would keep every later click out
  // of the list.
  ASSERT_EQ(manager->currentSFX.size(), 1u);
  EXPECT_EQ(manager->currentSFX[0].get(), c);
}

TEST_F(GameManagerSound, SwitchedOffPlaysNothing) {
  manager->playMusic("bgmusic", false);
  engine::SoundSource* bg = manager->bgMusic.get();
  // 1 switches off. Both are set while music is already running, to show what happens to it.
  GameData::getInstance()->isSoundOn = 1;
  GameData::getInstance()->isSfxOn = 1;
  const size_t playedBefore = audio().played().size();
  // Even a forced restart or a new name must be refused before the current music is touched.
  manager->playMusic("bgmusic", true);
  manager->playMusic("bgother", false);
  EXPECT_EQ(manager->playSfx("click"), nullptr);
  EXPECT_EQ(audio().played().size(), playedBefore);
  EXPECT_TRUE(bg->isPlaying()) << "music off returns before stopping anything";
  EXPECT_EQ(manager->musicName, "bgmusic");
  EXPECT_TRUE(manager->currentSFX.empty());
}

TEST_F(GameManagerSound, MissingClipsPlayNothingAndLogOnce) {
  manager->playMusic("bgmusic", false);
  engine::SoundSource* bg = manager->bgMusic.get();
  engine::LogCapture log;
  EXPECT_EQ(manager->playSfx("nothing"), nullptr);
  EXPECT_EQ(manager->playSfx("nothing"), nullptr);
  EXPECT_TRUE(manager->currentSFX.empty());
  // Two failed calls share one log line, so a missing clip does not fill the log.
  EXPECT_EQ(log.count("sound clip not found: \"sound/nothing\""), 1);
  manager->playMusic("bgmissing", false);
  EXPECT_FALSE(bg->isPlaying()) << "the current music is still stopped";
  // After a missing background clip the reference is empty but the name is already the new one, so
  // musicName alone does not prove that music is playing.
  EXPECT_FALSE(manager->bgMusic);
  EXPECT_EQ(manager->musicName, "bgmissing");
}

TEST_F(GameManagerSound, WithoutASoundObjectNothingPlays) {
  GameManager::resetForTests();
  // The rename has to come before the next getInstance, which would otherwise find the object
  // again. From here the test uses the new pointer, not the fixture's manager.
  script->object().setName("not-music");
  GameManager* silent = GameManager::getInstance();
  EXPECT_FALSE(silent->music);
  silent->playMusic("bgmusic", false);
  EXPECT_EQ(silent->playSfx("click"), nullptr);
  EXPECT_TRUE(audio().played().empty());
  // Without a sound object playMusic leaves the name alone, unlike the missing-clip case.
  EXPECT_EQ(silent->musicName, "");
}

TEST_F(GameManagerSound, StopMusicStopsTheFirstSourceOfThatClip) {
  engine::SoundSource* a = manager->playSfx("win");
  engine::SoundSource* b = manager->playSfx("win");
  manager->playMusic("bgmusic", false);
  manager->stopMusic("win");
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  // The entry was 1 for a alone, since b was not tracked. Stopping the clip sets it back to 0
  // although b still plays.
  EXPECT_EQ(manager->sfxdic.at("win"), 0);
  EXPECT_TRUE(manager->bgMusic->isPlaying());
  // The entry is 0 now, so the next "win" is tracked again.
  engine::SoundSource* c = manager->playSfx("win");
  // The list holds a and c: stopMusic stops a source but does not take it out of currentSFX.
  ASSERT_EQ(manager->currentSFX.size(), 2u);
  EXPECT_EQ(manager->currentSFX[1].get(), c);
  manager->stopMusic("");       // stops nothing
  manager->stopMusic("click");  // no source of that clip: nothing
  EXPECT_TRUE(b->isPlaying());
  EXPECT_TRUE(c->isPlaying());
}

TEST_F(GameManagerSound, DestroyedEffectSourcesAreSkippedByStopAllSFX) {
  engine::SoundSource* a = manager->playSfx("click");
  // A Ref becomes empty when its target is destroyed, which makes the destruction visible here
  // without reading the dead pointer.
  engine::Ref<engine::SoundSource> weak = a;
  engine::destroy(a);
  // The destruction is complete only after a frame.
  step();
  EXPECT_FALSE(weak);
  manager->stopAllSFX();  // must not touch the destroyed source
  EXPECT_TRUE(manager->currentSFX.empty());
}

TEST_F(GameManagerSound, MenuMusicStartsUnlessMusicIsOff) {
  manager->startMenuMusic();
  ASSERT_TRUE(manager->bgMusic);
  EXPECT_TRUE(manager->bgMusic->isPlaying());
  EXPECT_EQ(manager->musicName, "bgmusic");
  manager->stopBGMusic();
  GameData::getInstance()->isSoundOn = 1;
  manager->startMenuMusic();
  // The stopped source is still held in bgMusic, so the check is that it stays silent, not that it
  // is gone.
  EXPECT_FALSE(manager->bgMusic->isPlaying());
  // The one start is from the first call; with music off the second adds none.
  EXPECT_EQ(countOf(audio().played(), "bgmusic"), 1);
}

TEST_F(GameManagerSound, GetObjectByNameGivesTheLastActiveOne) {
  engine::Object* first = engine::Object::create("target");
  engine::Object* holder = engine::Object::create("holder");
  // Nested under another object, to show that the search goes below the top level.
  engine::Object* second = engine::Object::create("target", holder);
  engine::Object* hidden = engine::Object::create("target");
  hidden->setActive(false);
  // hidden was created last but is inactive, so the nested one wins. Once that is switched off
  // too, first is the only active match.
  EXPECT_EQ(manager->getObjectByName("target"), second);
  second->setActive(false);
  EXPECT_EQ(manager->getObjectByName("target"), first);
  EXPECT_EQ(manager->getObjectByName("none"), nullptr);
}

TEST_F(GameManagerSound, InterstitialCoolDownIsArmedOnlyFromZero) {
  struct Case {
    std::int32_t before;
    std::int32_t after;
  };
  for (const Case c : {Case{0, 30}, Case{5, 5}, Case{30, 30}, Case{1, 1}}) {
    SCOPED_TRACE(c.before);
    // nTick is static and shared by all instances, so each round sets it afresh.
    musicScript::nTick = c.before;
    manager->showInterestitial();
    // Only 0 is raised to 30. A running count such as 5 is not extended, so repeated calls cannot
    // keep pushing the wait back.
    EXPECT_EQ(musicScript::nTick, c.after);
  }
}

// ---- sign-in and scores ----------------------------------------------------------------------

class GameManagerLeaderboard : public ServicesTest {
 protected:
  // Empty when no score has been stored, which differs from a stored 0.
  std::optional<std::int64_t> stored() const {
    return platform::LeaderboardService::instance().bestScore(Const::LEADER_BOARD_ID);
  }
};

TEST_F(GameManagerLeaderboard, RefusedSignInNeverReportsAndTheLeaderboardDoesNothing) {
  // The refusing service must be in place before init, because init starts the sign-in.
  platform::LeaderboardService::resetInstance({.signInSucceeds = false});
  engine::Prefs::instance().setInt("Tessivo_0_0", 1);
  engine::LogCapture log;
  GameManager* manager = GameManager::getInstance();
  manager->init();
  step(3);
  EXPECT_FALSE(manager->isAuthored);
  manager->submitGameCenter();  // as after a win
  manager->ShowLeaderboard();
  manager->ShowAchievements();
  manager->ReportProgress("first_picture", 100.0);
  step(3);
  EXPECT_EQ(log.count("submitting score"), 0);
  // The request is logged even when refused, so the line shows the call was made, while the empty
  // openScreen shows it had no effect.
  EXPECT_TRUE(log.has("showLeaderboard"));
  EXPECT_EQ(platform::LeaderboardService::instance().openScreen(), nullptr);
  platform::LeaderboardService::resetInstance();  // even a later sign-in finds nothing stored
  EXPECT_FALSE(stored().has_value());
}

TEST_F(GameManagerLeaderboard, SignInReportsTheBestScoreAfterEveryWinAndItSurvivesARestart) {
  // Two solved levels give a best score of 2, which is the value the sign-in must report by
  // itself.
  engine::Prefs::instance().setInt("Tessivo_0_0", 1);
  engine::Prefs::instance().setInt("Tessivo_2_3", 1);
  GameManager* manager = GameManager::getInstance();
  engine::LogCapture log;
  manager->init();
  EXPECT_FALSE(manager->isAuthored) << "the completion comes a frame later";
  manager->ShowLeaderboard();
  EXPECT_EQ(platform::LeaderboardService::instance().openScreen(), nullptr) << "not signed in yet";
  // This frame delivers the completion, which sets isAuthored and submits the score without a
  // further call.
  step();
  EXPECT_TRUE(manager->isAuthored);
  EXPECT_EQ(log.count("submitting score..."), 1);
  EXPECT_EQ(log.count("submitting score to GC..."), 1);
  EXPECT_EQ(stored(), 2);

  GameData* data = GameData::getInstance();
  struct Win {
    std::int32_t bestScore;
    std::int64_t storedAfter;
  };
  // Scores 3, 7, 4, 8 leave 3, 7, 7, 8 stored: the lower 4 is submitted but does not replace the
  // 7.
  for (const Win w : {Win{3, 3}, Win{7, 7}, Win{4, 7}, Win{8, 8}}) {
    SCOPED_TRACE(w.bestScore);
    data->bestScore = w.bestScore;
    manager->submitGameCenter();
    step();
    EXPECT_EQ(stored(), w.storedAfter);
  }
  // A restart: a new process opens the same database.
  engine::Prefs::useDirectory(dir_ / "data");
  platform::LeaderboardService::resetInstance();
  EXPECT_EQ(stored(), 8);
}

TEST_F(GameManagerLeaderboard, SignedInScreensAndAchievementProgress) {
  GameManager* manager = GameManager::getInstance();
  manager->init();
  // Before this frame the manager is not signed in, and progress reports would be dropped.
  step();
  manager->ReportProgress("first_picture", 100.0);
  manager->ReportProgress("ten_pictures", 20.0);
  manager->ReportProgress("ten_pictures", 10.0);  // progress never goes back
  // The store is read directly, so this checks what was written and not what the service
  // remembers.
  auto progress = platform::LeaderboardStore(engine::Prefs::instance()).progress();
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[0].achievement, "first_picture");
  EXPECT_EQ(progress[0].percent, 100.0);
  // Reported as 20 and then 10, the second achievement stays at 20.
  EXPECT_EQ(progress[1].percent, 20.0);
  step();  // the completions arrive and are ignored
  manager->ShowAchievements();
  engine::Object* screen = platform::LeaderboardService::instance().openScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->name(), "AchievementsScreen");
  manager->ShowLeaderboard();
  screen = platform::LeaderboardService::instance().openScreen();
  ASSERT_NE(screen, nullptr);
  // The second request takes over from the achievements screen, so openScreen now gives the
  // leaderboard.
  EXPECT_EQ(screen->name(), "LeaderboardScreen");
}

}  // namespace
