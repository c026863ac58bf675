// xoshiro128** seeded through splitmix32; unbiased integer ranges by rejection.
#include "engine/random.h"

#include <random>

namespace engine {
namespace {

std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Spreads one 32-bit seed over the four state words; never yields an all-zero state.
std::uint32_t splitmix32(std::uint32_t& x) {
  std::uint32_t z = (x += 0x9E3779B9u);
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  return z ^ (z >> 16);
}

}  // namespace

Random::Random(std::uint32_t seed) { setSeed(seed); }

Random& Random::global() {
  static Random r(std::random_device{}());
  return r;
}

void Random::setSeed(std::uint32_t seed) {
  std::uint32_t x = seed;
  for (auto& w : s_) w = splitmix32(x);
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

std::uint32_t Random::next() {
  const std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The span fits in 32 unsigned bits even for the full int range.
  const std::uint32_t span = std::uint32_t(std::int64_t(maxExclusive) - std::int64_t(minInclusive));
  // Reject the top values that would make some results one draw more likely than others.
  const std::uint32_t limit = std::uint32_t(0u - span) % span;  // = 2^32 mod span
  std::uint32_t r;
  do r = next();
  while (r < limit);
  return int(std::int64_t(minInclusive) + std::int64_t(r % span));
}

float Random::value01() {
  // 24 bits map exactly onto floats; dividing by 2^24 - 1 reaches 1 itself.
  return float(next() >> 8) / 16777215.0f;
}

float Random::range(float minInclusive, float maxInclusive) {
  const float u = value01();
  const float v = minInclusive + (maxInclusive - minInclusive) * u;
  // Rounding may step a hair past the far bound; keep the result inside.
  const float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
  const float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace engine
