// Scene objects: creation, copying, the parent/child tree, activation, components and messages.
#include "engine/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/internal/engine_state.h"
#include "engine/internal/lifecycle.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace engine {

namespace {

// Where a new root object goes: the scene being built, else the active scene.
Scene* targetScene() {
  EngineState& st = state();
  // The most recently pushed build wins, so objects made during a nested build land in the inner
  // scene.
  if (!st.buildStack.empty()) return st.buildStack.back();
  if (!st.active) {
    // Every scene was unloaded: objects made now go to a fresh untitled scene.
    st.scenes.push_back(std::make_unique<Scene>(""));
    // The raw pointer stays valid when the vector grows, because the vector holds owning pointers
    // and the Scene itself does not move.
    st.active = st.scenes.back().get();
  }
  return st.active;
}

// A readable type name for log lines.
std::string typeName(const Component& c) {
  int status = 0;
  // The demangler allocates its result with malloc, hence the free below. On failure it returns
  // null, which free accepts, and the raw type name is used.
  char* name = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && name) ? name : typeid(c).name();
  std::free(name);
  return out;
}

// Builds a detached copy, depth first, without running any lifecycle step; instantiate does that
// once the whole tree is in place. Components and children already marked for destruction are left
// out, so a copy never starts with parts that are about to go.
std::unique_ptr<Object> copyTree(const Object& src) {
  auto copy = std::make_unique<Object>(src.name());
  copy->setActiveFlagForCopy(src.activeSelf());
  copy->setLayer(src.layer());
  copy->transform().setLocalPosition(src.transform().localPosition());
  copy->transform().setLocalRotationZ(src.transform().localRotationZ());
  copy->transform().setLocalScale(src.transform().localScale());
  for (auto& c : src.components()) {
    if (c->destroying()) continue;
    std::unique_ptr<Component> cc = c->clone();
    if (!cc) {
      logWarning("Object '" + src.name() + "': component " + typeName(*c) +
                 " cannot be cloned and is left out of the copy");
      continue;
    }
    copy->attachQuietly(std::move(cc));
  }
  for (size_t i = 0; i < src.childCount(); ++i) {
    const Object* ch = src.child(i);
    if (ch->isDestroying()) continue;
    copy->adoptChild(copyTree(*ch));
  }
  return copy;
}

}  // namespace

Object::Object(std::string name) : name_(std::move(name)) {}

Object::~Object() {
  // Comes before any member is released, so code run by the destructors of children or components
  // already finds this object marked as gone.
  markGone();
  // Children and components go first so nothing refers to a half-destroyed parent.
  children_.clear();
  // Clearing both lists by hand also means the name and transform still exist while they go; the
  // default member order would destroy the transform first.
  components_.clear();
}

Object* Object::create(std::string name, Object* parent) {
  auto obj = std::make_unique<Object>(std::move(name));
  Object* raw = obj.get();
  if (parent) {
    parent->adoptChild(std::move(obj));
  } else if (Scene* s = targetScene()) {
    s->addRoot(std::move(obj));
  }
  // No activation is needed in create, since a new object has no components yet.
  structureChanged();
  return raw;
}

Object* Object::instantiate(const Object& original, Object* parent) {
  // The copy is finished before it is attached anywhere, so original may itself be the parent: the
  // new child is not there to be copied again.
  std::unique_ptr<Object> copy = copyTree(original);
  Object* raw = copy.get();
  if (parent) {
    parent->adoptChild(std::move(copy));
  } else if (Scene* s = targetScene()) {
    s->addRoot(std::move(copy));
  }
  // Runs only after the copy has its place in the tree, as readiness and the active state depend
  // on the ancestors and the scene.
  if (lifecycleReady(*raw)) activateTree(*raw);
  structureChanged();
  return raw;
}

void Object::setName(std::string name) {
  if (name == name_) return;
  name_ = std::move(name);
  structureChanged();  // lookups by name may now answer differently
}

bool Object::activeInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void Object::setActive(bool active) {
  if (active == active_) return;
  // Under an inactive ancestor the subtree's effective state does not change, so only the flag is
  // stored and no component is called.
  const bool parentActive = !parent_ || parent_->activeInHierarchy();
  // Deactivation runs before the flag is cleared and activation after it is set, so code called
  // from either walk sees this object as active.
  if (!active && parentActive && lifecycleReady(*this)) deactivateTree(*this);
  active_ = active;
  if (active && parentActive && lifecycleReady(*this)) activateTree(*this);
  structureChanged();
}

void Object::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    logWarning("Object '" + name_ + "': layer " + std::to_string(layer) + " is outside 0..31; ignored");
    return;
  }
  if (layer == layer_) return;
  layer_ = layer;
  Layers::objectLayerChanged();  // physics indexes colliders per layer
}

void Object::setParent(Object* parent, bool worldPositionStays) {
  // A null parent equals parent_ for both a root and a detached object; rootScene_ tells them
  // apart. A root is already where it should be, while a detached object goes on and stops at the
  // ownership check below.
  if (parent == parent_ && (parent || rootScene_)) return;
  // isChildOf counts the object itself, so this refuses self-parenting as well as longer cycles.
  if (parent && parent->isChildOf(this)) {
    logWarning("Object '" + name_ + "' cannot become a child of its own descendant '" + parent->name() + "'");
    return;
  }
  // World values, the active state and the scene must all be read before the detach, because
  // detaching cuts the link to the ancestors they come from.
  const Vec3 worldPos = transform_.position();
  const float worldRot = transform_.rotationZ();
  const Vec3 worldScale = transform_.lossyScale();
  const bool wasActive = activeInHierarchy() && scene() && lifecycleReady(*this);
  Scene* oldScene = scene();

  // Holds the only ownership during the move; letting it go before the new parent or scene takes
  // over would delete this object in the middle of its own method.
  std::unique_ptr<Object> self;
  if (parent_) {
    self = parent_->detachChild(this);
  } else if (rootScene_) {
    self = rootScene_->removeRoot(this);
  }
  if (!self) return;  // not owned by anything: cannot move safely
  if (parent) {
    parent->adoptChild(std::move(self));
  } else {
    // A child turned into a root stays in its former scene.
    Scene* s = oldScene ? oldScene : targetScene();
    s->addRoot(std::move(self));
  }
  transform_.invalidate();
  if (worldPositionStays) {
    // These defaults serve a root, whose local rotation and scale equal its world values.
    float parentRot = 0;
    Vec3 parentScale = Vec3::one();
    if (parent_) {
      parentRot = parent_->transform().rotationZ();
      parentScale = parent_->transform().lossyScale();
    }
    // Example: world rotation 90 under a parent at 30 gives local 60, and world scale 2 under a
    // parent scale of 4 gives 0.5. A parent scale of 0 has no inverse, so that axis becomes 0
    // instead of infinity.
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    transform_.setLocalRotationZ(worldRot - parentRot);
    transform_.setLocalScale({safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                              safeDiv(worldScale.z, parentScale.z)});
    transform_.setPosition(worldPos);
  }
  // Compared with the state before the move, so components are called only when the effective
  // state really flipped; moving between two active parents triggers nothing.
  const bool nowActive = activeInHierarchy() && lifecycleReady(*this);
  if (wasActive && !nowActive) {
    // Moved under an inactive parent: the subtree's components are disabled.
    deactivateTree(*this);
  } else if (!wasActive && nowActive) {
    activateTree(*this);
  }
  structureChanged();
}

std::vector<Object*> Object::children() const {
  std::vector<Object*> out;
  out.reserve(children_.size());
  for (auto& c : children_) out.push_back(c.get());
  return out;
}

Object* Object::findChild(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

// Searches the owner's list each time, as no index is stored. A detached object yields -1, which
// setSiblingIndex uses to give up early.
int Object::siblingIndex() const {
  if (parent_) {
    for (size_t i = 0; i < parent_->children_.size(); ++i)
      if (parent_->children_[i].get() == this) return static_cast<int>(i);
  } else if (rootScene_) {
    return rootScene_->rootIndex(this);
  }
  return -1;
}

void Object::setSiblingIndex(int index) {
  const int current = siblingIndex();
  if (current < 0) return;
  if (parent_) {
    // Kept in a local because detachChild sets parent_ to null.
    Object* p = parent_;
    auto self = p->detachChild(this);
    // The index counts positions after removal: in A, B, C, moving A to 1 leaves B, C and then
    // gives B, A, C. Negative values are raised to 0 because adoptChild reads them as "last";
    // values past the end append.
    p->adoptChild(std::move(self), index < 0 ? 0 : index);
  } else if (Scene* s = rootScene_) {
    auto self = s->removeRoot(this);
    s->addRoot(std::move(self), index < 0 ? 0 : index);
  }
  // Asking for the place it already has, such as last for the last child, reports no change.
  if (siblingIndex() != current) structureChanged();
}

bool Object::isChildOf(const Object* ancestor) const {
  for (const Object* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

// Only roots carry a scene pointer, so the walk goes to the top; the result is null for a detached
// tree.
Scene* Object::scene() const {
  const Object* o = this;
  while (o->parent_) o = o->parent_;
  return o->rootScene_;
}

void Object::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The component is in the list before it is enabled, so its own start-up code can find it
  // through getComponent.
  attachQuietly(std::move(c));
  if (lifecycleReady(*this)) enableComponent(*raw);
  structureChanged();
}

void Object::attachQuietly(std::unique_ptr<Component> c) {
  c->setObject(this);
  components_.push_back(std::move(c));
}

std::unique_ptr<Component> Object::takeComponent(Component* c) {
  for (auto it = components_.begin(); it != components_.end(); ++it) {
    if (it->get() == c) {
      // Ownership passes to the caller, and erasing keeps the order of the remaining components.
      auto owned = std::move(*it);
      components_.erase(it);
      return owned;
    }
  }
  return nullptr;
}

void Object::removeComponent(Component* component) {
  // A component that belongs to another object is ignored.
  if (component && component->objectPtr() == this) engine::destroy(component);
}

bool Object::sendMessage(std::string_view name) {
  // Handlers may add or remove components, which would upset a loop over the live list. The
  // handles are tested again at each turn, and components added meanwhile do not get this message.
  std::vector<Ref<Component>> comps;
  for (auto& c : components_) comps.emplace_back(c.get());
  bool any = false;
  for (auto& c : comps)
    if (c && c->receiveMessage(name)) any = true;
  return any;
}

bool Object::broadcastMessage(std::string_view name) {
  ObjectRef self(this);
  bool any = sendMessage(name);
  // Listed after this object's own handlers ran, so children they added are included. Each child's
  // active flag is read at its turn, so an earlier handler can still switch a later sibling off.
  std::vector<ObjectRef> kids;
  for (auto& c : children_) kids.emplace_back(c.get());
  for (auto& k : kids)
    if (k && k->activeSelf() && k->broadcastMessage(name)) any = true;
  return any;
}

void Object::destroy() { engine::destroy(this); }

std::unique_ptr<Object> Object::detachChild(Object* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      auto owned = std::move(*it);
      children_.erase(it);
      owned->parent_ = nullptr;
      return owned;
    }
  }
  return nullptr;
}

void Object::adoptChild(std::unique_ptr<Object> child, int index) {
  child->parent_ = this;
  // Only roots may carry a scene pointer; a stale one here would break the rule that scene()
  // depends on.
  child->rootScene_ = nullptr;
  child->transform_.invalidate();
  // With three children, index 2 inserts before the last one, while 3 or -1 appends.
  if (index < 0 || index >= static_cast<int>(children_.size())) {
    children_.push_back(std::move(child));
  } else {
    children_.insert(children_.begin() + index, std::move(child));
  }
}

namespace {
// An inactive object hides its whole subtree. A parent is tested before its children, and earlier
// siblings' subtrees before later ones.
Object* findIn(Object& obj, std::string_view name) {
  if (!obj.activeSelf()) return nullptr;
  if (obj.name() == name) return &obj;
  for (size_t i = 0; i < obj.childCount(); ++i)
    if (Object* f = findIn(*obj.child(i), name)) return f;
  return nullptr;
}

// Expects a path containing a slash, as find ensures. For "a/b/c" the head is "a" and the rest
// "b/c"; the loop steps to b, then to c, and ends when the rest is empty. "a/" gives the root
// itself.
Object* findPath(Scene& s, std::string_view path) {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Object* r : s.roots()) {
    if (!r->activeSelf() || r->name() != head) continue;
    Object* cur = r;
    std::string_view rest = path.substr(slash + 1);
    while (cur && !rest.empty()) {
      const size_t next = rest.find('/');
      cur = cur->findChild(rest.substr(0, next));
      if (cur && !cur->activeSelf()) cur = nullptr;
      rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
    }
    // When the walk fails below one root, the next root of the same name is tried.
    if (cur) return cur;
  }
  return nullptr;
}
}  // namespace

Object* find(std::string_view name) {
  EngineState* st = stateOrNull();
  if (!st || name.empty()) return nullptr;
  std::vector<Scene*> scenes;
  for (auto& s : st->scenes) scenes.push_back(s.get());
  // The persistent scene comes last, so on equal names an object in a loaded scene wins.
  if (st->persistent) scenes.push_back(st->persistent.get());
  // A name with a slash is handled purely as a path, never compared whole with object names.
  const bool isPath = name.find('/') != std::string_view::npos;
  for (Scene* s : scenes) {
    if (isPath) {
      if (Object* f = findPath(*s, name)) return f;
      continue;
    }
    for (Object* r : s->roots())
      if (Object* f = findIn(*r, name)) return f;
  }
  return nullptr;
}

std::vector<Object*> allRootObjects() {
  std::vector<Object*> out;
  EngineState* st = stateOrNull();
  if (!st) return out;
  for (auto& s : st->scenes)
    for (Object* r : s->roots()) out.push_back(r);
  if (st->persistent)
    for (Object* r : st->persistent->roots()) out.push_back(r);
  return out;
}

void destroy(Object* object) {
  // The destroying mark keeps an object from being queued twice. Until the queue is worked off it
  // stays in the tree, and find can still return it.
  if (!object || !object->isAlive() || object->isDestroying()) return;
  object->markDestroying();
  state().destroyObjects.emplace_back(object);
}

void destroy(Component* component) {
  // Same guard as for objects: repeated requests queue the component once.
  if (!component || !component->isAlive() || component->destroying()) return;
  component->markDestroying();
  state().destroyComponents.emplace_back(component);
}

void dontDestroyOnLoad(Object* object) {
  if (!object) return;
  Object* root = object;
  while (root->parent()) root = root->parent();
  EngineState& st = state();
  Scene* from = root->rootScene();
  // Nothing to do for a detached tree or one that is already persistent.
  if (!from || from == st.persistent.get()) return;
  const bool building = from->building();
  auto owned = from->removeRoot(root);
  if (!owned) return;
  // The whole tree moves without enable or disable calls, so running components carry on
  // undisturbed.
  st.persistent->addRoot(std::move(owned));
  // Made persistent by a scene builder: it is readied with the rest of that scene when the build ends.
  if (building) st.readyAfterBuild.emplace_back(root);
}

}  // namespace engine
