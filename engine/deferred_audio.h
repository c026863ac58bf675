// An audio device that opens later than the first frame: one-shots before it are dropped, loops wait for it.
#pragma once

#include <map>
#include <memory>

#include "engine/audio.h"

namespace engine {

/// Stands in for the device until it is open, so that opening it (a slow driver probe on the desktop,
/// the first touch in a browser) never holds up the first frame. Before attach(): a one-shot sound is
/// dropped, silently (a click heard late would answer the wrong moment; nothing the player tapped can
/// come that early anyway), and a looping one (the music) is kept and starts from its beginning on
/// the device the moment it arrives. After attach() every call goes to the device. Voices are this
/// object's own, so sources keep theirs across the hand-over. A kept loop plays its clip later: the
/// clip must outlive its voice, as a SoundSource's clip does (it stops its voice before letting go).
/// Main thread only.
class DeferredAudio : public Audio {
 public:
  Voice play(const AudioClip& clip, bool loop, float volume) override;
  void stop(Voice voice) override;
  bool isPlaying(Voice voice) const override;
  void setVolume(Voice voice, float volume) override;
  void advance(float dt) override;
  double idleSeconds() const override;

  /// Hands over the opened device (a silent one when none opened); the kept loops start on it now.
  /// A second call is ignored.
  void attach(std::unique_ptr<Audio> device);
  /// The device has arrived.
  bool attached() const { return device_ != nullptr; }
  /// The device, once attached (tests and diagnostics).
  Audio* device() const { return device_.get(); }

 private:
  struct Kept {
    const AudioClip* clip;
    float volume;
  };
  std::unique_ptr<Audio> device_;
  std::map<Voice, Kept> kept_;       ///< loops asked for before the device arrived
  std::map<Voice, Voice> onDevice_;  ///< own voice -> the device's voice
  Voice next_ = 1;
};

}  // namespace engine
