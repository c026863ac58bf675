// Internal: advances the current Engine's tweens (called by Engine::step).
#pragma once

namespace engine {

/// One tween step for every tween made before this frame.
void advanceTweens();

}  // namespace engine
