// The persistent sound object's component: plays clips, bounds one-shot sources, counts down, back key.
#include "services/music_script.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "core/scene_names.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/sound_source.h"
#include "engine/time.h"
#include "platform/leaderboard.h"
#include "services/game_manager.h"

namespace Quorvel_tangram {

namespace {

bool sameSceneName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

void musicScript::start() {
  if (loaded) return;
  engine::dontDestroyOnLoad(&object());
  engine::Scenes::loadSceneAsync(sceneNames::kMainMenuScene, engine::LoadMode::Single);
  loaded = true;
  asgroups.clear();
  runsRoutines_ = true;
  origin_ = engine::Time::time();
  startRoutine(recycle());
  startCountdownIfNeeded();
}

double musicScript::secondsToNext(double interval) const {
  const double elapsed = engine::Time::time() - origin_;
  // A small tolerance keeps a resume that lands a hair past a grid point on that point.
  const double steps = std::floor(elapsed / interval + 1e-6);
  return (steps + 1.0) * interval - elapsed;
}

void musicScript::startRecycleIfNeeded() {
  if (runsRoutines_ && !recycling_ && isActiveAndEnabled() && static_cast<int>(asgroups.size()) > kMaxOneShots)
    startRoutine(recycle());
}

engine::Routine musicScript::recycle() {
  recycling_ = true;
  do {
    co_await engine::seconds(secondsToNext(kRecycleInterval));
    if (static_cast<int>(asgroups.size()) > kMaxOneShots) {
      for (int i = 0; i < kRecycleCount; ++i) {
        if (engine::SoundSource* source = asgroups.front().get()) {
          source->stop();  // silent at once, though the component goes at the end of the frame
          engine::destroy(source);
        }
        asgroups.erase(asgroups.begin());
      }
    }
  } while (static_cast<int>(asgroups.size()) > kMaxOneShots);
  recycling_ = false;
}

// Routines stop with the component; both start again, on their grids, when it is enabled again, and
// the countdown stands still in between.
void musicScript::onEnable() {
  startCountdownIfNeeded();
  startRecycleIfNeeded();
}

void musicScript::onDisable() {
  recycling_ = false;
  if (runsRoutines_) {
    syncCountdown();
    shown_ = -1;  // counted again from where it stands when enabled
  }
  ticking_ = false;
}

long musicScript::gridPoint(double interval) const {
  return static_cast<long>(std::floor((engine::Time::time() - origin_) / interval + 1e-6));
}

void musicScript::syncCountdown() {
  if (nTick != shown_) {
    // Set from outside (or counting again after a pause): count down from here.
    countFrom_ = nTick;
    countSince_ = gridPoint(kTickInterval);
  }
  if (countFrom_ >= 1) nTick = std::max<long>(0, countFrom_ - (gridPoint(kTickInterval) - countSince_));
  shown_ = nTick;
}

engine::Routine musicScript::tick() {
  ticking_ = true;
  while (nTick >= 1) {
    // Only the point where the count reaches 0 wakes the engine; frames before it bring the value up to
    // date in update(), so whoever reads it in a frame reads what a once-a-second countdown would show.
    const double zeroAt = static_cast<double>(countSince_ + countFrom_) * kTickInterval;
    co_await engine::seconds(std::max(0.0, zeroAt - (engine::Time::time() - origin_)));
    syncCountdown();
  }
  ticking_ = false;
}

void musicScript::startCountdownIfNeeded() {
  if (!runsRoutines_ || !isActiveAndEnabled()) return;
  const bool reset = nTick != shown_;
  syncCountdown();
  if (reset && ticking_) {
    stopRoutine(tickRoutine_);  // its wake-up belongs to the old count
    ticking_ = false;
  }
  if (!ticking_ && nTick >= 1) tickRoutine_ = startRoutine(tick());
}

bool musicScript::needsFrames() const { return runsRoutines_ && nTick != shown_; }

engine::SoundSource* musicScript::PlayAudioClip(const engine::AudioClipPtr& clip, bool isloop) {
  if (!clip) return nullptr;
  if (isloop) {
    for (engine::SoundSource* source : object().getComponentsInChildren<engine::SoundSource>(false)) {
      if (source->destroying() || !source->clip || source->clip->name != clip->name) continue;
      source->play();
      return source;
    }
  }
  auto* source = object().addComponent<engine::SoundSource>();
  source->clip = clip;
  source->minDistance = 1.0f;
  source->maxDistance = 50.0f;
  source->rolloff = engine::RolloffMode::Linear;
  source->loop = isloop;
  source->play();
  if (!isloop) {
    asgroups.emplace_back(source);
    startRecycleIfNeeded();
  }
  return source;
}

void musicScript::update() {
  // The counter is set from anywhere; the frame after notices and counts down from there.
  startCountdownIfNeeded();
  if (!engine::Input::getKeyDown(engine::Key::Back)) return;
  // A platform screen (leaderboard, achievements) over the game takes the back key itself, as the
  // phone's own screens do; the game does not see it.
  if (platform::LeaderboardService::instance().ownsBackKey()) return;
  engine::Time::setTimeScale(1.0f);
  const std::string scene = engine::Scenes::activeSceneName();
  engine::log(scene);
  if (sameSceneName(scene, sceneNames::kGameScene)) {
    GameManager::getInstance()->stopAllSFX();
    engine::Scenes::loadScene(sceneNames::kLevelMenuScene, engine::LoadMode::Single);
  } else if (sameSceneName(scene, sceneNames::kLevelMenuScene)) {
    GameManager::getInstance()->stopAllSFX();
    engine::Scenes::loadScene(sceneNames::kMainMenuScene, engine::LoadMode::Single);
  } else if (sameSceneName(scene, sceneNames::kMainMenuScene)) {
    if (engine::Object* fade = engine::find(sceneNames::kBackKeyReceiver)) fade->sendMessage(sceneNames::kExitMessage);
  }
}

void musicScript::resetForTests() {
  loaded = false;
  nTick = 0;
}

}  // namespace Quorvel_tangram
