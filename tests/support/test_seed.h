// The seed of a randomized test: from the environment when given, a fixed default otherwise; always printed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace test_seed {

/// The seed in the environment variable `name` (a decimal number), or `fallback` when it is unset or empty.
/// Prints one line naming the seed and how to replay it, so that a failing run can be repeated exactly.
/// A value that is not a number is a mistake of the caller: the test then uses `fallback` and says so.
inline std::uint32_t fromEnvironment(const char* name, std::uint32_t fallback) {
  std::uint32_t seed = fallback;
  const char* text = std::getenv(name);
  if (text && *text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end == '\0' && value <= 0xffffffffull) {
      seed = static_cast<std::uint32_t>(value);
    } else {
      std::printf("%s=\"%s\" is not a seed (a number up to 4294967295); using %u\n", name, text, fallback);
    }
  }
  std::printf("seed %u (%s=%u replays this run)\n", seed, name, seed);
  std::fflush(stdout);
  return seed;
}

}  // namespace test_seed
