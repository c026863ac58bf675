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
  /// The clip played.
  AudioClipPtr clip;
  /// Starts again at the end until stopped.
  bool loop = false;
  /// Volume, 0 to 1.
  float volume = 1;
  /// Kept for the scene data: the game's sounds are not positional.
  float minDistance = 1;
  /// Kept for the scene data: the game's sounds are not positional.
  float maxDistance = 500;
  /// Kept for the scene data: the game's sounds are not positional.
  RolloffMode rolloff = RolloffMode::Logarithmic;

  /// Plays the clip from the start (restarts when playing); nothing without a clip.
  void play();
  /// Stops the clip (nothing if it is not playing).
  void stop();
  /// Whether the clip still sounds.
  bool isPlaying() const;

  void onDisable() override;
  void onDestroy() override;

 private:
  Audio::Voice voice_ = 0;
};

}  // namespace engine
