// Routines: when each wait resumes, scaled against unscaled time, and stopping with the owner.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "engine/tween.h"

namespace {

using engine::Object;
std::vector<std::string>* g_log = nullptr;
void note(const std::string& s) {
  if (g_log) g_log->push_back(s + "@" + std::to_string(engine::Time::frameCount()));
}

// Updates and lateUpdates note themselves, so routine steps can be placed among them.
struct Ticker : engine::Component {
  std::string tag;
  explicit Ticker(std::string t) : tag(std::move(t)) {}
  void update() override { note(tag + ".update"); }
  void lateUpdate() override { note(tag + ".late"); }
};

struct Host : engine::Component {
  void update() override { note("host.update"); }
};

class RoutineTest : public ::testing::Test {
 protected:
  RoutineTest() {
    g_log = &log;
    engine::setLogToStderr(false);
    hostObj = Object::create("host");
    host = hostObj->addComponent<Host>();
    Object::create("after")->addComponent<Ticker>("after");  // updates after the host in tree order
    eng.step(0.1f);                                          // everything started
    log.clear();
  }
  ~RoutineTest() override { g_log = nullptr; }
  std::vector<std::string> log;
  engine::Engine eng;
  Object* hostObj;
  Host* host;
};

using V = std::vector<std::string>;

engine::Routine endOfFrameThenNext() {
  note("r.begin");
  co_await engine::endOfFrame();
  note("r.endOfFrame");
  co_await engine::nextFrame();
  note("r.next");
}

TEST_F(RoutineTest, RunsAtOnceThenEndOfFrameAfterEveryUpdateAndLateUpdate) {
  struct Starter : engine::Component {
    bool once = false;
    void update() override {
      if (once) return;
      once = true;
      startRoutine(endOfFrameThenNext());
    }
  };
  // Started from an update that runs before "after": its end-of-frame step still comes after
  // after.update and after.late; its next-frame step after the next frame's updates.
  hostObj->addComponent<Starter>();
  eng.step(0.1f);  // frame 2: Starter starts and updates
  eng.step(0.1f);  // frame 3
  EXPECT_EQ(log, (V{"host.update@2", "r.begin@2", "after.update@2", "after.late@2", "r.endOfFrame@2", "host.update@3",
                    "after.update@3", "r.next@3", "after.late@3"}));
}

engine::Routine waitScaled(double s) {
  co_await engine::seconds(s);
  note("scaled");
}
engine::Routine waitReal(double s) {
  co_await engine::secondsRealtime(s);
  note("real");
}

TEST_F(RoutineTest, ScaledWaitFollowsTimeScaleUnscaledDoesNot) {
  engine::Time::setTimeScale(0.5f);
  host->startRoutine(waitScaled(0.3));
  host->startRoutine(waitReal(0.3));
  // Frames of 0.1 s: unscaled time reaches 0.3 after three frames (frames 2..4), scaled after six.
  for (int i = 0; i < 8; ++i) eng.step(0.1f);
  std::vector<std::string> hits;
  for (auto& l : log)
    if (l.rfind("scaled", 0) == 0 || l.rfind("real", 0) == 0) hits.push_back(l);
  EXPECT_EQ(hits, (V{"real@4", "scaled@7"}));
}

TEST_F(RoutineTest, PausedGameStopsScaledWaitOnly) {
  engine::Time::setTimeScale(0);
  host->startRoutine(waitScaled(0.05));
  host->startRoutine(waitReal(0.05));
  for (int i = 0; i < 5; ++i) eng.step(0.1f);
  EXPECT_NE(std::find(log.begin(), log.end(), "real@2"), log.end());
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("scaled", 0) == 0; }), 0);
}

engine::Routine forever(int* counter) {
  for (;;) {
    ++*counter;
    co_await engine::nextFrame();
  }
}

struct Guard {
  bool* flag;
  ~Guard() { *flag = true; }
};
engine::Routine guarded(bool* freed, int* steps) {
  Guard g{freed};
  for (;;) {
    ++*steps;
    co_await engine::nextFrame();
  }
}

TEST_F(RoutineTest, DestroyedOwnerNeverResumesAndItsFrameIsFreed) {
  int steps = 0;
  bool freed = false;
  host->startRoutine(guarded(&freed, &steps));
  eng.step(0.1f);
  EXPECT_EQ(steps, 2);
  engine::destroy(hostObj);
  eng.step(0.1f);  // resumes once more in this frame (destroy happens at its end)
  EXPECT_TRUE(freed) << "the coroutine frame is destroyed with its owner";
  const int at = steps;
  for (int i = 0; i < 3; ++i) eng.step(0.1f);
  EXPECT_EQ(steps, at);
}

TEST_F(RoutineTest, DisablingOwnerStopsRoutinesStartingOnInactiveIsRefused) {
  int n = 0;
  host->startRoutine(forever(&n));
  eng.step(0.1f);
  EXPECT_EQ(n, 2);
  host->setEnabled(false);
  eng.step(0.1f);
  host->setEnabled(true);  // re-enabling does not bring the old routine back
  eng.step(0.1f);
  EXPECT_EQ(n, 2);
  hostObj->setActive(false);
  engine::LogCapture cap;
  int m = 0;
  EXPECT_EQ(host->startRoutine(forever(&m)), 0u);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(cap.count("Routine not started"), 1);
}

TEST_F(RoutineTest, StopRoutineByIdAndStopAll) {
  int a = 0, b = 0;
  auto ida = host->startRoutine(forever(&a));
  host->startRoutine(forever(&b));
  host->stopRoutine(ida);
  eng.step(0.1f);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  host->stopAllRoutines();
  eng.step(0.1f);
  EXPECT_EQ(b, 2);
}

engine::Routine selfDestroying(engine::Object* self, int* after) {
  co_await engine::nextFrame();
  self->setActive(false);  // stops this very routine while it runs
  ++*after;                // the current step still finishes
  co_await engine::nextFrame();
  ++*after;
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnerFinishesItsStepOnly) {
  int after = 0;
  host->startRoutine(selfDestroying(hostObj, &after));
  for (int i = 0; i < 3; ++i) eng.step(0.1f);
  EXPECT_EQ(after, 1);
}

engine::Routine throwing() {
  co_await engine::nextFrame();
  throw std::runtime_error("boom");
}

TEST_F(RoutineTest, ExceptionStopsRoutineWithLogLine) {
  engine::LogCapture cap;
  host->startRoutine(throwing());
  eng.step(0.1f);
  EXPECT_TRUE(cap.has("Routine stopped by an exception: boom"));
  eng.step(0.1f);
}

}  // namespace

namespace {

engine::Routine sleeper(double s) {
  for (;;) co_await engine::seconds(s);
}

TEST(IdleSeconds, TellsHowLongTheLoopMaySleep) {
  engine::Engine eng;
  EXPECT_TRUE(std::isinf(eng.idleSeconds())) << "nothing scheduled";
  auto* host = engine::Object::create("music")->addComponent<Host>();
  host->startRoutine(sleeper(0.5));
  EXPECT_EQ(eng.idleSeconds(), 0) << "the new component's start runs in the next frame";
  eng.step(0);
  EXPECT_NEAR(eng.idleSeconds(), 0.5, 1e-9);
  eng.step(0.2f);
  EXPECT_NEAR(eng.idleSeconds(), 0.3, 1e-6);
  engine::Time::setTimeScale(0.5f);
  EXPECT_NEAR(eng.idleSeconds(), 0.6, 1e-6) << "scaled waits stretch with the time scale";
  engine::Time::setTimeScale(0);
  EXPECT_TRUE(std::isinf(eng.idleSeconds())) << "a paused game never wakes a scaled wait";
  engine::MainThreadQueue::instance().enqueue([] {});
  EXPECT_EQ(eng.idleSeconds(), 0) << "a queued main-thread action runs in the next frame";
  eng.step(0.1f);
  EXPECT_TRUE(std::isinf(eng.idleSeconds()));
  engine::Tweens::value(0, 1, 1);
  EXPECT_TRUE(std::isinf(eng.idleSeconds())) << "a scaled tween waits while the game is paused";
  engine::Tweens::value(0, 1, 1).setIgnoreTimeScale();
  EXPECT_EQ(eng.idleSeconds(), 0) << "a running tween needs every frame";
}

// Per-frame work that shows on screen: frames must run while it answers true.
struct Pulse : engine::Component {
  bool visible = true;
  int updates = 0;
  void update() override { ++updates; }
  bool needsFrames() const override { return visible; }
};

TEST(IdleSeconds, ComponentsThatNeedFramesKeepTheLoopAwakeWhileActiveAndEnabled) {
  engine::Engine eng;
  auto* pulse = engine::Object::create("pulse")->addComponent<Pulse>();
  eng.step(0.01f);
  EXPECT_EQ(eng.idleSeconds(), 0);
  pulse->visible = false;
  EXPECT_TRUE(std::isinf(eng.idleSeconds()));
  pulse->visible = true;
  pulse->setEnabled(false);
  EXPECT_TRUE(std::isinf(eng.idleSeconds())) << "a disabled component runs no frames";
  pulse->setEnabled(true);
  pulse->object().setActive(false);
  EXPECT_TRUE(std::isinf(eng.idleSeconds())) << "nor one on an inactive object";
  pulse->object().setActive(true);
  EXPECT_EQ(eng.idleSeconds(), 0);
}

TEST(IdleSeconds, TimedWaitsStayExactAcrossALongIdleSleep) {
  // A loop that sleeps as long as the engine allows steps once per wake-up with the whole gap; the
  // gap is idle time, not a stall, so game time must not lose the part beyond the longest frame.
  engine::Engine eng;
  auto* host = engine::Object::create("music")->addComponent<Host>();
  int wakes = 0;
  auto counter = [](int& n) -> engine::Routine {
    for (;;) {
      co_await engine::seconds(2.5);
      ++n;
    }
  };
  host->startRoutine(counter(wakes));
  eng.step(0);
  const double t0 = engine::Time::time();
  for (int i = 0; i < 4; ++i) eng.step(float(eng.idleSeconds()));
  EXPECT_EQ(wakes, 4);
  EXPECT_NEAR(engine::Time::time() - t0, 10.0, 1e-4);
  // A stall while something needed frames still drops what lies beyond the longest frame time.
  auto* pulse = engine::Object::create("pulse")->addComponent<Pulse>();
  eng.step(0.01f);
  const double t1 = engine::Time::time();
  eng.step(5.0f);
  EXPECT_NEAR(engine::Time::time() - t1, 1.0 / 3.0, 1e-4);
  EXPECT_GE(pulse->updates, 2);
}

}  // namespace
