// Time accessors over the current Engine's clock.
#include "engine/time.h"

#include "engine/internal/engine_state.h"
#include "engine/log.h"

namespace engine {

// Reads and writes the clock fields of the current engine's state and keeps none of its own; both
// setters turn down values outside their range with a warning and leave the old value standing.
float Time::deltaTime() {
  const EngineState& st = state();
  return st.inFixed ? st.fixedDt : st.dt;
}
float Time::unscaledDeltaTime() { return state().unscaledDt; }
float Time::time() { return static_cast<float>(state().time); }
float Time::unscaledTime() { return static_cast<float>(state().unscaledTime); }
float Time::timeScale() { return state().timeScale; }
void Time::setTimeScale(float scale) {
  // The test is negated so that NaN, which fails every comparison, is refused along with negative
  // values.
  if (!(scale >= 0)) {
    logWarning("Time scale " + std::to_string(scale) + " ignored: it must be zero or more");
    return;
  }
  state().timeScale = scale;
}
float Time::fixedDeltaTime() { return state().fixedDt; }
void Time::setFixedDeltaTime(float dt) {
  if (!(dt > 0)) {
    logWarning("Fixed time step " + std::to_string(dt) + " ignored: it must be above zero");
    return;
  }
  state().fixedDt = dt;
}
long Time::frameCount() { return state().frameCount; }

}  // namespace engine
