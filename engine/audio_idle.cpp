// When an audio device may stop mixing, and when it must start again.
#include "engine/audio_idle.h"

#include <algorithm>
#include <utility>

namespace engine {

AudioIdle::AudioIdle(std::function<void(bool running)> setRunning, double lingerSeconds)
    : setRunning_(std::move(setRunning)), linger_(std::max(0.0, lingerSeconds)) {}

void AudioIdle::beforePlay() {
  quietFor_ = 0;
  if (running_) return;
  running_ = true;
  if (setRunning_) setRunning_(true);
}

void AudioIdle::started(Audio::Voice voice, double seconds) {
  if (voice) left_[voice] = std::max(0.0, seconds);
}

void AudioIdle::stopped(Audio::Voice voice) {
  if (left_.erase(voice) && left_.empty()) quietFor_ = 0;
}

void AudioIdle::advance(double dt, const std::function<bool(Audio::Voice)>& sounding) {
  dt = std::max(0.0, dt);
  const bool hadVoices = !left_.empty();
  double lastEnd = 0;  // of the voices that ended, the latest end, in seconds into this frame's time
  for (auto it = left_.begin(); it != left_.end();) {
    if (sounding(it->first)) {
      it->second -= dt;
      ++it;
    } else {
      lastEnd = std::max(lastEnd, std::min(it->second, dt));
      it = left_.erase(it);
    }
  }
  // The last voice ended within this frame's time: the quiet began then (a voice cut off early ended
  // no sooner than the frame before).
  if (!left_.empty())
    quietFor_ = 0;
  else
    quietFor_ = hadVoices ? dt - lastEnd : quietFor_ + dt;
  // A wake-up at secondsToPause() may fall short of it by the rounding of the frame time.
  constexpr double kRounding = 1e-6;
  if (running_ && left_.empty() && quietFor_ + kRounding >= linger_) {
    running_ = false;
    if (setRunning_) setRunning_(false);
  }
}

double AudioIdle::secondsToPause() const {
  if (!running_) return kForever;
  double last = 0;
  for (const auto& [voice, left] : left_) last = std::max(last, left);
  if (last == kForever) return kForever;
  if (!left_.empty()) return last + linger_;
  return std::max(0.0, linger_ - quietFor_);
}

}  // namespace engine
