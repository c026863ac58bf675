// The persistent sound object's component: first start, clips on its object, bounding one-shot sources.
#include "services/music_script.h"

#include "core/scene_names.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/sound_source.h"
#include "engine/time.h"
#include "services/back_key_route.h"

namespace Quorvel_tangram {

void musicScript::start() {
  if (loaded) return;
  engine::dontDestroyOnLoad(&object());
  engine::Scenes::loadSceneAsync(sceneNames::kMainMenuScene, engine::LoadMode::Single);
  loaded = true;
  asgroups.clear();
  runsRoutines_ = true;
  grid_.origin = engine::Time::time();
  countdown_.begin(grid_.origin);
  startRoutine(recycle());
  countdown_.startIfNeeded(*this);
}

void musicScript::startRecycleIfNeeded() {
  if (runsRoutines_ && !recycling_ && isActiveAndEnabled() && static_cast<int>(asgroups.size()) > kMaxOneShots)
    startRoutine(recycle());
}

engine::Routine musicScript::recycle() {
  recycling_ = true;
  do {
    co_await engine::seconds(grid_.secondsToNext(kRecycleInterval));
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
  countdown_.startIfNeeded(*this);
  startRecycleIfNeeded();
}

void musicScript::onDisable() {
  recycling_ = false;
  countdown_.pause();
}

bool musicScript::needsFrames() const { return countdown_.pending(); }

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
  countdown_.startIfNeeded(*this);
  routeBackKey();
}

void musicScript::resetForTests() {
  loaded = false;
  nTick = 0;
}

}  // namespace Quorvel_tangram
