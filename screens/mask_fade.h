// The screens' fade of their full-screen mask: to black before a scene load, from black on arrival.
#pragma once

#include <functional>

#include "engine/handle.h"

namespace engine {
class Image;
}

namespace Quorvel_tangram {

/// Length of every screen's mask fade.
inline constexpr float kMaskFadeSeconds = 1;

/// Which way a mask fade runs.
enum class MaskFade { ToBlack, FromBlack };

/// Shows the mask at its first colour (clear when fading to black, black when fading from it) and
/// tweens its opacity over kMaskFadeSeconds on the mask's own object, in scaled or unscaled time:
/// onStep gets each opacity, onDone runs at the end.
void startMaskFade(engine::Image& mask, MaskFade way, bool unscaled, std::function<void(float)> onStep,
                   std::function<void()> onDone);

/// The fade of a screen whose OnUpdateTween(float) sets the opacity: steps and the end reach the screen
/// only while it lives (the fade's tween lives on the mask, which may outlive it).
template <class Screen>
void fadeScreenMask(Screen& screen, engine::Image& mask, MaskFade way, bool unscaled,
                    std::function<void(Screen&)> onDone) {
  engine::Ref<Screen> self = &screen;
  startMaskFade(
      mask, way, unscaled,
      [self](float v) {
        if (self) self->OnUpdateTween(v);
      },
      [self, onDone] {
        if (self && onDone) onDone(*self);
      });
}

/// One fade step: the mask black at this opacity (nothing without a mask).
void setMaskOpacity(engine::Image* mask, float opacity);

/// The end of a fade from black: the mask is hidden, so it draws nothing and takes no press.
void hideMask(engine::Image* mask);

}  // namespace Quorvel_tangram
