// Small deterministic random source for the level generator (same numbers on every platform).
#pragma once

#include <cstdint>

namespace Quorvel_tangram::levels {

/// SplitMix64: tiny, fast and fully determined, unlike the standard library's distributions,
/// whose output differs between library versions and would change the shipped levels.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}

  /// Next 64 random bits.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// Uniform integer in [0, n) for n >= 1.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  /// Uniform double in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  std::uint64_t state_;
};

/// Mixes several numbers into one seed, so each level has its own reproducible stream.
inline std::uint64_t mixSeed(std::uint64_t a, std::uint64_t b, std::uint64_t c = 0) {
  Rng r(a * 0x100000001B3ull ^ (b + 0x9E3779B97F4A7C15ull) ^ (c << 32));
  r.next();
  return r.next();
}

}  // namespace Quorvel_tangram::levels
