// Value noise over hashed lattice points.
#include "tools/pictures/noise.h"

#include <cmath>

#include "tools/pictures/rng.h"

namespace tangram_pictures {

float fbm(float x, float y, uint32_t seed, int octaves) {
  float sum = 0.0f;
  float weight = 0.5f;
  float total = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * valueNoise(x, y, seed + uint32_t(i) * 1013u);
    total += weight;
    // A small rotation per octave hides the lattice's axis alignment.
    float nx = 1.6f * x + 1.2f * y + 17.3f;
    // Both new coordinates need the old `x`, hence the temporaries. The matrix rotates and also
    // scales by sqrt(1.6² + 1.2²) = 2, which doubles the frequency.
    float ny = -1.2f * x + 1.6f * y + 9.1f;
    x = nx;
    y = ny;
    weight *= 0.5f;
  }
  // Dividing by the summed weights, 0.75 for two octaves, keeps the noise's range. `octaves` must
  // be at least 1, or this is 0 / 0.
  return sum / total;
}

float ridged(float x, float y, uint32_t seed, int octaves) {
  float sum = 0.0f;
  float weight = 0.5f;
  float total = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    // Folds the noise so that 0.5 becomes a crest of 1 and both extremes become 0. Squaring then
    // sharpens it: 0.25 folds to 0.5 and counts as 0.25.
    float n = 1.0f - std::fabs(2.0f * valueNoise(x, y, seed + uint32_t(i) * 7919u) - 1.0f);
    sum += weight * n * n;
    total += weight;
    float nx = 1.6f * x + 1.2f * y + 5.7f;
    float ny = -1.2f * x + 1.6f * y + 3.3f;
    x = nx;
    y = ny;
    weight *= 0.5f;
  }
  return sum / total;
}

float fbm1(float x, uint32_t seed, int octaves) { return fbm(x, 0.37f, seed, octaves); }

}  // namespace tangram_pictures
