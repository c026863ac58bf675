// Mixing buffer: reverb, normalisation, fades and conversion to 16-bit PCM.
#include "tools/sounds/mixer.h"

#include <algorithm>
#include <cmath>

namespace tangram_sounds {

namespace {

// One feedback comb filter with a damped (low-passed) feedback path.
struct Comb {
  // Ring buffer whose length is the delay; pos marks the oldest sample, which is read before the
  // new one replaces it.
  std::vector<float> line;
  size_t pos = 0;
  float feedback, damp, store = 0.0f;
  Comb(size_t n, float fb, float d) : line(n, 0.0f), feedback(fb), damp(d) {}
  float step(float in) {
    float out = line[pos];
    // With damp 0.3, the value fed back is 0.7 of the current output plus 0.3 of the previous
    // value, so treble fades sooner than bass on each trip.
    store = out * (1.0f - damp) + store * damp;
    line[pos] = in + store * feedback;
    pos = (pos + 1) % line.size();
    return out;
  }
};

// Smears the echoes: it subtracts the input from the delayed signal and feeds half of the delayed
// value back. An impulse of 1 gives -1 at once, 1 after one delay and 0.5 after two.
struct AllPass {
  std::vector<float> line;
  size_t pos = 0;
  explicit AllPass(size_t n) : line(n, 0.0f) {}
  float step(float in) {
    float buffered = line[pos];
    float out = buffered - in;
    line[pos] = in + buffered * 0.5f;
    pos = (pos + 1) % line.size();
    return out;
  }
};

// Reverb of one channel; `spread` offsets the delay lengths so left and right decorrelate.
std::vector<float> reverbChannel(const std::vector<float>& in, int rate, float room, size_t spread, bool loop) {
  const size_t combLengths[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  const size_t allLengths[] = {556, 441, 341, 225};
  // The delay lengths are counted at 44100 Hz. At 22050 Hz, 1116 frames become 558 and last just
  // as long.
  float scale = float(rate) / 44100.0f;
  // The cap keeps the feedback below 1, so the echoes die away. A room of 1.2 gives 0.812; 3 or
  // more gives 0.98.
  float feedback = std::clamp(0.7f + 0.28f * room / 3.0f, 0.0f, 0.98f);
  std::vector<Comb> combs;
  for (size_t n : combLengths) combs.emplace_back(size_t(float(n + spread) * scale), feedback, 0.3f);
  std::vector<AllPass> passes;
  for (size_t n : allLengths) passes.emplace_back(size_t(float(n + spread) * scale));
  std::vector<float> out(in.size(), 0.0f);
  // The filters are built once, outside the rounds, so the second round starts with the delay
  // lines still holding the end of the first.
  int rounds = loop ? 2 : 1;
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < in.size(); ++i) {
      float acc = 0.0f;
      for (Comb& c : combs) acc += c.step(in[i] * 0.015f);
      for (AllPass& a : passes) acc = a.step(acc);
      out[i] = acc;  // the last round wins
    }
  }
  return out;
}

}  // namespace

Mixer::Mixer(size_t frames, int sampleRate, bool loop)
    : rate_(sampleRate), loop_(loop), left_(frames, 0.0f), right_(frames, 0.0f) {}

void Mixer::reverb(float wet, float roomSeconds) {
  std::vector<float> wl = reverbChannel(left_, rate_, roomSeconds, 0, loop_);
  std::vector<float> wr = reverbChannel(right_, rate_, roomSeconds, 23, loop_);
  for (size_t i = 0; i < left_.size(); ++i) {
    left_[i] = left_[i] * (1.0f - wet * 0.5f) + wl[i] * wet;
    right_[i] = right_[i] * (1.0f - wet * 0.5f) + wr[i] * wet;
  }
}

// One gain for both channels keeps the stereo balance. A silent buffer is left as it is, since the
// gain would divide by zero.
void Mixer::normalise(float peak) {
  float most = 0.0f;
  for (size_t i = 0; i < left_.size(); ++i) most = std::max({most, std::fabs(left_[i]), std::fabs(right_[i])});
  if (most <= 0.0f) return;
  float g = peak / most;
  for (size_t i = 0; i < left_.size(); ++i) {
    left_[i] *= g;
    right_[i] *= g;
  }
}

void Mixer::fadeOut(double seconds) {
  // Limiting the fade to the buffer's length keeps the start index from going below zero. With no
  // frames to fade, the loop and its division by n are skipped.
  size_t n = std::min(left_.size(), size_t(seconds * double(rate_)));
  for (size_t k = 0; k < n; ++k) {
    size_t i = left_.size() - n + k;
    // Raised cosine to exactly zero on the last frame.
    float g = 0.5f + 0.5f * std::cos(3.14159265f * float(k + 1) / float(n));
    left_[i] *= g;
    right_[i] *= g;
  }
}

Pcm Mixer::toPcm() const {
  Pcm pcm;
  pcm.sampleRate = rate_;
  pcm.channels = 2;
  pcm.samples.resize(left_.size() * 2);
  // Clamping comes before the cast, because int16_t cannot hold larger values. 0.5 becomes 16384
  // and -1 becomes -32767.
  auto q = [](float x) { return int16_t(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); };
  for (size_t i = 0; i < left_.size(); ++i) {
    pcm.samples[i * 2] = q(left_[i]);
    pcm.samples[i * 2 + 1] = q(right_[i]);
  }
  return pcm;
}

}  // namespace tangram_sounds
