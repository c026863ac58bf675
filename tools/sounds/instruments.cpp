// Additive and FM voices. Every voice starts and ends at zero amplitude, so nothing clicks.
#include "tools/sounds/instruments.h"

#include <algorithm>
#include <cmath>

namespace tangram_sounds {

namespace {
// Synthesises single notes sample by sample and adds them into a Mixer, so overlapping notes sum.
// Each voice turns its start time into a frame, multiplies its oscillators by an envelope and
// leaves frames past the end to Mixer::add(), which drops or wraps them. The start must not be
// negative, because the frame index is unsigned.
constexpr double kTau = 6.283185307179586;

// Constant-power pan gains.
void panGains(float pan, float& l, float& r) {
  // Maps pan -1 … 1 to an angle of 0 … 90 degrees, so the squares of the two gains sum to 1; the
  // centre gives about 0.707 on each side.
  double a = (double(std::clamp(pan, -1.0f, 1.0f)) + 1.0) * 0.25 * 3.141592653589793;
  l = float(std::cos(a));
  r = float(std::sin(a));
}
}  // namespace

double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

void bell(Mixer& mix, double start, double note, double seconds, float amp, float pan, double brightness) {
  double f = midiToHz(note);
  double rate = mix.sampleRate();
  size_t first = size_t(std::llround(start * rate));
  size_t n = size_t(seconds * rate);
  float gl, gr;
  panGains(pan, gl, gr);
  double attack = 0.004;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / rate;
    // The decay scales with the length: at the note's end it is exp(-6.4), about 0.002, whatever
    // seconds is.
    double env = std::min(1.0, t / attack) * std::exp(-t * 3.2 / seconds * 2.0);
    double tail = std::min(1.0, (seconds - t) / 0.05);  // reach zero at the note's end
    // The modulation depth falls to about 5 % within half a second. The modulator runs at twice
    // the carrier frequency, which puts the sidebands on odd multiples of f.
    double index = brightness * 2.2 * std::exp(-t * 6.0);
    double mod = std::sin(kTau * f * 2.0 * t);
    double s = std::sin(kTau * f * t + index * mod) + 0.25 * std::sin(kTau * f * 3.0 * t) * std::exp(-t * 8.0);
    float v = float(s * env * tail) * amp;
    mix.add(first + i, v * gl, v * gr);
  }
}

void pad(Mixer& mix, double start, double note, double seconds, float amp, double attack, double release) {
  double f = midiToHz(note);
  double rate = mix.sampleRate();
  size_t first = size_t(std::llround(start * rate));
  double total = seconds + release;
  size_t n = size_t(total * rate);
  const double detune = 0.0018;  // left a little flat, right a little sharp: a wide, gentle chorus
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / rate;
    double env = t < attack ? 0.5 - 0.5 * std::cos(3.141592653589793 * t / attack) : 1.0;
    // The release multiplies the attack's value instead of replacing it, so a note shorter than
    // its attack fades without a jump.
    if (t > seconds) env *= 0.5 + 0.5 * std::cos(3.141592653589793 * std::min(1.0, (t - seconds) / release));
    double wobble = 1.0 + 0.15 * std::sin(kTau * 0.23 * t);
    double l = 0.0, r = 0.0;
    for (int h = 1; h <= 4; ++h) {
      // The partials weigh 1, 1/4, 1/9 and 1/16; the slow wobble moves those above the fundamental
      // by up to 15 %.
      double w = 1.0 / (double(h) * double(h)) * (h > 1 ? wobble : 1.0);
      l += w * std::sin(kTau * f * double(h) * (1.0 - detune) * t);
      r += w * std::sin(kTau * f * double(h) * (1.0 + detune) * t + 0.7);
    }
    mix.add(first + i, float(l * env) * amp, float(r * env) * amp);
  }
}

void bass(Mixer& mix, double start, double note, double seconds, float amp) {
  double f = midiToHz(note);
  double rate = mix.sampleRate();
  size_t first = size_t(std::llround(start * rate));
  size_t n = size_t(seconds * rate);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / rate;
    // A 20 ms rise, a steady decay and an 80 ms ramp down to zero. The octave below decays faster
    // still, so the note ends as nearly a pure sine.
    double env = std::min(1.0, t / 0.02) * std::exp(-t * 1.2) * std::min(1.0, (seconds - t) / 0.08);
    double s = std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2.0 * f * t) * std::exp(-t * 3.0);
    float v = float(s * env) * amp;
    mix.add(first + i, v, v);
  }
}

}  // namespace tangram_sounds
