// Component base: enabled flag, message handlers, routine start/stop.
#include "engine/component.h"

#include "engine/engine.h"
#include "engine/internal/engine_state.h"
#include "engine/internal/lifecycle.h"
#include "engine/internal/routine_scheduler.h"
#include "engine/log.h"
#include "engine/object.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }

void Component::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  // Visibility is judged while the component still draws (before it is switched off).
  const bool wasShown = enabled_ && object_ && object_->activeInHierarchy() && onScreen().value_or(true);
  enabled_ = enabled;
  if (object_ && lifecycleReady(*object_)) {
    if (enabled)
      enableComponent(*this);
    else
      disableComponent(*this);
  } else if (!enabled) {
    stopRoutinesOf(*this);
  }
  if (EngineState* st = stateOrNull()) ++st->structureVersion;  // e.g. which camera is the main one
  if (wasShown) {
    engine::markRedraw();
  } else {
    markRedraw();
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_ && !destroying_ && isAlive() && object_->activeInHierarchy();
}

void Component::onMessage(std::string name, std::function<void()> handler) {
  handlers_.emplace_back(std::move(name), std::move(handler));
}

bool Component::receiveMessage(std::string_view name) {
  bool any = false;
  Ref<Component> self(this);
  auto copy = handlers_;  // a handler may register more or destroy this component
  for (auto& [n, fn] : copy) {
    if (n != name) continue;
    fn();
    any = true;
    if (!self) break;
  }
  return any;
}

RoutineId Component::startRoutine(Routine routine) {
  if (!routine.valid()) return 0;
  if (!isActiveAndEnabled() || !EngineAlive()) {
    log("Routine not started: component on '" + (object_ ? object_->name() : std::string("?")) + "' is inactive");
    return 0;
  }
  return startRoutineFor(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) { stopRoutineById(id); }

void Component::stopAllRoutines() { stopRoutinesOf(*this); }

void Component::markRedraw() const {
  // Changes on objects that are not shown (inactive subtrees) cost no frame.
  if (object_ && !object_->activeInHierarchy()) return;
  // A drawn component that is switched off or off screen shows no change.
  if (auto shown = onScreen(); shown && (!enabled_ || !*shown)) return;
  engine::markRedraw();
}

}  // namespace engine
