// Easing curves (Penner's standard formulas) mapping progress 0..1 to eased progress.
#pragma once

namespace engine {

/// Curves offered by tweens. Default is the engine's default ease, easeOutQuad.
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  OutCubic,
  OutBack,
  OutBounce,
  OutElastic,
  OutExpo,
  InOutSine,
  Default = OutQuad
};

/// Eased progress for t in 0..1 (values outside are clamped).
float ease(Ease curve, float t);

}  // namespace engine
