// The mask fade: one value tween on the mask's object from clear to black or back.
#include "screens/mask_fade.h"

#include "engine/object.h"
#include "engine/tween.h"
#include "engine/widgets.h"

namespace Quorvel_tangram {

void startMaskFade(engine::Image& mask, MaskFade way, bool unscaled, std::function<void(float)> onStep,
                   std::function<void()> onDone) {
  const float from = way == MaskFade::ToBlack ? 0.0f : 1.0f;
  mask.object().setActive(true);
  mask.setColor({0, 0, 0, from});
  // The mask swallows presses until its fade ends. Clearing fast at first (the default ease) would leave
  // it all but invisible for the last third of a second, a screen that looks ready and ignores taps; an
  // ease-in keeps it visibly dark until it lifts.
  engine::Tweens::valueTo(&mask.object(),
                          {.from = from,
                           .to = 1 - from,
                           .time = kMaskFadeSeconds,
                           .ease = way == MaskFade::FromBlack ? engine::Ease::InQuad : engine::Ease::Default,
                           .ignoreTimeScale = unscaled,
                           .onUpdate = std::move(onStep),
                           .onComplete = std::move(onDone)});
}

void setMaskOpacity(engine::Image* mask, float opacity) {
  if (mask) mask->setColor({0, 0, 0, opacity});
}

void hideMask(engine::Image* mask) {
  if (mask) mask->object().setActive(false);
}

}  // namespace Quorvel_tangram
