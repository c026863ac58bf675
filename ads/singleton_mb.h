// Base of persistent singleton components: found in the loaded scenes, or made on demand and kept.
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

/// The full C++ name of T ("Pellor::AdMgr"), used to name the object made for a singleton.
template <class T>
std::string singletonTypeName() {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
}

/// A component class T (deriving from SingletonMB<T>) of which one instance serves the whole process.
/// Main thread only.
template <class T>
class SingletonMB : public engine::Component {
 public:
  /// The instance: the one already known if it lives; else the active one found in the loaded scenes;
  /// else a new one on a new persistent object named "_" + the type's full name.
  static T* instance() {
    if (__instance) return __instance.get();
    const auto found = engine::findObjectsOfType<T>();
    __instance = found.empty() ? nullptr : found.front();
    if (found.size() >= 2) {
      engine::logError(
          "[SingletonMB] Something went really wrong  - there should never be more than 1 singleton! "
          "Reopening the scene might fix it.");
      return __instance.get();
    }
    if (!__instance) {
      engine::Object* holder = engine::Object::create("_" + singletonTypeName<T>());
      __instance = holder->addComponent<T>();
      engine::dontDestroyOnLoad(holder);
    }
    return __instance.get();
  }

  /// The class-wide instance (a weak handle: it reads empty once the component is destroyed).
  static inline engine::Ref<T> __instance;
};
