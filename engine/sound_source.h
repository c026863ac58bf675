// A sound source component: plays one clip through the engine's audio device.
#pragma once

#include "engine/audio.h"
#include "engine/component.h"

namespace engine {

/// Distance attenuation curves (kept as data; the 2D game hears everything at full volume).
enum class RolloffMode { Logarithmic, Linear };

/// Plays its clip on the current Engine's Audio; stops when disabled or destroyed.
class SoundSource : public Cloneable<SoundSource> {
 public:
  SoundSource() = default;
  SoundSource(const SoundSource& o);
  AudioClipPtr clip;
  bool loop = false;
  float volume = 1;
  float minDistance = 1;
  float maxDistance = 500;
  RolloffMode rolloff = RolloffMode::Logarithmic;

  /// Plays the clip from the start (restarts when playing); nothing without a clip.
  void play();
  void stop();
  bool isPlaying() const;

  void onDisable() override;
  void onDestroy() override;

 private:
  Audio::Voice voice_ = 0;
};

}  // namespace engine
