// Internal: starting, resuming and stopping routines of the current Engine.
#pragma once

#include "engine/component.h"
#include "engine/routine.h"

namespace engine {

/// True while a current Engine exists.
bool EngineAlive();
/// Takes the routine over, runs it to its first wait, returns its id (0 when it finished at once).
RoutineId startRoutineFor(Component& owner, Routine routine);
/// Stops the routine with this id, whoever owns it.
void stopRoutineById(RoutineId id);
/// Resumes the routines due in the Routines phase (next frame, timed waits).
void resumeFrameRoutines();
/// Resumes the routines waiting for the end of this frame.
void resumeEndOfFrameRoutines();
/// Frees the frames of every routine (engine teardown).
void destroyAllRoutines();

}  // namespace engine
