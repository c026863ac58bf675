// Sound source: plays its clip through the current Engine's audio device.
#include "engine/sound_source.h"

#include "engine/engine.h"

namespace engine {

// Plays one clip as a voice on the current engine's audio device and keeps that voice's handle, 0
// meaning none. A copy takes the settings but not the voice, so it cannot stop the original's
// sound.
SoundSource::SoundSource(const SoundSource& o)
    : Cloneable(o),
      clip(o.clip),
      loop(o.loop),
      volume(o.volume),
      minDistance(o.minDistance),
      maxDistance(o.maxDistance),
      rolloff(o.rolloff) {}

void SoundSource::play() {
  if (!Engine::hasCurrent()) return;
  Audio& audio = Engine::current().audio();
  // Stopped before the checks below, so a play() that they refuse still silences the old voice.
  if (voice_) audio.stop(voice_);
  voice_ = 0;
  if (!clip || !isActiveAndEnabled()) return;
  voice_ = audio.play(*clip, loop, volume);
}

void SoundSource::stop() {
  if (voice_ && Engine::hasCurrent()) Engine::current().audio().stop(voice_);
  voice_ = 0;
}

bool SoundSource::isPlaying() const {
  return voice_ && Engine::hasCurrent() && Engine::current().audio().isPlaying(voice_);
}

void SoundSource::onDisable() { stop(); }
void SoundSource::onDestroy() { stop(); }

}  // namespace engine
