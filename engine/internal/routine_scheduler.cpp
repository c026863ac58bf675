// Routine scheduling: each routine records its wait when it suspends; the frame phases resume it.
#include "engine/internal/routine_scheduler.h"

#include <algorithm>

#include "engine/internal/engine_state.h"
#include "engine/log.h"
#include "engine/object.h"

namespace engine {

namespace {

constexpr double kTimeEpsilon = 1e-6;  // float frame times summed in double drift by less than this

// Sets when the routine may resume from the wait it just recorded.
void schedule(EngineState& st, RoutineEntry& e) {
  e.wait = e.handle.promise().wait;
  const long frame = st.frameCount;
  switch (e.wait.kind) {
    case RoutineWait::Kind::EndOfFrame:
      // Within a frame, before its end phase: this frame. Otherwise the next frame's end.
      e.readyFrame = (st.inFrame && st.phase < Phase::EndOfFrame) ? frame : frame + 1;
      break;
    case RoutineWait::Kind::Seconds:
      e.readyFrame = frame + 1;
      e.wakeTime = st.time + e.wait.seconds;
      break;
    case RoutineWait::Kind::SecondsRealtime:
      e.readyFrame = frame + 1;
      e.wakeTime = st.unscaledTime + e.wait.seconds;
      break;
    case RoutineWait::Kind::NextFrame:
    case RoutineWait::Kind::None: e.readyFrame = frame + 1; break;
  }
}

// Runs one step of the routine; afterwards it is finished, stopped, or scheduled again.
void resume(EngineState& st, RoutineEntry& e) {
  e.running = true;
  e.handle.promise().wait = {};
  e.handle.resume();
  e.running = false;
  if (auto err = e.handle.promise().error) {
    e.handle.promise().error = nullptr;
    try {
      std::rethrow_exception(err);
    } catch (const std::exception& ex) {
      logError(std::string("Routine stopped by an exception: ") + ex.what());
    } catch (...) {
      logError("Routine stopped by an unknown exception");
    }
    e.stopped = true;
  }
  if (e.stopped || e.handle.done()) {
    e.stopped = true;
    e.handle.destroy();
    e.handle = {};
    return;
  }
  schedule(st, e);
}

bool ownerCanRun(const RoutineEntry& e) {
  Component* c = e.owner.get();
  return c && c->isActiveAndEnabled();
}

void compact(EngineState& st) {
  std::erase_if(st.routines, [](const std::unique_ptr<RoutineEntry>& e) { return !e->handle; });
}

template <class Due>
void resumeWhere(Due due) {
  EngineState& st = state();
  // Entries added while resuming are not visited in this pass (they were scheduled for later).
  const size_t n = st.routines.size();
  std::vector<RoutineEntry*> list;
  list.reserve(n);
  for (size_t i = 0; i < n; ++i) list.push_back(st.routines[i].get());
  for (RoutineEntry* e : list) {
    if (!e->handle || e->stopped || e->running) continue;
    if (!ownerCanRun(*e)) {
      e->stopped = true;
      e->handle.destroy();
      e->handle = {};
      continue;
    }
    if (due(st, *e)) resume(st, *e);
  }
  compact(st);
}

}  // namespace

bool EngineAlive() { return stateOrNull() != nullptr; }

RoutineId startRoutineFor(Component& owner, Routine routine) {
  EngineState& st = state();
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = ++st.lastRoutineId;
  entry->owner = Ref<Component>(&owner);
  entry->handle = routine.release();
  RoutineEntry* e = entry.get();
  st.routines.push_back(std::move(entry));
  const RoutineId id = e->id;
  // Like the engines it imitates: the body runs at once up to its first wait.
  resume(st, *e);
  if (!e->handle) {
    // Finished without waiting. Free the entry unless a phase is walking the list right now.
    if (!st.inFrame) compact(st);
    return 0;
  }
  return id;
}

void stopRoutineById(RoutineId id) {
  EngineState* st = stateOrNull();
  if (!st || id == 0) return;
  for (auto& r : st->routines) {
    if (r->id != id || r->stopped) continue;
    r->stopped = true;
    if (!r->running && r->handle) {
      r->handle.destroy();
      r->handle = {};
    }
  }
}

void resumeFrameRoutines() {
  resumeWhere([](EngineState& st, RoutineEntry& e) {
    if (e.readyFrame > st.frameCount) return false;
    switch (e.wait.kind) {
      case RoutineWait::Kind::NextFrame:
      case RoutineWait::Kind::None: return true;
      case RoutineWait::Kind::Seconds: return st.time + kTimeEpsilon >= e.wakeTime;
      case RoutineWait::Kind::SecondsRealtime: return st.unscaledTime + kTimeEpsilon >= e.wakeTime;
      case RoutineWait::Kind::EndOfFrame: return false;
    }
    return false;
  });
}

void resumeEndOfFrameRoutines() {
  resumeWhere([](EngineState& st, RoutineEntry& e) {
    return e.wait.kind == RoutineWait::Kind::EndOfFrame && e.readyFrame <= st.frameCount;
  });
}

void destroyAllRoutines() {
  EngineState* st = stateOrNull();
  if (!st) return;
  for (auto& r : st->routines) {
    if (r->handle && !r->running) {
      r->handle.destroy();
      r->handle = {};
    }
  }
  compact(*st);
}

}  // namespace engine
