// The stand-in device until the real one opens: drops early one-shots, keeps loops for the hand-over.
#include "engine/deferred_audio.h"

#include <utility>

namespace engine {

Audio::Voice DeferredAudio::play(const AudioClip& clip, bool loop, float volume) {
  if (!device_) {
    if (!loop) return 0;
    const Voice v = next_++;
    kept_[v] = {&clip, volume};
    return v;
  }
  const Voice inner = device_->play(clip, loop, volume);
  if (!inner) return 0;
  const Voice v = next_++;
  onDevice_[v] = inner;
  return v;
}

void DeferredAudio::stop(Voice voice) {
  kept_.erase(voice);
  auto it = onDevice_.find(voice);
  if (it == onDevice_.end()) return;
  device_->stop(it->second);
  onDevice_.erase(it);
}

bool DeferredAudio::isPlaying(Voice voice) const {
  if (kept_.count(voice)) return true;  // it will sound as soon as the device is open
  auto it = onDevice_.find(voice);
  return it != onDevice_.end() && device_->isPlaying(it->second);
}

void DeferredAudio::setVolume(Voice voice, float volume) {
  if (auto k = kept_.find(voice); k != kept_.end()) k->second.volume = volume;
  if (auto it = onDevice_.find(voice); it != onDevice_.end()) device_->setVolume(it->second, volume);
}

void DeferredAudio::advance(float dt) {
  if (device_) device_->advance(dt);
  // Finished one-shots are forgotten, so the map holds only what may still sound.
  for (auto it = onDevice_.begin(); it != onDevice_.end();) {
    if (device_->isPlaying(it->second))
      ++it;
    else
      it = onDevice_.erase(it);
  }
}

double DeferredAudio::idleSeconds() const { return device_ ? device_->idleSeconds() : Audio::idleSeconds(); }

void DeferredAudio::attach(std::unique_ptr<Audio> device) {
  if (device_ || !device) return;
  device_ = std::move(device);
  for (auto& [v, k] : kept_)
    if (const Voice inner = device_->play(*k.clip, true, k.volume)) onDevice_[v] = inner;
  kept_.clear();
}

}  // namespace engine
