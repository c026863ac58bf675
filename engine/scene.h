// Scenes: named trees of objects built by registered code, loaded alone, added, or in the background.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"

namespace engine {

class Object;

/// Single replaces every loaded scene (persistent objects stay); Additive adds next to them.
enum class LoadMode { Single, Additive };

/// A loaded scene: its root objects in order and its canvas root.
class Scene {
 public:
  /// An empty scene of this name.
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  /// Root objects in order.
  std::vector<Object*> roots() const;
  size_t rootCount() const { return roots_.size(); }
  /// The scene's canvas root "Canvas" (made on first use): the window's shape in reference pixels (see
  /// canvasSize), scale 1/192, centred on the world origin, layer "UI"; its widgets are drawn with the
  /// world (see draw_list.h). It takes every new window shape; anchored rectangles under it follow.
  Object* canvas();
  /// True while its builder runs (objects made then belong to it; their awake waits for the end).
  bool building() const { return building_; }

  // Engine internals.
  /// Adds a root object at index (-1: last).
  void addRoot(std::unique_ptr<Object> obj, int index = -1);
  /// Takes a root object out of the scene.
  std::unique_ptr<Object> removeRoot(Object* obj);
  /// Position of a root object, or -1.
  int rootIndex(const Object* obj) const;
  void setBuilding(bool b) { building_ = b; }
  std::vector<std::unique_ptr<Object>>& ownedRoots() { return roots_; }

 private:
  std::string name_;
  bool building_ = false;
  Ref<Object> canvas_;
  std::vector<std::unique_ptr<Object>> roots_;
};

/// Builds a scene's content: creates its objects (Object::create with no parent puts them in it).
using SceneBuilder = std::function<void(Scene&)>;

/// Progress of a background load.
struct SceneLoadOperation {
  /// The scene being loaded.
  std::string name;
  /// Set once the load finished.
  bool isDone = false;
};

/// Scene registry and loading of the current Engine. Names compare without regard to case.
/// Loads asked for during a frame complete at the end of that frame; loads asked for between frames
/// (start-up, tests) at the end of the next step. Background loads complete one frame later than that.
/// A scene that is loaded or being loaded is not loaded again (Single re-loads a loaded scene).
/// A Single load destroys every loaded scene's objects (children first) except the persistent ones.
struct Scenes {
  /// Registers (or replaces) the builder of a scene name.
  static void registerBuilder(std::string name, SceneBuilder builder);
  /// Whether a builder is registered under the name (without regard to case).
  static bool hasBuilder(std::string_view name);
  /// Loads a scene; an unknown name logs "Scene '<name>' is not registered" and does nothing.
  static void loadScene(std::string_view name, LoadMode mode = LoadMode::Single);
  /// Background load: completes at the end of the next frame or later; the handle tells when.
  static std::shared_ptr<const SceneLoadOperation> loadSceneAsync(std::string_view name,
                                                                  LoadMode mode = LoadMode::Single);
  /// Destroys a loaded scene's objects and forgets it, at the end of the frame (of the next step).
  static void unloadScene(std::string_view name);
  /// Name of the active scene: the last one loaded alone (empty before any).
  static std::string activeSceneName();
  /// The active scene, or nullptr before the first load.
  static Scene* activeScene();
  /// A loaded scene by name (any case), or nullptr.
  static Scene* getScene(std::string_view name);
  /// Whether the scene is loaded (without regard to case).
  static bool isLoaded(std::string_view name);
  /// Names of the loaded scenes in load order (persistent holder not included).
  static std::vector<std::string> loadedSceneNames();
};

}  // namespace engine
