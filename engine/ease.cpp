// Penner's easing equations, normalised to start 0, change 1, duration 1.
#include "engine/ease.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {
// Turns linear progress into eased progress. The ease function clamps its input first and then
// picks a formula, leaving the two longer curves to helpers. The bounce joins four parabolas of
// equal steepness that meet at 1; the last gives 0.015625 + 0.984375 = 1 at t = 1.
float outBounce(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

float outElastic(float t) {
  if (t <= 0) return 0;
  // The formula alone would end near 1.0005, because the decaying wave is still 0.5/1024 high at t
  // = 1.
  if (t >= 1) return 1;
  const float p = 0.3f;   // period
  const float s = p / 4;  // amplitude 1 gives this phase shift
  return std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * std::numbers::pi_v<float>) / p) + 1;
}
}  // namespace

float ease(Ease curve, float t) {
  if (!(t > 0)) t = 0;  // NaN goes to the start
  if (t > 1) t = 1;
  constexpr float pi = std::numbers::pi_v<float>;
  switch (curve) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2);
    case Ease::InOutQuad: {
      float u = t * 2;
      if (u < 1) return 0.5f * u * u;
      u -= 1;
      return -0.5f * (u * (u - 2) - 1);
    }
    case Ease::OutCubic: {
      const float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::OutBack: {
      const float s = 1.70158f;
      const float u = t - 1;
      // Runs past 1 before settling: t = 0.5 gives about 1.088.
      return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::OutBounce: return outBounce(t);
    case Ease::OutElastic: return outElastic(t);
    // Pinned at the end, where the formula reaches only about 0.999.
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutSine: return -0.5f * (std::cos(pi * t) - 1);
  }
  return t;
}

}  // namespace engine
