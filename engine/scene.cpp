// Scenes and the scene registry: builders by name, single/additive/background loads, the active scene.
#include "engine/scene.h"

#include <algorithm>
#include <cctype>

#include "engine/camera.h"
#include "engine/internal/engine_state.h"
#include "engine/internal/lifecycle.h"
#include "engine/internal/scene_loader.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/screen_layout.h"
#include "engine/widgets.h"

namespace engine {

namespace {

// Folds one byte at a time. The cast to unsigned char is needed because std::tolower is undefined
// for a negative char, which any byte above 127 can be.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool sameName(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

// Sees only loads still in the queue. completeSceneLoads() takes the due ones out before it runs
// their builders, so a builder may ask for its own scene again.
bool isPending(const EngineState& st, std::string_view name) {
  return std::any_of(st.loads.begin(), st.loads.end(), [&](const PendingLoad& l) { return sameName(l.name, name); });
}

// Queues a load; returns its operation, or nullptr when refused.
std::shared_ptr<SceneLoadOperation> request(std::string_view name, LoadMode mode, bool background) {
  EngineState& st = state();
  auto it = st.builders.find(lower(name));
  if (it == st.builders.end()) {
    logWarning("Scene '" + std::string(name) + "' is not registered");
    return nullptr;
  }
  if (isPending(st, name)) {
    log("Scene '" + std::string(name) + "' is already being loaded");
    return nullptr;
  }
  // Only an additive load is refused here. A Single load of a loaded scene goes through and works
  // as a restart, since the old scenes are dropped before the new one is built.
  if (mode == LoadMode::Additive && Scenes::isLoaded(name)) {
    log("Scene '" + std::string(name) + "' is already loaded");
    return nullptr;
  }
  auto op = std::make_shared<SceneLoadOperation>();
  op->name = std::string(name);
  // A load asked for during a frame completes at its end; between frames, at the end of the next
  // step. A background load takes one frame more.
  long due = st.inFrame ? st.frameCount : st.frameCount + 1;
  // Asked for during frame 10, a plain load is due at 10 and a background one at 11; between
  // frames they are due at 11 and 12.
  if (background) ++due;
  // The queue and the caller share op, which is how the caller sees isDone change later.
  st.loads.push_back({std::string(name), mode, due, op});
  return op;
}

}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() = default;

std::vector<Object*> Scene::roots() const {
  std::vector<Object*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}

// Builds the canvas on first use, and again once the old one is gone or being destroyed, so the
// returned pointer should not be kept for long.
Object* Scene::canvas() {
  if (Object* alive = canvas_.get(); alive && !alive->isDestroying()) return alive;
  auto obj = std::make_unique<Object>("Canvas");
  Object* raw = obj.get();
  raw->setLayer(5);
  // With this scale, kReferencePixelsPerUnit canvas units span one world unit.
  raw->transform().setLocalScale({1.0f / kReferencePixelsPerUnit, 1.0f / kReferencePixelsPerUnit, 1.0f});
  addRoot(std::move(obj));
  raw->addComponent<RectTransform>(currentCanvasSize());
  raw->addComponent<Canvas>();
  canvas_ = raw;
  return raw;
}

// Takes ownership. With three roots, index 1 inserts before the second, while -1, 3 or anything
// larger appends.
void Scene::addRoot(std::unique_ptr<Object> obj, int index) {
  obj->setSceneRoot(this);
  obj->transform().invalidate();
  if (index < 0 || index >= static_cast<int>(roots_.size()))
    roots_.push_back(std::move(obj));
  else
    roots_.insert(roots_.begin() + index, std::move(obj));
}

// Hands ownership back to the caller, or null when obj is not a root of this scene. The pointer is
// moved out before the erase, which would otherwise destroy the object.
std::unique_ptr<Object> Scene::removeRoot(Object* obj) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it) {
    if (it->get() == obj) {
      auto owned = std::move(*it);
      roots_.erase(it);
      owned->setSceneRoot(nullptr);
      return owned;
    }
  }
  return nullptr;
}

int Scene::rootIndex(const Object* obj) const {
  for (size_t i = 0; i < roots_.size(); ++i)
    if (roots_[i].get() == obj) return static_cast<int>(i);
  return -1;
}

void Scenes::registerBuilder(std::string name, SceneBuilder builder) {
  // The key must be made before name is moved from. Names differing only in case share a key, so
  // the later registration replaces the earlier.
  const std::string key = lower(name);
  state().builders[key] = {std::move(name), std::move(builder)};
}

bool Scenes::hasBuilder(std::string_view name) { return state().builders.count(lower(name)) > 0; }

void Scenes::loadScene(std::string_view name, LoadMode mode) { request(name, mode, false); }

std::shared_ptr<const SceneLoadOperation> Scenes::loadSceneAsync(std::string_view name, LoadMode mode) {
  return request(name, mode, true);
}

// Only queues the name; until completeSceneLoads() runs, isLoaded() stays true and an additive
// load of that scene is still refused.
void Scenes::unloadScene(std::string_view name) { state().unloads.emplace_back(name); }

namespace {
void unloadNow(std::string_view name) {
  EngineState& st = state();
  for (auto it = st.scenes.begin(); it != st.scenes.end(); ++it) {
    if (!sameName((*it)->name(), name)) continue;
    std::unique_ptr<Scene> gone = std::move(*it);
    st.scenes.erase(it);
    destroySceneObjects(*gone);
    // gone still owns the scene here, so the comparison uses a live pointer. The oldest remaining
    // scene becomes active.
    if (st.active == gone.get()) st.active = st.scenes.empty() ? nullptr : st.scenes.front().get();
    structureChanged();
    return;
  }
}
}  // namespace

std::string Scenes::activeSceneName() {
  EngineState* st = stateOrNull();
  return (st && st->active) ? st->active->name() : std::string();
}

Scene* Scenes::activeScene() {
  EngineState* st = stateOrNull();
  return st ? st->active : nullptr;
}

Scene* Scenes::getScene(std::string_view name) {
  EngineState* st = stateOrNull();
  if (!st) return nullptr;
  for (auto& s : st->scenes)
    if (!s->name().empty() && sameName(s->name(), name)) return s.get();
  return nullptr;
}

bool Scenes::isLoaded(std::string_view name) { return getScene(name) != nullptr; }

std::vector<std::string> Scenes::loadedSceneNames() {
  std::vector<std::string> out;
  EngineState* st = stateOrNull();
  if (!st) return out;
  for (auto& s : st->scenes)
    if (!s->name().empty()) out.push_back(s->name());
  return out;
}

void completeSceneLoads() {
  EngineState& st = state();
  // Taken out first, so an unload requested while objects are being destroyed waits for the next
  // call instead of changing the list under the loop.
  auto unloads = std::move(st.unloads);
  st.unloads.clear();
  for (auto& n : unloads) unloadNow(n);
  // Builders may ask for more loads; those are due later and stay queued.
  std::vector<PendingLoad> due;
  for (auto it = st.loads.begin(); it != st.loads.end();) {
    if (it->dueFrame <= st.frameCount) {
      due.push_back(std::move(*it));
      it = st.loads.erase(it);
    } else {
      ++it;
    }
  }
  for (PendingLoad& load : due) {
    auto b = st.builders.find(lower(load.name));
    if (b == st.builders.end()) continue;
    if (load.mode == LoadMode::Single) {
      // Everything but the persistent objects goes, children first.
      auto old = std::move(st.scenes);
      // The list and the active pointer are cleared before anything is destroyed, so code run by
      // the destruction finds no half-dead scene. The Scene objects themselves are freed only
      // after all their objects are gone.
      st.scenes.clear();
      st.active = nullptr;
      for (auto& s : old) destroySceneObjects(*s);
      old.clear();
    }
    // The scene takes the spelling given at registration, not the one in the request.
    auto scene = std::make_unique<Scene>(b->second.name);
    Scene* raw = scene.get();
    st.scenes.push_back(std::move(scene));
    // An additive scene becomes active only when no other scene is.
    if (load.mode == LoadMode::Single || !st.active) st.active = raw;
    raw->setBuilding(true);
    st.buildStack.push_back(raw);
    SceneBuilder builder = b->second.build;  // a builder may register builders
    builder(*raw);
    raw->setBuilding(false);
    // The tree is complete: ready it, children before parents. Roots made by awake or onEnable
    // still join the new scene, so they go when it goes.
    for (Object* r : raw->roots())
      if (r->activeSelf()) activateTree(*r);
    // Moved out before the loop because activation can run code that adds to this list. An entry
    // may be null by now, hence the check.
    auto persistentNow = std::move(st.readyAfterBuild);
    st.readyAfterBuild.clear();
    for (auto& r : persistentNow)
      if (r && r->activeSelf()) activateTree(*r);
    st.buildStack.pop_back();
    // Set after activation, so whoever polls the operation finds the scene's objects ready.
    if (load.op) load.op->isDone = true;
    log("Scene '" + raw->name() + "' loaded");
    structureChanged();
  }
}

}  // namespace engine
