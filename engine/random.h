// Seeded random numbers for game code: integer and float ranges and a unit value.
#pragma once

#include <cstdint>

namespace engine {

/// A small seeded generator (xoshiro128**), the same sequence for the same seed on every platform.
class Random {
 public:
  /// A generator with the given seed.
  explicit Random(std::uint32_t seed = 0x9E3779B9u);

  /// The generator the game uses; seeded from the system's entropy on first use.
  static Random& global();

  /// Restarts the sequence from seed (tests use this for repeatable runs).
  void setSeed(std::uint32_t seed);

  /// A uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  /// A uniform float in [minInclusive, maxInclusive]; the bounds may come in either order.
  float range(float minInclusive, float maxInclusive);
  /// A uniform float in [0, 1], both ends included.
  float value01();
  /// The next raw 32-bit value.
  std::uint32_t next();

 private:
  std::uint32_t s_[4];
};

}  // namespace engine
