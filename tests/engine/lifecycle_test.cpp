// Lifecycle order of components: awake/enable/start/update/disable/destroy, deferred destroy, handles.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace {

using engine::Object;

// Drives a real engine frame by frame and checks the exact order of component calls as a list of
// strings. Recorder writes each call it receives through this global pointer, which the fixture
// points at its own list for the length of a test. Tests act on the object tree or step the
// engine, then drain the list with take(), so an expectation covers just what happened since the
// previous drain. Frame lengths are chosen against a fixed step of 0.02 s, so that fixed updates
// appear only where a test wants them. The last test stands outside the fixture and counts calls
// through a plain int.
std::vector<std::string>* g_events = nullptr;

// Records every lifecycle call as "<object>.<call>".
struct Recorder : engine::Cloneable<Recorder> {
  // The null check matters after a test ends: TearDown clears the pointer before the fixture's
  // engine member is destroyed, and that destruction still calls onDisable and onDestroy on live
  // recorders.
  void note(const char* what) {
    if (g_events) g_events->push_back(object().name() + "." + what);
  }
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void fixedUpdate() override { note("fixed"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("late"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
};

// eng is declared after events, so it is destroyed first. Components torn down with it run while
// the list still exists, though by then TearDown has already cut them off from it.
class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { g_events = &events; }
  void TearDown() override { g_events = nullptr; }
  // Hands over the list and leaves an empty one behind, so calling it without using the result
  // discards setup noise.
  std::vector<std::string> take() { return std::exchange(events, {}); }
  std::vector<std::string> events;
  engine::Engine eng;
};

using V = std::vector<std::string>;

TEST_F(Lifecycle, SceneBuildReadiesChildrenBeforeParentsThenFrameOrder) {
  engine::Scenes::registerBuilder("S", [](engine::Scene&) {
    Object* root = Object::create("root");
    root->addComponent<Recorder>();
    Object* kid = Object::create("kid", root);
    kid->addComponent<Recorder>();
    Object::create("grandkid", kid)->addComponent<Recorder>();
  });
  engine::Scenes::loadScene("S");
  eng.step(0.02f);  // the load completes at the end of this frame
  EXPECT_EQ(take(), (V{"grandkid.awake", "grandkid.enable", "kid.awake", "kid.enable", "root.awake", "root.enable"}));
  // One frame of 0.02 s makes exactly one fixed step. Awake and enable ran children first, while
  // start and the frame phases run parents first, and every start comes before the first fixed
  // update.
  eng.step(0.02f);
  EXPECT_EQ(take(), (V{"root.start", "kid.start", "grandkid.start", "root.fixed", "kid.fixed", "grandkid.fixed",
                       "root.update", "kid.update", "grandkid.update", "root.late", "kid.late", "grandkid.late"}));
}

TEST_F(Lifecycle, AddedDuringFrameStartsNextFrameAndAwakesAtOnce) {
  // The done flag limits this to one spawn, since update runs again in the second frame. The
  // marker pushed after addComponent proves that awake and enable ran inside that call and not
  // later in the frame.
  struct Spawner : engine::Component {
    bool done = false;
    void update() override {
      if (done) return;
      done = true;
      Object::create("spawned")->addComponent<Recorder>();
      g_events->push_back("spawned-added");
    }
  };
  Object::create("host")->addComponent<Spawner>();
  eng.step(0.005f);  // short frames: no fixed step in these two
  EXPECT_EQ(take(), (V{"spawned.awake", "spawned.enable", "spawned-added"}));
  eng.step(0.005f);
  EXPECT_EQ(take(), (V{"spawned.start", "spawned.update", "spawned.late"}));
}

TEST_F(Lifecycle, FixedStepsFollowAccumulatedScaledTime) {
  engine::Object::create("f")->addComponent<Recorder>();
  eng.step(0.01f);  // start; 0.01 accumulated: no fixed step yet
  // Each call drains the list, so the number covers only the frames since the previous count; the
  // other recorded calls are dropped.
  auto count = [&] {
    int n = 0;
    for (auto& e : take()) n += e == "f.fixed";
    return n;
  };
  EXPECT_EQ(count(), 0);
  eng.step(0.05f);  // 0.06 accumulated: three steps of 0.02
  EXPECT_EQ(count(), 3);
  eng.step(0.01f);  // 0.01 left over: no step
  EXPECT_EQ(count(), 0);
  engine::Time::setTimeScale(0.0f);
  // At scale 0 this whole second adds nothing, so the 0.01 s left over stays below one step of
  // 0.02 s.
  eng.step(1.0f);
  EXPECT_EQ(count(), 0);
}

TEST_F(Lifecycle, DeactivationDisablesSubtreeChildrenFirstAndReactivationEnables) {
  Object* a = Object::create("a");
  a->addComponent<Recorder>();
  Object* b = Object::create("b", a);
  b->addComponent<Recorder>();
  eng.step(0.01f);
  take();
  // The callbacks run inside setActive, with no step needed. Only a's own flag changes: b keeps
  // activeSelf and is inactive through its parent.
  a->setActive(false);
  EXPECT_EQ(take(), (V{"b.disable", "a.disable"}));
  EXPECT_FALSE(b->activeInHierarchy());
  EXPECT_TRUE(b->activeSelf());
  eng.step(0.01f);
  EXPECT_EQ(take(), V{}) << "an inactive subtree gets no updates";
  a->setActive(true);
  EXPECT_EQ(take(), (V{"b.enable", "a.enable"}));
}

// The frame's phases each see an object as it is when they come to it: one switched on by an update gets its
// late update in the same frame, one switched off gets none, and a started component moved under another
// parent during the frame is still called, once.
TEST_F(Lifecycle, ObjectSwitchedDuringUpdateIsSeenByTheLaterPhases) {
  // Clears its pointers after acting, so the switch happens in one frame and the following frame
  // shows the settled order.
  struct Switcher : engine::Component {
    Object* on = nullptr;
    Object* off = nullptr;
    Object* moved = nullptr;
    Object* newParent = nullptr;
    void update() override {
      if (on) on->setActive(true);
      if (off) off->setActive(false);
      if (moved) moved->setParent(newParent);
      on = off = moved = nullptr;
    }
  };
  Object* on = Object::create("on");
  on->addComponent<Recorder>();
  Object* off = Object::create("off");
  off->addComponent<Recorder>();
  Object* holder = Object::create("holder");
  Object* moved = Object::create("moved", holder);
  moved->addComponent<Recorder>();
  // Created last, so its update comes after those of off and moved; both have already logged an
  // update when the switch happens.
  Object* host = Object::create("host");
  auto* sw = host->addComponent<Switcher>();
  eng.step(0.005f);  // every one starts
  on->setActive(false);
  take();
  sw->on = on;
  sw->off = off;
  sw->moved = moved;
  sw->newParent = on;
  // The late phase visits the new tree: on was enabled in time, moved now follows it as its child,
  // and off has dropped out.
  eng.step(0.005f);
  EXPECT_EQ(take(), (V{"off.update", "moved.update", "on.enable", "off.disable", "on.late", "moved.late"}));
  eng.step(0.005f);
  EXPECT_EQ(take(), (V{"on.update", "moved.update", "on.late", "moved.late"}));
}

TEST_F(Lifecycle, ComponentOnInactiveObjectAwakesWhenActivated) {
  Object* a = Object::create("a");
  a->setActive(false);
  a->addComponent<Recorder>();
  EXPECT_EQ(take(), V{});
  a->setActive(true);
  EXPECT_EQ(take(), (V{"a.awake", "a.enable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredBottomUpAndHandlesThenReadGone) {
  // The marker is written right after the destroy call, while the handle must still read as alive.
  struct Killer : engine::Component {
    engine::ObjectRef victim;
    void update() override {
      if (!victim) return;
      engine::destroy(victim.get());
      g_events->push_back(victim ? "still-alive-after-destroy-call" : "gone-too-early");
    }
  };
  Object* a = Object::create("a");
  a->addComponent<Recorder>();
  Object* b = Object::create("b", a);
  b->addComponent<Recorder>();
  Object::create("k")->addComponent<Killer>()->victim = a;
  // Handles are taken before the frame because the raw pointers a and b must not be used once the
  // teardown at its end has run.
  engine::ObjectRef ra = a, rb = b;
  engine::Ref<Recorder> rc = b->getComponent<Recorder>();
  eng.step(0.01f);
  auto ev = take();
  // a and b update in that frame (before k), then k asks for the destroy, then late, then teardown.
  auto pos = [&](const std::string& s) { return std::find(ev.begin(), ev.end(), s) - ev.begin(); };
  // pos gives the list's size for a missing entry, so a missing left-hand entry fails the
  // comparison. The check on the last four entries covers b.disable, which stands only on the
  // right.
  EXPECT_LT(pos("still-alive-after-destroy-call"), pos("a.late"));
  EXPECT_LT(pos("a.late"), pos("b.disable"));
  EXPECT_EQ(V(ev.end() - 4, ev.end()), (V{"b.disable", "a.disable", "b.destroy", "a.destroy"}));
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  EXPECT_FALSE(rc);
  EXPECT_EQ(engine::find("a"), nullptr);
}

TEST_F(Lifecycle, RemoveComponentAndDisableComponent) {
  Object* a = Object::create("a");
  auto* r = a->addComponent<Recorder>();
  eng.step(0.01f);
  take();
  r->setEnabled(false);
  EXPECT_EQ(take(), V{"a.disable"});
  eng.step(0.01f);
  EXPECT_EQ(take(), V{});
  r->setEnabled(true);
  EXPECT_EQ(take(), V{"a.enable"});
  engine::Ref<Recorder> ref = r;
  a->removeComponent(r);
  EXPECT_TRUE(ref) << "removal waits for the end of the frame";
  eng.step(0.01f);
  // The component is still enabled during this last frame and may log ordinary calls first, so
  // only the final two entries are compared.
  auto ev = take();
  EXPECT_EQ(V(ev.end() - 2, ev.end()), (V{"a.disable", "a.destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(a->getComponent<Recorder>(), nullptr);
}

TEST_F(Lifecycle, InstantiateCopiesTreeAndClonableComponentsOnly) {
  struct NotCloneable : engine::Component {};
  Object* tmpl = Object::create("crisp");
  tmpl->transform().setLocalScale({2, 2, 1});
  tmpl->addComponent<Recorder>();
  tmpl->addComponent<NotCloneable>();
  Object::create("Colliders", tmpl)->addComponent<Recorder>();
  // Drops the template's own awake and enable calls, so the list checked at the end belongs to the
  // copy alone.
  take();
  engine::LogCapture cap;
  Object* parent = Object::create("crispContainer");
  Object* copy = Object::instantiate(*tmpl, parent);
  EXPECT_EQ(copy->parent(), parent);
  EXPECT_EQ(copy->name(), "crisp");
  EXPECT_EQ(copy->transform().localScale(), (engine::Vec3{2, 2, 1}));
  ASSERT_NE(copy->findChild("Colliders"), nullptr);
  EXPECT_NE(copy->findChild("Colliders"), tmpl->findChild("Colliders"));
  EXPECT_NE(copy->getComponent<Recorder>(), tmpl->getComponent<Recorder>());
  EXPECT_EQ(copy->getComponent<NotCloneable>(), nullptr);
  EXPECT_EQ(cap.count("cannot be cloned"), 1);
  EXPECT_EQ(take(), (V{"Colliders.awake", "Colliders.enable", "crisp.awake", "crisp.enable"}));
}

TEST_F(Lifecycle, MessagesReachObjectOrWholeSubtree) {
  struct Listener : engine::Component {
    void awake() override {
      onMessage("tessivoWin", [this] { g_events->push_back(object().name() + ".win"); });
    }
  };
  Object* root = Object::create("3Dscene");
  root->addComponent<Listener>();
  Object* kid = Object::create("kid", root);
  kid->addComponent<Listener>();
  Object* off = Object::create("off", root);
  off->addComponent<Listener>();
  // Switched off only after its listener awoke and registered, so its absence from the broadcast
  // comes from being inactive and not from a missing registration.
  off->setActive(false);
  EXPECT_TRUE(root->sendMessage("tessivoWin"));
  EXPECT_EQ(take(), V{"3Dscene.win"});
  EXPECT_TRUE(root->broadcastMessage("tessivoWin"));
  EXPECT_EQ(take(), (V{"3Dscene.win", "kid.win"}));
  EXPECT_FALSE(root->sendMessage("other"));
}

TEST_F(Lifecycle, EngineTeardownDestroysEverythingAndNextEngineIsClean) {
  {
    engine::Engine inner;
    Object::create("x")->addComponent<Recorder>();
    inner.step(0.01f);
    take();
  }
  // The inner engine went out of scope just above, and its destructor made these calls without
  // another frame.
  EXPECT_EQ(take(), (V{"x.disable", "x.destroy"}));
  engine::Engine fresh;
  EXPECT_EQ(engine::find("x"), nullptr);
  EXPECT_EQ(engine::Time::frameCount(), 0);
  EXPECT_EQ(engine::Scenes::activeSceneName(), "");
}

}  // namespace

namespace {

TEST(EngineOptionsTest, BadOptionsAreReplacedWithALogLine) {
  engine::LogCapture cap;
  // Two values are bad, the zero step and the negative width, hence two log lines; the height of
  // 10 draws none.
  engine::Engine eng({.fixedDeltaTime = 0, .windowWidth = -5, .windowHeight = 10});
  EXPECT_EQ(cap.count("ignored"), 2);
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
  EXPECT_EQ(eng.windowWidth(), 540);
  int fixed = 0;
  struct F : engine::Component {
    // Has no initial value, so it must be set before the first frame that makes a fixed step.
    int* n;
    void fixedUpdate() override { ++*n; }
  };
  engine::Object::create("f")->addComponent<F>()->n = &fixed;
  // 0.1 s at the fallback step of 0.02 s gives five calls, which shows that the replacement value
  // drives the stepping and is not merely reported.
  eng.step(0.1f);
  EXPECT_EQ(fixed, 5);
  eng.step(std::numeric_limits<float>::quiet_NaN());  // a bad frame time counts as zero
  EXPECT_EQ(fixed, 5);
  EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0);
}

}  // namespace
