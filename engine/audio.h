// The audio device interface, sound clips, and the silent device used headless and in tests.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A sound: its name (as loaded, e.g. "click"), where it came from, and its length.
struct AudioClip {
  /// Name the clip was loaded under (its resource path).
  std::string name;
  std::string path;                       ///< file it was loaded from (may be empty)
  std::vector<std::uint8_t> bytes;        ///< the file's bytes when the loader kept them
  float length = 0;                       ///< seconds
  mutable std::shared_ptr<void> backend;  ///< the device's decoded copy
};

/// Clips are shared read-only between sources and the device.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// A playback device. Voices are small integers; 0 is "no voice".
class Audio {
 public:
  /// A playing sound, as play() returned it.
  using Voice = int;
  virtual ~Audio() = default;
  /// Starts clip from its beginning; returns the voice or 0 when it cannot play.
  virtual Voice play(const AudioClip& clip, bool loop, float volume) = 0;
  /// Stops the voice (nothing if it already ended).
  virtual void stop(Voice voice) = 0;
  /// Whether the voice still sounds (a looped one until stopped).
  virtual bool isPlaying(Voice voice) const = 0;
  /// Volume of a playing voice, 0 to 1.
  virtual void setVolume(Voice voice, float volume) = 0;
  /// Called once per frame with the unscaled frame time.
  virtual void advance(float dt) { (void)dt; }
  /// Seconds the device can go without an advance() call; it wants one then to stop mixing once its
  /// last sound has ended. Infinity: it needs none.
  virtual double idleSeconds() const { return std::numeric_limits<double>::infinity(); }
};

/// Plays nothing but keeps time: a voice plays for its clip's length (a looping one until stopped).
class SilentAudio : public Audio {
 public:
  Voice play(const AudioClip& clip, bool loop, float volume) override;
  void stop(Voice voice) override;
  bool isPlaying(Voice voice) const override;
  void setVolume(Voice voice, float volume) override;
  void advance(float dt) override;
  /// Names of the clips started so far, in order (tests read it).
  const std::vector<std::string>& played() const { return played_; }

 private:
  struct Playing {
    float remaining;
    bool loop;
    float volume;
  };
  std::map<Voice, Playing> voices_;
  std::vector<std::string> played_;
  Voice next_ = 1;
};

}  // namespace engine
