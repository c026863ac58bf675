// The persistent sound object's component: plays clips, bounds one-shot sources, counts down, back key.
#include "services/music_script.h"

#include <strings.h>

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
  startRoutine(tick());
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

// Routines stop with the component; both start again, on their grids, when it is enabled again.
void musicScript::onEnable() {
  if (runsRoutines_ && !ticking_) startRoutine(tick());
  startRecycleIfNeeded();
}

void musicScript::onDisable() {
  recycling_ = false;
  ticking_ = false;
}

engine::Routine musicScript::tick() {
  ticking_ = true;
  for (;;) {
    co_await engine::seconds(secondsToNext(kTickInterval));
    if (nTick >= 1) --nTick;
  }
}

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
    if (engine::Object* fade = engine::find(sceneNames::kBackKeyReceiver)) fade->sendMessage("exit");
  }
}

void musicScript::resetForTests() {
  loaded = false;
  nTick = 0;
}

}  // namespace Quorvel_tangram
