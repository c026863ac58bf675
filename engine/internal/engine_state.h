// Internal state of an Engine, shared by the engine's own source files (not for game code).
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/input.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/screen_layout.h"
#include "engine/tween.h"

namespace engine {

/// Phases of Engine::step, in order (None between frames).
enum class Phase {
  None,
  Input,
  Start,
  FixedUpdate,
  Update,
  Routines,
  Tweens,
  LateUpdate,
  EndOfFrame,
  Destroy,
  SceneLoad
};

/// A started routine.
struct RoutineEntry {
  RoutineId id = 0;
  Ref<Component> owner;
  Routine::Handle handle;
  RoutineWait wait;
  long readyFrame = 0;   // first frame in which it may resume
  double wakeTime = 0;   // for timed waits: scaled or unscaled clock value to reach
  bool running = false;  // inside resume() right now
  bool stopped = false;  // to be destroyed (never resumed again)
};

/// One tween's data.
struct TweenData {
  enum class Kind { Float, Vector, MoveLocal, MoveWorld, MoveLocalX, MoveLocalY, Scale };
  Kind kind = Kind::Float;
  ObjectRef target;
  bool hasTarget = false;
  float fromF = 0, toF = 0;
  Vec3 from, to;
  float duration = 0, delay = 0;
  double elapsed = 0;  // summed in double: sixty float steps of 1/60 s fall short of 1 s in float
  Ease ease = Ease::Default;
  bool ignoreTimeScale = false;
  bool begun = false;  // start value captured
  long createdFrame = 0;
  bool createdInFrame = false;
  bool dead = false;
  std::function<void(float)> onUpdate;
  std::function<void(Vec3)> onUpdateVec;
  std::function<void()> onComplete;
};

/// A requested scene load.
struct PendingLoad {
  std::string name;
  LoadMode mode;
  long dueFrame;
  std::shared_ptr<SceneLoadOperation> op;
};

/// Result of the world picker: the object whose collider was hit and the hit point.
struct WorldHit {
  Object* object = nullptr;
  Vec3 point;
};

struct EngineState {
  EngineOptions options;
  // Bumped by every change of the tree's shape, names, activation or components; caches compare it.
  std::uint64_t structureVersion = 0;
  std::uint64_t cameraCacheVersion = ~0ull;
  Ref<Component> cachedCamera;
  bool cachedNoCamera = false;
  int windowW = 540, windowH = 960;
  SafeInsets safeInsets;  // window pixels
  bool redraw = true;
  std::unique_ptr<Audio> audio;
  bool tearingDown = false;

  // Clock.
  double time = 0, unscaledTime = 0;
  float dt = 0, unscaledDt = 0, timeScale = 1, fixedDt = 0.02f;
  double fixedAccumulator = 0;
  bool inFixed = false;
  long frameCount = 0;
  bool inFrame = false;
  double idleAfterStep = 0;  // Engine::idleSeconds() as the last frame ended: how long the loop may sleep
  Phase phase = Phase::None;
  std::vector<Ref<Component>> frameComponents;  // the step's snapshot, emptied after it (capacity kept)

  // Scenes.
  std::vector<std::unique_ptr<Scene>> scenes;  // load order; the first may be the untitled start scene
  std::unique_ptr<Scene> persistent;           // "DontDestroyOnLoad"
  Scene* active = nullptr;
  std::vector<Scene*> buildStack;  // scenes whose builder runs
  struct Builder {
    std::string name;  // as registered
    SceneBuilder build;
  };
  std::map<std::string, Builder> builders;  // key: lower-case name
  std::vector<PendingLoad> loads;
  std::vector<std::string> unloads;
  std::vector<ObjectRef> readyAfterBuild;  // made persistent while their scene was being built  // names, done at the
                                           // end of the frame before the loads

  // Deferred destroys.
  std::vector<ObjectRef> destroyObjects;
  std::vector<Ref<Component>> destroyComponents;

  // Routines.
  std::vector<std::unique_ptr<RoutineEntry>> routines;
  RoutineId lastRoutineId = 0;

  // Tweens (ordered by id, which is creation order).
  std::map<Tween::Id, TweenData> tweens;
  Tween::Id lastTweenId = 0;

  // Input.
  std::vector<std::variant<PointerEvent, Key>> inputQueue;
  bool backDown = false, pointerDownNow = false, pointerUpNow = false, pointerHeld = false;
  Vec2 pointerPos;
  Vec2 lastDragPos;
  Ref<Component> pressedHandler;  // a component that is also a PointerHandler
  Ref<Component> pressedWidget;   // a Button or Toggle
  long pressFrame = -1;
  /// Ray pick of the world (set up by the physics layer): nearest collider hit along +z from `origin`.
  std::function<WorldHit(Vec3 origin)> worldPicker;
};

/// Records a change of the tree (objects, names, activation, components) and asks for a redraw.
void structureChanged();

/// The current engine's state (the engine must exist).
EngineState& state();
/// The current engine's state or nullptr.
EngineState* stateOrNull();

}  // namespace engine
