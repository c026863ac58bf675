// The application manager: stored progress and sound switches, music and effects, language, leaderboard.
#include "services/game_manager.h"

#include "core/game_data.h"
#include "core/scene_names.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/sound_source.h"
#include "services/const.h"
#include "services/localization.h"
#include "services/music_script.h"
#include "services/sound_clips.h"

namespace Quorvel_tangram {

namespace {

platform::LeaderboardService& service() { return platform::LeaderboardService::instance(); }

// Depth-first walk, parent before children, each match overwriting the one before. If "A" holds a
// child also named "A", the child ends up in last. An inactive or dying object ends the walk for
// its whole subtree, so nothing below it can match.
void collectByName(engine::Object* object, const std::string& name, engine::Object*& last) {
  if (!object->activeInHierarchy() || object->isDestroying()) return;
  if (object->name() == name) last = object;
  for (engine::Object* child : object->children()) collectByName(child, name, last);
}

}  // namespace

GameManager* GameManager::getInstance() {
  if (!instance) {
    instance.reset(new GameManager());
    // Without a running engine there is no scene to search, so music stays empty. Later calls do
    // not search again, and playMusic, playSfx and stopMusic then return without doing anything.
    if (engine::Engine::hasCurrent()) instance->music = engine::find(sceneNames::kSoundObject);
  }
  return instance.get();
}

void GameManager::resetForTests() {
  // Cleared before the instance goes, so that a completion still holding the flag reads false
  // instead of calling into a destroyed object.
  if (instance) *instance->alive_ = false;
  instance.reset();
  inited = false;
}

musicScript* GameManager::player() const {
  engine::Object* object = music.get();
  return object ? object->getComponent<musicScript>() : nullptr;
}

void GameManager::init() {
  if (inited) return;
  // The order matters: progress must be loaded before the sign-in starts, because a successful
  // sign-in reports bestScore.
  initLocalize();
  GameData* data = GameData::getInstance();
  // levelPass, levelStates, bestScore and the two sound switches, from the stored keys.
  data->loadProgress();
  engine::log("bestScore is:" + std::to_string(data->bestScore));
  initGameCenter();
  inited = true;
}

void GameManager::playMusic(const std::string& str, bool isforce) {
  if (!isforce && bgMusic && musicName == str) return;
  musicScript* script = player();
  if (!script) return;
  engine::AudioClipPtr clip = loadSoundClip("sound/" + str);
  // The stored switch reads 0 as on; any other value keeps the music silent and leaves the current
  // track playing.
  if (GameData::getInstance()->isSoundOn != 0) return;
  if (engine::SoundSource* playing = bgMusic.get()) playing->stop();
  engine::SoundSource* source = script->PlayAudioClip(clip, true);
  // rfind with position 0 is a prefix test: "bgmusic" passes, "mybg" does not.
  if (str.rfind("bg", 0) == 0) {
    bgMusic = source;
    musicName = str;
  }
}

void GameManager::startMenuMusic() { playMusic("bgmusic", false); }

engine::SoundSource* GameManager::playSfx(const std::string& str) {
  musicScript* script = player();
  if (!script) return nullptr;
  engine::AudioClipPtr clip = loadSoundClip("sound/" + str);
  if (GameData::getInstance()->isSfxOn != 0) return nullptr;
  engine::SoundSource* source = script->PlayAudioClip(clip, false);
  if (source) {
    // Traced for "click": the first play stores its source and sets the entry to 1; a second play
    // still sounds and is returned, but adds nothing to currentSFX. After stopMusic sets the entry
    // to 0, the next play is stored again.
    auto it = sfxdic.find(str);
    if (it == sfxdic.end() || it->second != 1) {
      currentSFX.emplace_back(source);
      sfxdic[str] = 1;
    }
  }
  return source;
}

void GameManager::stopBGMusic() {
  if (engine::SoundSource* playing = bgMusic.get()) {
    playing->stop();
    // bgMusic keeps its reference here, so the cleared name is what lets an unforced playMusic of
    // the same track get past its early return.
    musicName.clear();
  }
}

void GameManager::stopAllSFX() {
  for (const engine::Ref<engine::SoundSource>& source : currentSFX)
    if (engine::SoundSource* s = source.get()) s->stop();
  currentSFX.clear();
  // Must be emptied together with currentSFX: an entry left at 1 would keep the next play of that
  // sound from being tracked.
  sfxdic.clear();
}

void GameManager::stopMusic(const std::string& name) {
  if (name.empty()) return;
  engine::Object* object = music.get();
  if (!object) return;
  for (engine::SoundSource* source : object->getComponentsInChildren<engine::SoundSource>(false)) {
    if (source->destroying() || !source->clip || source->clip->name != name) continue;
    source->stop();
    // Only an existing entry changes, so stopping a sound that playSfx never tracked adds none.
    if (auto it = sfxdic.find(name); it != sfxdic.end()) it->second = 0;
    return;
  }
}

engine::Object* GameManager::getObjectByName(const std::string& objname) {
  engine::Object* last = nullptr;
  if (!engine::Engine::hasCurrent()) return last;
  // last is shared by all roots, so a match under a later root replaces an earlier one.
  for (engine::Object* root : engine::allRootObjects()) collectByName(root, objname, last);
  return last;
}

void GameManager::initLocalize() {
  Localization* localization = Localization::Instance();
  if (!localization) return;
  // Comes before the report because SetLanguage builds the tables when none are loaded, and that
  // is what fills the list of problems.
  localization->SetLanguage(GameData::getInstance()->GetSystemLaguage());
  // Every scene parses the same tables again; their damage is told once a run, here.
  localization->reportProblems();
}

void GameManager::initGameCenter() {
  std::weak_ptr<bool> alive = alive_;
  // The lambda holds a bare this, so it tests the flag before touching it. The weak pointer lets
  // the flag die with the instance while a sign-in is still pending.
  service().authenticate([this, alive](bool success) {
    if (auto a = alive.lock(); a && *a) HandleAuthenticated(success);
  });
}

void GameManager::HandleAuthenticated(bool success) {
  if (!success) return;
  std::weak_ptr<bool> alive = alive_;
  auto live = [alive] {
    auto a = alive.lock();
    return a && *a;
  };
  service().loadFriends([this, live](std::vector<platform::LeaderboardPlayer> friends) {
    if (live()) HandleFriendsLoaded(friends);
  });
  service().loadAchievements([this, live](std::vector<platform::Achievement> achievements) {
    if (live()) HandleAchievementsLoaded(achievements);
  });
  service().loadAchievementDescriptions([this, live](std::vector<platform::AchievementDescription> d) {
    if (live()) HandleAchievementDescriptionsLoaded(d);
  });
  // Set before submitGameCenter, which returns at once while this is false. The score does not
  // wait for the three loads above.
  isAuthored = true;
  submitGameCenter();
}

void GameManager::submitGameCenter() {
  if (!isAuthored) return;
  engine::log("submitting score...");
  ReportScore(Const::LEADER_BOARD_ID, GameData::getInstance()->bestScore);
}

void GameManager::ReportScore(const std::string& leaderboardId, std::int64_t score) {
  engine::log("submitting score to GC...");
  // Asks the service itself, not isAuthored. A score refused here is dropped, not queued, and the
  // log line above appears either way.
  if (!service().isSignedIn()) return;
  std::weak_ptr<bool> alive = alive_;
  service().reportScore(score, leaderboardId, [this, alive](bool success) {
    if (auto a = alive.lock(); a && *a) HandleScoreReported(success);
  });
}

namespace {

// The platform's screens speak the player's language; a scene without tables keeps their own words.
void localizeScreenWords(platform::LeaderboardService& service) {
  auto word = [](const char* key, std::string& into) {
    // Get hands back the key itself when it finds no text, so a result equal to "tapToClose" means
    // no translation and the service's own word stays.
    if (std::string text = Localization::Get(key); text != key) into = std::move(text);
  };
  word("leaderboardTitle", service.words.leaderboardTitle);
  word("achievementsTitle", service.words.achievementsTitle);
  word("tapToClose", service.words.tapToClose);
}

}  // namespace

void GameManager::ShowLeaderboard() {
  engine::log("showLeaderboard");
  if (!service().isSignedIn()) return;
  // Done on each opening, before the screen is shown, so that it uses the language selected at
  // that moment.
  localizeScreenWords(service());
  service().showLeaderboardUI(Const::LEADER_BOARD_ID);
}

void GameManager::ShowAchievements() {
  if (!service().isSignedIn()) return;
  localizeScreenWords(service());
  service().showAchievementsUI();
}

void GameManager::ReportProgress(const std::string& achievementId, double progress) {
  if (!service().isSignedIn()) return;
  std::weak_ptr<bool> alive = alive_;
  service().reportProgress(achievementId, progress, [this, alive](bool success) {
    if (auto a = alive.lock(); a && *a) HandleProgressReported(success);
  });
}

void GameManager::showInterestitial() {
  // A running count is not extended: at 12 it stays 12, and only at 0 does it go back to 30.
  if (musicScript::nTick == 0) musicScript::nTick = 30;
}

// The completions above reach these handlers only after the alive_ check, so code added here may
// use the instance's fields.
void GameManager::HandleFriendsLoaded(const std::vector<platform::LeaderboardPlayer>&) {}
void GameManager::HandleAchievementsLoaded(const std::vector<platform::Achievement>&) {}
void GameManager::HandleAchievementDescriptionsLoaded(const std::vector<platform::AchievementDescription>&) {}
void GameManager::HandleProgressReported(bool) {}
void GameManager::HandleScoreReported(bool) {}

}  // namespace Quorvel_tangram
