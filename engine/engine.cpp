// The Engine object: construction and teardown, the current-engine pointer, and the frame step.
#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/audio.h"
#include "engine/internal/engine_state.h"
#include "engine/internal/input_dispatch.h"
#include "engine/internal/lifecycle.h"
#include "engine/internal/routine_scheduler.h"
#include "engine/internal/scene_loader.h"
#include "engine/internal/tween_runner.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/object.h"
#include "engine/physics.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

// Calls one lifecycle method on every ready component of the snapshot.
template <class Fn>
void walk(const std::vector<Ref<Component>>& comps, Fn fn) {
  for (auto& ref : comps) {
    Component* c = ref.get();
    if (c && c->started() && c->isActiveAndEnabled()) fn(*c);
  }
}
}  // namespace

EngineState& state() {
  if (!g_current) {
    logError("No engine exists: create an engine::Engine first");
    std::abort();
  }
  return g_current->state();
}

EngineState* stateOrNull() { return g_current ? &g_current->state() : nullptr; }

Engine::Engine(EngineOptions options) : state_(std::make_unique<EngineState>()) {
  if (!(options.fixedDeltaTime > 0)) {
    logWarning("Engine: fixed time step " + std::to_string(options.fixedDeltaTime) + " ignored; using 0.02 s");
    options.fixedDeltaTime = 0.02f;
  }
  if (options.windowWidth <= 0 || options.windowHeight <= 0) {
    logWarning("Engine: window size " + std::to_string(options.windowWidth) + "x" +
               std::to_string(options.windowHeight) + " ignored; using 540x960");
    options.windowWidth = 540;
    options.windowHeight = 960;
  }
  if (!(options.maximumDeltaTime > 0)) options.maximumDeltaTime = 1.0f / 3.0f;
  state_->options = options;
  setPixelsPerMillimetre(options.pixelsPerMillimetre);
  state_->fixedDt = options.fixedDeltaTime;
  state_->windowW = options.windowWidth;
  state_->windowH = options.windowHeight;
  state_->audio = std::make_unique<SilentAudio>();
  state_->scenes.push_back(std::make_unique<Scene>(""));
  state_->active = state_->scenes.back().get();
  state_->persistent = std::make_unique<Scene>("DontDestroyOnLoad");
  // Presses pick the nearest collider along +z from the camera plane.
  state_->worldPicker = [](Vec3 origin) {
    auto hit = Physics::raycast(origin, {0, 0, 1});
    return hit ? WorldHit{&hit->collider->object(), hit->point} : WorldHit{};
  };
  // Actions queued for an earlier engine do not leak into this one.
  MainThreadQueue::instance().clear();
  MainThreadQueue::instance().setMainThread();
  previous_ = g_current;
  g_current = this;
}

Engine::~Engine() {
  // Tear down while this engine is still current, so onDisable/onDestroy may use the engine.
  Engine* saved = g_current;
  g_current = this;
  for (auto& s : state_->scenes) destroySceneObjects(*s);
  destroySceneObjects(*state_->persistent);
  state_->tearingDown = true;
  destroyAllRoutines();
  state_->tweens.clear();
  state_->scenes.clear();
  state_->persistent.reset();
  g_current = (saved == this) ? previous_ : saved;
}

Engine& Engine::current() {
  if (!g_current) {
    logError("No engine exists: create an engine::Engine first");
    std::abort();
  }
  return *g_current;
}

bool Engine::hasCurrent() { return g_current != nullptr; }

bool Engine::inFrame() const { return state_->inFrame; }

void Engine::step(float dt) {
  EngineState& st = *state_;
  if (st.inFrame) {
    logError("Engine::step called from inside a frame; ignored");
    return;
  }
  if (!(dt >= 0)) dt = 0;  // also catches NaN
  Engine* saved = g_current;
  g_current = this;
  st.inFrame = true;
  ++st.frameCount;
  st.unscaledDt = dt;
  const float clamped = dt > st.options.maximumDeltaTime ? st.options.maximumDeltaTime : dt;
  // A long gap after a frame that left the engine idle is sleep the engine allowed, not a stall: the
  // clocks move through it up to the next due timer, so timed waits stay exact across an idle sleep,
  // while the frame itself (fixed steps, tweens, per-frame code) sees at most the longest frame time.
  const double slept = std::min(double(dt - clamped), st.idleAfterStep);
  st.dt = clamped * st.timeScale;
  st.unscaledTime += dt;
  st.time += slept * st.timeScale + st.dt;
  if (st.audio) st.audio->advance(dt);

  st.phase = Phase::Input;
  deliverInput();
  MainThreadQueue::instance().runPending();

  // One snapshot serves every phase of the frame: taking it was a third of a drag frame's engine step when
  // each phase walked the whole tree again. A component added later in the frame has not started, so no
  // later phase would call it anyway, and each phase checks whether a component is active and enabled when
  // it comes to it, so an object switched on or off during the frame is seen as it is then.
  std::vector<Ref<Component>>& comps = st.frameComponents;
  snapshotComponents(comps);
  st.phase = Phase::Start;
  for (auto& ref : comps) {
    Component* c = ref.get();
    if (c && c->awoken() && !c->started() && c->isActiveAndEnabled()) {
      c->setStarted();
      c->start();
    }
  }

  st.phase = Phase::FixedUpdate;
  st.fixedAccumulator += st.dt;
  if (st.fixedDt > 0) {
    const float frameDt = st.dt;
    while (st.fixedAccumulator + 1e-7 >= st.fixedDt) {
      st.fixedAccumulator -= st.fixedDt;
      st.inFixed = true;
      walk(comps, [](Component& c) { c.fixedUpdate(); });
      st.inFixed = false;
    }
    st.dt = frameDt;
  }

  st.phase = Phase::Update;
  walk(comps, [](Component& c) { c.update(); });

  st.phase = Phase::Routines;
  resumeFrameRoutines();

  st.phase = Phase::Tweens;
  advanceTweens();

  st.phase = Phase::LateUpdate;
  walk(comps, [](Component& c) { c.lateUpdate(); });
  comps.clear();

  st.phase = Phase::EndOfFrame;
  resumeEndOfFrameRoutines();

  st.phase = Phase::Destroy;
  processDestroys();

  st.phase = Phase::SceneLoad;
  completeSceneLoads();
  processDestroys();  // destroys asked for by builders or awake of the new scenes

  st.phase = Phase::None;
  st.inFrame = false;
  st.idleAfterStep = idleSeconds();
  g_current = saved;
}

double Engine::idleSeconds() const {
  const EngineState& st = *state_;
  if (!st.inputQueue.empty() || !st.loads.empty() || !st.unloads.empty() || st.pointerHeld ||
      !st.destroyObjects.empty() || !st.destroyComponents.empty() ||
      MainThreadQueue::instance().pendingCount() > 0)  // actions from other threads wait for a frame
    return 0;
  for (auto& [id, t] : st.tweens) {
    const bool frozen = !t.ignoreTimeScale && st.timeScale <= 0;  // scaled tweens wait in a paused game
    if (!t.dead && (!t.hasTarget || t.target) && !frozen) return 0;
  }
  double wait = std::numeric_limits<double>::infinity();
  for (auto& r : st.routines) {
    if (!r->handle || r->stopped) continue;
    switch (r->wait.kind) {
      case RoutineWait::Kind::Seconds:
        if (st.timeScale > 0) wait = std::min(wait, std::max(0.0, (r->wakeTime - st.time) / st.timeScale));
        break;
      case RoutineWait::Kind::SecondsRealtime:
        wait = std::min(wait, std::max(0.0, r->wakeTime - st.unscaledTime));
        break;
      default: return 0;
    }
  }
  // The audio device switches itself off in a frame once its last sound has ended.
  if (st.audio) wait = std::min(wait, st.audio->idleSeconds());
  // Last, since it walks the tree: only an otherwise idle engine asks its components.
  if (wait > 0 && componentsNeedFrames(st)) return 0;
  return wait;
}

void Engine::queuePointer(const PointerEvent& event) { state_->inputQueue.emplace_back(event); }
void Engine::queueKey(Key key) { state_->inputQueue.emplace_back(key); }

void Engine::setWindowSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    logWarning("Window size " + std::to_string(width) + "x" + std::to_string(height) + " ignored");
    return;
  }
  if (width == state_->windowW && height == state_->windowH) return;
  state_->windowW = width;
  state_->windowH = height;
  state_->redraw = true;
  applyScreenLayout();
}

void Engine::setPixelsPerMillimetre(float pixels) {
  // An infinite or NaN figure would make every reach in millimetres meaningless: treat it as unknown.
  if (!std::isfinite(pixels)) {
    logWarning("Engine: pixels per millimetre " + std::to_string(pixels) + " ignored; the window's size decides");
    pixels = 0;
  }
  state_->options.pixelsPerMillimetre = pixels > 0 ? pixels : 0;
}

void Engine::setSafeInsets(SafeInsets insets) {
  auto clean = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
  insets = {clean(insets.top), clean(insets.right), clean(insets.bottom), clean(insets.left)};
  if (insets == state_->safeInsets) return;
  state_->safeInsets = insets;
  state_->redraw = true;
  applyScreenLayout();
}

SafeInsets Engine::safeInsets() const { return state_->safeInsets; }

int Engine::windowWidth() const { return state_->windowW; }
int Engine::windowHeight() const { return state_->windowH; }

bool Engine::needsRedraw() const { return state_->redraw; }
void Engine::clearRedraw() { state_->redraw = false; }
void Engine::markRedraw() { state_->redraw = true; }

Audio& Engine::audio() { return *state_->audio; }
void Engine::setAudio(std::unique_ptr<Audio> audio) {
  if (audio) state_->audio = std::move(audio);
}

void markRedraw() {
  if (g_current) g_current->markRedraw();
}

void structureChanged() {
  if (!g_current) return;
  ++g_current->state().structureVersion;
  g_current->markRedraw();
}

}  // namespace engine
