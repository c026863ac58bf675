// Seeded random numbers and integer hashing for the picture generator (stable across platforms).
#pragma once

#include <cstdint>

namespace tangram_pictures {

/// Mixes 64 bits into 64 well-spread bits (the SplitMix64 finaliser).
inline uint64_t mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

/// Hash of a lattice point and a seed, as a float in [0, 1).
inline float hash01(int32_t x, int32_t y, uint32_t seed) {
  uint64_t key = (uint64_t(uint32_t(x)) << 32) ^ uint64_t(uint32_t(y)) ^ (uint64_t(seed) << 17);
  return float(mix64(key) >> 40) * (1.0f / 16777216.0f);
}

/// A small deterministic generator; std distributions differ between libraries, so we draw our own.
class Rng {
 public:
  /// Starts the sequence for one seed.
  explicit Rng(uint64_t seed) : state_(seed * 0x9e3779b97f4a7c15ull + 0x632be59bd9b4e019ull) {}

  /// Next 64 random bits.
  uint64_t next() {
    state_ += 0x9e3779b97f4a7c15ull;
    return mix64(state_);
  }
  /// Uniform float in [0, 1).
  float unit() { return float(next() >> 40) * (1.0f / 16777216.0f); }
  /// Uniform float in [lo, hi).
  float uniform(float lo, float hi) { return lo + (hi - lo) * unit(); }
  /// Uniform integer in [lo, hi] (both included).
  int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }
  /// True with probability p.
  bool chance(float p) { return unit() < p; }
  /// A seed for an independent sub-sequence (noise layers, sub-scenes).
  uint32_t seed() { return uint32_t(next() >> 32); }

 private:
  uint64_t state_;
};

}  // namespace tangram_pictures
