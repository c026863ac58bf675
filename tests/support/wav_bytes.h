// A small mono 16-bit PCM WAV file in memory, for tests that need a clip without the generated sounds.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace test_support {

/// `seconds` of a quiet tone at `rate` samples a second: `amplitude` × sin(`step` × sample index).
inline std::vector<std::uint8_t> toneWav(double seconds, int rate, double amplitude, double step) {
  const auto samples = static_cast<std::uint32_t>(seconds * rate);
  std::vector<std::uint8_t> out;
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
  };
  auto put16 = [&](std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(t[i]));
  };
  tag("RIFF");
  put32(36 + samples * 2);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(std::uint32_t(rate));
  put32(std::uint32_t(rate * 2));
  put16(2);
  put16(16);
  tag("data");
  put32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i) put16(std::uint16_t(std::int16_t(amplitude * std::sin(step * i))));
  return out;
}

}  // namespace test_support
