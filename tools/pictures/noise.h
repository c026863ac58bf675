// Smooth value noise and fractal sums of it: the texture source of every picture theme.
#pragma once

#include <cmath>
#include <cstdint>

#include "tools/pictures/rng.h"

namespace tangram_pictures {

/// Smooth value noise in [0, 1) on a unit lattice, quintic-interpolated (no visible grid). Inline:
/// it is most of the painting time.
inline float valueNoise(float x, float y, uint32_t seed) {
  float fx = std::floor(x);
  float fy = std::floor(y);
  int32_t ix = int32_t(fx);
  int32_t iy = int32_t(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * tx * (tx * (tx * 6.0f - 15.0f) + 10.0f);
  ty = ty * ty * ty * (ty * (ty * 6.0f - 15.0f) + 10.0f);
  float a = hash01(ix, iy, seed);
  float b = hash01(ix + 1, iy, seed);
  float c = hash01(ix, iy + 1, seed);
  float d = hash01(ix + 1, iy + 1, seed);
  float top = a + (b - a) * tx;
  float bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

/// Fractal sum of `octaves` noise layers, each twice the frequency and half the weight; in [0, 1).
float fbm(float x, float y, uint32_t seed, int octaves = 5);

/// Ridged fractal noise in [0, 1): sharp crests, for mountains and veins.
float ridged(float x, float y, uint32_t seed, int octaves = 5);

/// One-dimensional fractal noise in [0, 1), for horizons and ridge lines.
float fbm1(float x, uint32_t seed, int octaves = 5);

}  // namespace tangram_pictures
