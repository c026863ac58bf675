// When an audio device may stop mixing: nothing has sounded for a moment; and when it must start again.
#pragma once

#include <functional>
#include <limits>
#include <map>

#include "engine/audio.h"

namespace engine {

/// Follows the voices of one device and switches the device off once none has sounded for a short
/// linger (so that the tail of the last sound, still in the device's buffers, is heard out), and on
/// again before the next voice starts (so that its first samples are mixed in time). A looping voice
/// keeps the device on until it stops. The device is on at first. Main thread only.
class AudioIdle {
 public:
  /// Long enough for two output buffers of 1024 samples at 44.1 kHz, with room to spare.
  static constexpr double kLingerSeconds = 0.25;
  static constexpr double kForever = std::numeric_limits<double>::infinity();

  /// setRunning(false) stops the device's mixing; setRunning(true) starts it again.
  explicit AudioIdle(std::function<void(bool running)> setRunning, double lingerSeconds = kLingerSeconds);

  /// Before a voice starts: switches the device on if it was off.
  void beforePlay();
  /// A voice started that sounds for `seconds` (kForever: a loop, until stopped).
  void started(Audio::Voice voice, double seconds);
  /// A voice was stopped, or its channel taken by another.
  void stopped(Audio::Voice voice);
  /// Once a frame: time moves on by dt; voices that `sounding` says have ended are forgotten; once no
  /// voice has sounded for the linger time, the device is switched off.
  void advance(double dt, const std::function<bool(Audio::Voice)>& sounding);
  /// Seconds until advance() would switch the device off: when the last sound ends plus the linger;
  /// kForever while a loop sounds or the device is off already.
  double secondsToPause() const;
  /// Whether the device is on.
  bool running() const { return running_; }

 private:
  std::function<void(bool)> setRunning_;
  double linger_;
  bool running_ = true;
  double quietFor_ = 0;                  ///< seconds since the last voice ended
  std::map<Audio::Voice, double> left_;  ///< per voice sounding, the seconds it has still to sound
};

}  // namespace engine
