// Internal: the lifecycle walks (awake/enable, disable, destroy) and component snapshots for frame phases.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {

class Object;
class Scene;
struct EngineState;

/// True when the object's components may receive lifecycle calls now: it is active in the
/// hierarchy, in a scene whose builder is not running, and the engine is not tearing down.
bool lifecycleReady(const Object& object);
/// Awake (first time) and onEnable for the active subtree, children before parents.
void activateTree(Object& root);
/// onDisable for the subtree's enabled components, children before parents; stops their routines.
void deactivateTree(Object& root);
/// Awake if needed and onEnable for one component whose object is ready.
void enableComponent(Component& c);
/// onDisable (if onEnable ran) and routine stop for one component.
void disableComponent(Component& c);
/// Tears down a subtree at once: onDisable, onDestroy (children first), handles gone, memory freed.
void destroyObjectNow(Object* object);
/// Destroys the component at once: onDisable and onDestroy run now, not at frame end.
void destroyComponentNow(Component* component);
/// Runs the deferred destroys (and those they cause) of the current engine.
void processDestroys();
/// Tears down a whole scene's objects at once.
void destroySceneObjects(Scene& scene);
/// Whether a component of st's loaded scenes needs the next frame: one awake but not yet started, or one
/// that answers needsFrames() while active and enabled.
bool componentsNeedFrames(const EngineState& st);
/// Every component of every loaded scene (and the persistent one), in tree order, those of inactive objects
/// too, into out (emptied first, its capacity kept): the frame's phases walk it, each checking a component's
/// state as it comes.
void snapshotComponents(std::vector<Ref<Component>>& out);
/// Stops every routine owned by c.
void stopRoutinesOf(Component& c);

}  // namespace engine
