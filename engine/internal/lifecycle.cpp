// The lifecycle walks: awake/enable children first, disable, deferred and immediate destroys.
#include "engine/internal/lifecycle.h"

#include <algorithm>

#include "engine/internal/engine_state.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace engine {

// Walks object trees to awaken, enable, disable and destroy components, and to list them for the
// frame phases. Activation goes through enableComponent and deactivation through disableComponent,
// whose flags keep onEnable and onDisable paired. Teardown runs in a fixed order: disable,
// onDestroy, mark handles gone, then unlink and free. Callbacks can change the tree at almost any
// step, so the activation and teardown walks copy handles first and test them again before use.
bool lifecycleReady(const Object& object) {
  EngineState* st = stateOrNull();
  if (!st || st->tearingDown) return false;
  Scene* scene = object.scene();
  return scene && !scene->building() && object.activeInHierarchy();
}

void enableComponent(Component& c) {
  Ref<Component> alive(&c);
  if (!c.awoken()) {
    // Set before awake() runs, so a nested activation from inside it cannot awaken the component
    // twice.
    c.setAwoken();
    c.awake();
    if (!alive) return;
  }
  // Tested after awake(), which may have disabled the component or deactivated its object;
  // onEnable is then left for a later activation.
  if (c.enabled() && !c.enabledCalled() && c.object().activeInHierarchy()) {
    c.setEnabledCalled(true);
    c.onEnable();
  }
}

void disableComponent(Component& c) {
  // Outside the enabledCalled test, so routines stop even when onEnable never ran.
  stopRoutinesOf(c);
  if (c.enabledCalled()) {
    c.setEnabledCalled(false);
    c.onDisable();
  }
}

void activateTree(Object& root) {
  // Children first, like a scene tree that readies leaves before their parents. The lists are
  // copied as handles because callbacks may add or destroy objects and components.
  ObjectRef self(&root);
  std::vector<ObjectRef> kids;
  for (size_t i = 0; i < root.childCount(); ++i) kids.emplace_back(root.child(i));
  // An earlier sibling's callbacks may have destroyed, deactivated or reparented this child, so
  // each condition is read again here.
  for (auto& k : kids)
    if (k && k->activeSelf() && k->parent() == &root) activateTree(*k);
  if (!self || !root.activeInHierarchy()) return;
  std::vector<Ref<Component>> comps;
  for (auto& c : root.components()) comps.emplace_back(c.get());
  for (auto& c : comps)
    if (c && !c->destroying() && &c->object() == &root && root.activeInHierarchy()) enableComponent(*c);
}

// Inactive children are visited too; for components already disabled, the enabledCalled flag makes
// the second visit harmless.
void deactivateTree(Object& root) {
  std::vector<ObjectRef> kids;
  for (size_t i = 0; i < root.childCount(); ++i) kids.emplace_back(root.child(i));
  for (auto& k : kids)
    if (k) deactivateTree(*k);
  std::vector<Ref<Component>> comps;
  for (auto& c : root.components()) comps.emplace_back(c.get());
  for (auto& c : comps)
    if (c) disableComponent(*c);
}

namespace {

// onDestroy for a subtree, children first, then every handle is marked gone.
void finalizeTree(Object& obj) {
  obj.markDestroying();
  std::vector<ObjectRef> kids;
  for (size_t i = 0; i < obj.childCount(); ++i) kids.emplace_back(obj.child(i));
  for (auto& k : kids)
    if (k) finalizeTree(*k);
  std::vector<Ref<Component>> comps;
  for (auto& c : obj.components()) comps.emplace_back(c.get());
  for (auto& c : comps) {
    if (!c) continue;
    c->markDestroying();
    stopRoutinesOf(*c);
    if (c->awoken()) c->onDestroy();
    // onDestroy may itself have ended the component, so the handle is tested again before the
    // object is touched.
    if (c) c->markAsGone();
  }
  obj.markAsGone();
}

}  // namespace

void destroyObjectNow(Object* object) {
  if (!object || !object->isAlive()) return;
  ObjectRef ref(object);
  if (object->activeInHierarchy() && lifecycleReady(*object)) deactivateTree(*object);
  // An onDisable callback may already have destroyed the object, leaving the raw pointer dangling;
  // only the handle can tell.
  if (!ref) return;
  finalizeTree(*object);
  // Unlink from the owner and free; the destructor frees the subtree.
  std::unique_ptr<Object> owned;
  // Unlinking waits until finalizeTree is done, so onDestroy handlers still find the object in its
  // tree. The memory goes when owned leaves scope, after structureChanged().
  if (Object* p = object->parent()) {
    owned = p->detachChild(object);
  } else if (Scene* s = object->rootScene()) {
    owned = s->removeRoot(object);
  }
  structureChanged();
}

void destroyComponentNow(Component* component) {
  if (!component || !component->isAlive()) return;
  Ref<Component> ref(component);
  disableComponent(*component);
  if (!ref) return;
  component->markDestroying();
  if (component->awoken()) component->onDestroy();
  Object* owner = component->objectPtr();
  component->markAsGone();
  if (owner) owner->takeComponent(component).reset();  // frees it
  structureChanged();
}

void processDestroys() {
  EngineState& st = state();
  // Destroys asked for by onDestroy handlers join the same pass.
  while (!st.destroyObjects.empty() || !st.destroyComponents.empty()) {
    // The queue is moved out so that requests made by callbacks land in a fresh list, which the
    // outer loop picks up. An object queued twice is destroyed once: its second handle reads null.
    auto comps = std::move(st.destroyComponents);
    st.destroyComponents.clear();
    for (auto& c : comps)
      if (c) destroyComponentNow(c.get());
    auto objs = std::move(st.destroyObjects);
    st.destroyObjects.clear();
    for (auto& o : objs)
      if (o) destroyObjectNow(o.get());
  }
}

void destroySceneObjects(Scene& scene) {
  for (Object* root : scene.roots())
    if (root->activeInHierarchy() && !scene.building()) deactivateTree(*root);
  // A second pass, so every root has been through its disable step before the first onDestroy
  // runs.
  for (Object* root : scene.roots()) finalizeTree(*root);
  scene.ownedRoots().clear();
}

namespace {
// Parents come before their children here, the reverse of activateTree.
void collect(Object& obj, std::vector<Ref<Component>>& out) {
  for (auto& c : obj.components()) out.emplace_back(c.get());
  for (size_t i = 0; i < obj.childCount(); ++i) collect(*obj.child(i), out);
}

bool needsFrames(const Object& obj) {
  if (!obj.activeSelf()) return false;
  // An awake component that has not started counts without being asked, since its start is still
  // due; once started, its own needsFrames() decides.
  for (auto& c : obj.components())
    if (c->isActiveAndEnabled() && (!c->started() ? c->awoken() : c->needsFrames())) return true;
  for (size_t i = 0; i < obj.childCount(); ++i)
    if (needsFrames(*obj.child(i))) return true;
  return false;
}
}  // namespace

bool componentsNeedFrames(const EngineState& st) {
  auto sceneNeeds = [](const Scene& s) {
    if (s.building()) return false;
    for (Object* r : s.roots())
      if (needsFrames(*r)) return true;
    return false;
  };
  for (auto& s : st.scenes)
    if (sceneNeeds(*s)) return true;
  return st.persistent && sceneNeeds(*st.persistent);
}

void snapshotComponents(std::vector<Ref<Component>>& out) {
  EngineState& st = state();
  out.clear();
  auto walk = [&](Scene& s) {
    if (s.building()) return;
    for (Object* r : s.roots()) collect(*r, out);
  };
  for (auto& s : st.scenes) walk(*s);
  if (st.persistent) walk(*st.persistent);
}

void stopRoutinesOf(Component& c) {
  EngineState* st = stateOrNull();
  if (!st) return;
  for (auto& r : st->routines) {
    // The owner handle reads null once the component is marked gone, so this must run before
    // markAsGone() or nothing matches.
    if (r->stopped || r->owner.get() != &c) continue;
    r->stopped = true;
    // A routine that stops its own owner finishes its current step; the scheduler frees it then.
    if (!r->running && r->handle) {
      // Destroying a coroutine is only valid while it is suspended. The emptied entry stays in the
      // list, as the scheduler may be walking it, and is dropped later by compact().
      r->handle.destroy();
      r->handle = {};
    }
  }
}

}  // namespace engine
