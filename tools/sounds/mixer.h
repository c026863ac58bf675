// A float stereo mixing buffer, optionally circular so that sounds crossing the end wrap to the start.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/sounds/wav.h"

namespace tangram_sounds {

/// Stereo float samples that notes are added into.
class Mixer {
 public:
  /// A silent buffer of `frames` frames; with `loop`, writes past the end wrap around.
  Mixer(size_t frames, int sampleRate, bool loop);

  size_t frames() const { return left_.size(); }
  int sampleRate() const { return rate_; }
  bool loops() const { return loop_; }

  /// Adds a stereo sample at a frame (wrapping or dropping it past the end).
  void add(size_t frame, float left, float right) {
    if (frame >= left_.size()) {
      if (!loop_) return;
      frame %= left_.size();
    }
    left_[frame] += left;
    right_[frame] += right;
  }

  /// A simple stereo reverb (parallel combs into all-passes). On a loop the reverb runs twice round
  /// and keeps the second pass, so the tail of the end rings on into the start.
  void reverb(float wet, float roomSeconds);

  /// Scales so that the loudest sample reaches `peak` (full scale is 1).
  void normalise(float peak);

  /// Fades the last `seconds` out to silence (for one-shot sounds).
  void fadeOut(double seconds);

  /// The buffer as interleaved 16-bit PCM, rounded and clipped.
  Pcm toPcm() const;

  std::vector<float>& left() { return left_; }
  std::vector<float>& right() { return right_; }

 private:
  int rate_;
  bool loop_;
  std::vector<float> left_, right_;
};

}  // namespace tangram_sounds
