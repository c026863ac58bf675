// Scene objects (game objects): name, active flag, layer, parent and ordered children, transform, components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/transform.h"

namespace engine {

class Scene;

/// A node of a scene tree. Owned by its parent or, for roots, by its scene; others hold ObjectRef.
/// Create objects with Object::create and remove them with destroy (deferred to the end of the frame).
class Object : public Handled {
 public:
  ~Object() override;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// Makes a new active object. With a parent it becomes the parent's last child (local values zero);
  /// without one it becomes a root of the scene being built, else of the active scene.
  static Object* create(std::string name, Object* parent = nullptr);
  /// Deep copy of original (children and cloneable components) as a root of the active scene or
  /// as the last child of parent. Components that cannot be cloned are left out with a log line.
  /// The copy keeps the original's name and local transform.
  static Object* instantiate(const Object& original, Object* parent = nullptr);

  const std::string& name() const { return name_; }
  /// Renames the object.
  void setName(std::string name);

  /// Own active flag (Unity activeSelf) and whether every ancestor is active too (activeInHierarchy).
  bool activeSelf() const { return active_; }
  /// Active itself and every parent active.
  bool activeInHierarchy() const;
  /// Activates/deactivates; components of the affected subtree get onEnable/onDisable (children first).
  void setActive(bool active);

  /// Layer 0..31 (names live in engine/layers.h).
  int layer() const { return layer_; }
  /// Sets the layer (0 to 31).
  void setLayer(int layer);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  /// Parent, or nullptr for a scene root.
  Object* parent() const { return parent_; }
  /// Re-parents (nullptr makes it a root of its scene). worldPositionStays keeps the world position,
  /// rotation and scale; otherwise the local values are kept. Refuses cycles with a log line.
  void setParent(Object* parent, bool worldPositionStays = true);
  /// Children in order.
  size_t childCount() const { return children_.size(); }
  Object* child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  /// The direct children, in order.
  std::vector<Object*> children() const;
  /// First direct child with this exact name (active or not), or nullptr.
  Object* findChild(std::string_view name) const;
  /// Position among the siblings (roots: among the scene's roots).
  int siblingIndex() const;
  /// Moves the object among its siblings (clamped; a later index is drawn later on ties).
  void setSiblingIndex(int index);
  void setAsLastSibling() { setSiblingIndex(1 << 30); }
  void setAsFirstSibling() { setSiblingIndex(0); }
  /// True when ancestor is this object or one of its ancestors.
  bool isChildOf(const Object* ancestor) const;
  /// The scene the object belongs to (through its root).
  Scene* scene() const;

  /// Adds a component; awake and onEnable run at once when the object is active in a live scene
  /// (during a scene build they run when the build ends, children first).
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  /// First component of type T (or derived), or nullptr.
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// First T on this object or a descendant (depth first, tree order); inactive ones only when asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->template getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  /// First T on this object or an ancestor.
  template <class T>
  T* getComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  /// All components in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// Destroys the component at the end of the frame (onDisable/onDestroy run then).
  void removeComponent(Component* component);

  /// Calls every handler registered for name on this object's components (enabled or not, like
  /// the engines that inspired it). Returns whether any handler ran.
  bool sendMessage(std::string_view name);
  /// sendMessage on this object and every active descendant.
  bool broadcastMessage(std::string_view name);

  /// Destroys this object and its subtree at the end of the frame.
  void destroy();
  /// True once destroy was asked for.
  bool isDestroying() const { return destroying_; }

  // Engine internals (used by the scene tree, not by game code).
  /// A detached object; Object::create is the way game code makes one.
  explicit Object(std::string name);
  /// Takes a child out of this object.
  std::unique_ptr<Object> detachChild(Object* child);
  /// Makes an object a child, at index (-1: last).
  void adoptChild(std::unique_ptr<Object> child, int index = -1);
  void setSceneRoot(Scene* scene) { rootScene_ = scene; }
  Scene* rootScene() const { return rootScene_; }
  void markDestroying() { destroying_ = true; }
  /// Takes a component out of this object.
  std::unique_ptr<Component> takeComponent(Component* c);
  /// Adds a component and runs its awake (and enable) as the lifecycle says.
  void attach(std::unique_ptr<Component> c);
  /// Adds a component without lifecycle calls (copies during instantiate).
  void attachQuietly(std::unique_ptr<Component> c);
  void setActiveFlagForCopy(bool a) { active_ = a; }
  void markAsGone() { markGone(); }

 private:
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->template collectInChildren<T>(out, includeInactive);
  }

  std::string name_;
  bool active_ = true;
  bool destroying_ = false;
  int layer_ = 0;
  Object* parent_ = nullptr;
  Scene* rootScene_ = nullptr;  // set on roots only
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_{*this};
};

/// Finds an active object by name in every loaded scene (and the persistent ones); a path "a/b/c"
/// walks direct children from a root named "a". nullptr when none.
Object* find(std::string_view name);
/// Destroys at the end of the frame (null or gone targets are ignored).
void destroy(Object* object);
/// Destroys the component at the end of the frame.
void destroy(Component* component);
/// Keeps a root object (or the root of object) alive across single scene loads.
void dontDestroyOnLoad(Object* object);

/// Root objects of every loaded scene, then the persistent ones (internal order of find).
std::vector<Object*> allRootObjects();

/// First active component of type T in every loaded scene (tree order), or nullptr.
template <class T>
T* findObjectOfType() {
  for (Object* r : allRootObjects())
    if (T* t = r->getComponentInChildren<T>()) return t;
  return nullptr;
}
/// Every active component of type T.
template <class T>
std::vector<T*> findObjectsOfType() {
  std::vector<T*> out;
  for (Object* r : allRootObjects())
    for (T* t : r->getComponentsInChildren<T>()) out.push_back(t);
  return out;
}

}  // namespace engine
