// Smooth value noise and fractal sums of it: the texture source of every picture theme.
#pragma once

#include <cstdint>

namespace tangram_pictures {

/// Smooth value noise in [0, 1) on a unit lattice, quintic-interpolated (no visible grid).
float valueNoise(float x, float y, uint32_t seed);

/// Fractal sum of `octaves` noise layers, each twice the frequency and half the weight; in [0, 1).
float fbm(float x, float y, uint32_t seed, int octaves = 5);

/// Ridged fractal noise in [0, 1): sharp crests, for mountains and veins.
float ridged(float x, float y, uint32_t seed, int octaves = 5);

/// One-dimensional fractal noise in [0, 1), for horizons and ridge lines.
float fbm1(float x, uint32_t seed, int octaves = 5);

}  // namespace tangram_pictures
