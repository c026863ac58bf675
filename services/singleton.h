// Scene singletons: one component of a type per scene, found on demand and kept for later calls.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/log.h"
#include "engine/object.h"

namespace Quorvel_tangram {

/// The readable full name of T ("Quorvel_tangram::Localization"), for log lines.
template <class T>
std::string fullTypeName() {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
}

/// First live, enabled component of type T on an active object of any loaded scene (persistent
/// objects included), or nullptr.
template <class T>
T* findActiveComponent() {
  for (engine::Object* root : engine::allRootObjects()) {
    for (T* c : root->template getComponentsInChildren<T>(false)) {
      if (c->isAlive() && !c->destroying() && !c->object().isDestroying() && c->isActiveAndEnabled()) return c;
    }
  }
  return nullptr;
}

/// Base of a component class T (T derives from Singleton<T>) of which a scene holds one.
/// Instance finds it on demand; a second one that wakes while the first lives destroys its object.
template <class T>
class Singleton : public engine::Component {
 public:
  /// The live instance; searched for among the active objects when there is none. Without one it
  /// logs "An instance of <type> is needed in the scene, but there is none." and returns nullptr.
  static T* Instance() {
    if (!instance()) {
      instance() = findActiveComponent<T>();
      if (!instance()) {
        engine::logWarning("An instance of " + fullTypeName<T>() + " is needed in the scene, but there is none.");
        return nullptr;
      }
    }
    return instance().get();
  }

  /// True when the stored instance is a live component; no search.
  static bool IsInstance() { return static_cast<bool>(instance()); }

  void awake() override {
    T* self = static_cast<T*>(this);
    if (instance() && instance().get() != self) {
      engine::destroy(&object());
      return;
    }
    instance() = self;
    singletonAwake();
  }

 protected:
  /// Wake-up work of the derived class; runs only for the instance that stays.
  virtual void singletonAwake() {}

 private:
  static engine::Ref<T>& instance() {
    static engine::Ref<T> stored;
    return stored;
  }
};

}  // namespace Quorvel_tangram
