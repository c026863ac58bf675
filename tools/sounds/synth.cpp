// Composition of the click, the win phrase and the music loop from the voices.
#include "tools/sounds/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/sounds/instruments.h"
#include "tools/sounds/mixer.h"

namespace tangram_sounds {

namespace {

constexpr double kTau = 6.283185307179586;

// A tiny deterministic generator for the melody's choices.
struct Lcg {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state >> 33);
  }
  int range(int lo, int hi) { return lo + int(next() % uint32_t(hi - lo + 1)); }
};

struct Chord {
  int root;                  // bass note (MIDI)
  std::array<int, 4> tones;  // pitch classes of the pad
};

// Twelve bars in C major, ending on a suspended G that leads back to the first bar.
const Chord kProgression[12] = {
    {48, {4, 7, 11, 2}}, {45, {9, 0, 4, 7}},  {41, {5, 9, 0, 4}}, {43, {7, 11, 2, 4}},
    {40, {4, 7, 11, 2}}, {45, {9, 0, 4, 11}}, {38, {2, 5, 9, 4}}, {43, {7, 0, 2, 5}},
    {48, {0, 4, 7, 11}}, {41, {5, 9, 0, 7}},  {38, {2, 5, 9, 0}}, {43, {7, 0, 2, 5}},
};

// Places a pitch class in the pad's register, 55 … 76.
int voice(int pitchClass) {
  int n = 60 + pitchClass;
  if (n > 72) n -= 12;
  return n < 55 ? n + 12 : n;
}

}  // namespace

Pcm synthClick() {
  const double seconds = 0.06;
  Mixer mix(size_t(seconds * kSampleRate), kSampleRate, false);
  uint32_t noise = 12345;
  float lowpass = 0.0f;
  for (size_t i = 0; i < mix.frames(); ++i) {
    double t = double(i) / kSampleRate;
    // A falling wooden "tock" plus a breath of filtered noise; a 1 ms rise keeps it soft.
    // The pitch falls from 1600 Hz to 900 Hz; the phase is the integral of that frequency.
    double phase = kTau * (900.0 * t + 700.0 / 120.0 * (1.0 - std::exp(-t * 120.0)));
    double body = std::sin(phase) * std::exp(-t * 70.0);
    noise = noise * 1664525u + 1013904223u;
    float white = float(int32_t(noise >> 8) - (1 << 23)) / float(1 << 23);
    lowpass += (white - lowpass) * 0.25f;
    double breath = lowpass * std::exp(-t * 300.0);
    double rise = std::min(1.0, t / 0.001);
    float v = float((0.8 * body + 0.5 * breath) * rise);
    mix.add(i, v, v);
  }
  mix.normalise(0.45f);
  mix.fadeOut(0.01);
  return mix.toPcm();
}

Pcm synthWin() {
  const double seconds = 2.0;
  Mixer mix(size_t(seconds * kSampleRate), kSampleRate, false);
  // A quick rising arpeggio, a ringing major chord, and two sparkles on top.
  const double arp[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) bell(mix, 0.09 * i, arp[i], 0.9, 0.3f, -0.4f + 0.25f * float(i), 1.3);
  for (double n : {79.0, 84.0, 88.0})
    bell(mix, 0.42, n, 1.55, 0.22f, n == 84.0 ? 0.0f : (n < 84.0 ? -0.5f : 0.5f), 1.0);
  bell(mix, 0.62, 91, 1.1, 0.12f, 0.6f, 1.6);
  bell(mix, 0.78, 96, 1.0, 0.09f, -0.6f, 1.8);
  for (double n : {60.0, 64.0, 67.0}) pad(mix, 0.4, n, 1.0, 0.05f, 0.25, 0.5);
  bass(mix, 0.42, 48, 1.5, 0.08f);
  mix.reverb(0.35f, 1.2f);
  mix.normalise(0.7f);
  mix.fadeOut(0.35);
  return mix.toPcm();
}

Pcm synthMusic() {
  const double beat = 60.0 / 72.0;
  const double bar = 4.0 * beat;
  Mixer mix(size_t(kMusicSeconds * kSampleRate), kSampleRate, true);
  Lcg rng{0x5eedu};
  // Melody: a slow random walk over the C major pentatonic, landing on a chord tone at each bar.
  const int scale[] = {60, 62, 64, 67, 69, 72, 74, 76, 79, 81, 84};
  const int scaleSize = int(std::size(scale));
  int step = 6;
  // Rhythms in eighth notes within a bar; sparse ones first, denser in the middle, calm at the end.
  const std::vector<std::vector<int>> rhythms = {{0, 4}, {0, 3, 4}, {0, 2, 4, 6}, {0, 3, 6}, {1, 4, 5}, {0, 6}};
  for (int b = 0; b < 12; ++b) {
    const Chord& chord = kProgression[b];
    double t0 = b * bar;
    for (int tone : chord.tones) pad(mix, t0, voice(tone), bar, 0.035f, 0.9, 1.4);
    bass(mix, t0, chord.root, 1.9 * beat, 0.13f);
    bass(mix, t0 + 2.0 * beat, chord.root + (b % 2 ? 7 : 0), 1.6 * beat, 0.09f);
    int density = (b < 4) ? rng.range(0, 1) : (b < 8 ? rng.range(1, 4) : rng.range(0, 3));
    const std::vector<int>& rhythm = rhythms[size_t(density == 4 ? 5 : density)];
    for (size_t k = 0; k < rhythm.size(); ++k) {
      if (k == 0) {
        // Snap to the nearest scale note that belongs to the chord.
        int best = step, bestDistance = 99;
        for (int s = 0; s < scaleSize; ++s) {
          bool inChord = std::find(chord.tones.begin(), chord.tones.end(), scale[s] % 12) != chord.tones.end();
          if (inChord && std::abs(s - step) < bestDistance) {
            best = s;
            bestDistance = std::abs(s - step);
          }
        }
        step = best;
      } else {
        step = std::clamp(step + rng.range(-2, 2), 2, scaleSize - 1);
      }
      double start = t0 + rhythm[k] * beat * 0.5;
      double end = (k + 1 < rhythm.size()) ? t0 + rhythm[k + 1] * beat * 0.5 : t0 + bar;
      double length = std::min(2.0 * beat, end - start + beat);
      bell(mix, start, scale[step], length, 0.15f, 0.3f * float((step % 3) - 1), 0.8);
      if (rng.range(0, 3) == 0) bell(mix, start + beat * 0.02, scale[step] - 12, length, 0.05f, -0.3f, 0.5);
    }
  }
  mix.reverb(0.45f, 2.4f);
  mix.normalise(0.6f);
  // The loop never falls silent (the last chord rings into the first), so a player starting the
  // file cold would jump from silence to its first sample. Start it instead at the quietest frame of
  // the half second before the first bar: the loop is periodic, so turning it round moves the seam
  // without breaking it.
  std::vector<float>& l = mix.left();
  std::vector<float>& r = mix.right();
  size_t searchFrom = l.size() - size_t(0.5 * kSampleRate);
  size_t quietest = searchFrom;
  for (size_t i = searchFrom; i < l.size(); ++i) {
    if (std::max(std::fabs(l[i]), std::fabs(r[i])) < std::max(std::fabs(l[quietest]), std::fabs(r[quietest])))
      quietest = i;
  }
  std::rotate(l.begin(), l.begin() + long(quietest), l.end());
  std::rotate(r.begin(), r.begin() + long(quietest), r.end());
  return mix.toPcm();
}

}  // namespace tangram_sounds
