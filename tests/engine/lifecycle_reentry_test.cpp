// Lifecycle calls that change the tree while it is walked: no call on freed objects, no lost calls.
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace {

using engine::Object;

// Runs a given action from one lifecycle call.
struct Hook : engine::Component {
  // Each slot is optional: the matching override runs it only when set, so a test fills in just
  // the call it studies. The action gets the component itself and reaches its object through it.
  std::function<void(Hook&)> onAwake, onEnableFn, onStart, onUpdate, onDisableFn, onDestroyFn;
  int updates = 0;
  void awake() override {
    if (onAwake) onAwake(*this);
  }
  void onEnable() override {
    if (onEnableFn) onEnableFn(*this);
  }
  void start() override {
    if (onStart) onStart(*this);
  }
  void update() override {
    ++updates;
    if (onUpdate) onUpdate(*this);
  }
  void onDisable() override {
    if (onDisableFn) onDisableFn(*this);
  }
  void onDestroy() override {
    if (onDestroyFn) onDestroyFn(*this);
  }
};

// Counts its updates and nothing more; it serves as the target that other objects' hooks destroy,
// switch off or create.
struct Plain : engine::Component {
  int updates = 0;
  void update() override { ++updates; }
};

class Reentry : public ::testing::Test {
 protected:
  Reentry() { engine::setLogToStderr(false); }
  engine::Engine eng;
};

TEST_F(Reentry, DestroyingOwnObjectInAwakeAndUpdate) {
  Object* a = Object::create("a");
  auto* h = new Hook;
  // The action must be in place before attach, because a component joining an active object awakes
  // inside that call. addComponent would awake the hook before the test could set onAwake.
  h->onAwake = [](Hook& self) { engine::destroy(&self.object()); };
  a->attach(std::unique_ptr<engine::Component>(h));
  engine::ObjectRef ra = a;
  eng.step(0.01f);
  EXPECT_FALSE(ra);
  Object* b = Object::create("b");
  auto* hb = b->addComponent<Hook>();
  hb->onUpdate = [](Hook& self) { self.object().destroy(); };
  engine::Ref<Hook> rh = hb;
  eng.step(0.01f);
  EXPECT_FALSE(rh);
  // One more frame after both objects are gone: a list still holding them would call into freed
  // memory here.
  eng.step(0.01f);
}

TEST_F(Reentry, SiblingDestroyedByAnEarlierUpdateStillUpdatesThisFrameOnly) {
  // Creation order matters: the killer is made first, so it updates before the victim in the same
  // frame.
  Object* killer = Object::create("killer");
  Object* victim = Object::create("victim");
  auto* pv = victim->addComponent<Plain>();
  engine::ObjectRef weak = victim;  // a handle, since the victim is freed at the end of the first frame
  // The killer lives on, so this runs again in the second frame, when the victim behind the handle
  // is already gone.
  killer->addComponent<Hook>()->onUpdate = [weak](Hook&) { engine::destroy(weak.get()); };
  engine::Ref<Plain> ref = pv;
  eng.step(0.01f);
  EXPECT_FALSE(ref);
  eng.step(0.01f);
}

TEST_F(Reentry, DeactivatingTheNextObjectFromUpdateSkipsIt) {
  Object* first = Object::create("first");
  Object* second = Object::create("second");
  auto* p = second->addComponent<Plain>();
  eng.step(0.01f);  // both started
  const int before = p->updates;
  // The victim is only switched off, not destroyed, so the raw pointer in the capture stays valid.
  first->addComponent<Hook>()->onUpdate = [second](Hook&) { second->setActive(false); };
  eng.step(0.01f);  // the hook starts now and runs first in tree order
  EXPECT_EQ(p->updates, before) << "an object switched off earlier in the frame gets no update";
}

TEST_F(Reentry, OnDestroyThatDestroysOthersAndCreatesObjects) {
  Object* a = Object::create("a");
  Object* b = Object::create("b");
  engine::ObjectRef rb = b;
  // b is still alive when this runs, since its destroy is asked for only here, in the middle of
  // the pass that tears a down. One step must therefore finish both, while the object created here
  // survives that pass.
  a->addComponent<Hook>()->onDestroyFn = [b](Hook&) {
    engine::destroy(b);
    Object::create("phoenix");
  };
  engine::destroy(a);
  eng.step(0.01f);
  EXPECT_FALSE(rb) << "a destroy asked for by onDestroy joins the same pass";
  EXPECT_NE(engine::find("phoenix"), nullptr);
}

TEST_F(Reentry, OnEnableAddingComponentsAndChildren) {
  Object* a = Object::create("a");
  // Switched off first, so that adding the hook does not enable it before its action is set.
  a->setActive(false);
  a->addComponent<Hook>()->onEnableFn = [](Hook& self) {
    // The child count check keeps this to one kid even if the component is enabled again.
    if (self.object().childCount() == 0) Object::create("kid", &self.object())->addComponent<Plain>();
  };
  a->setActive(true);
  // The kid is there as soon as setActive returns, so onEnable ran inside the call and not at the
  // next frame.
  ASSERT_EQ(a->childCount(), 1u);
  eng.step(0.01f);
  eng.step(0.01f);
  EXPECT_GE(a->child(0)->getComponent<Plain>()->updates, 1);
}

TEST_F(Reentry, DisableFromOnDisableAndReenableFromOnEnableDoNotLoop) {
  Object* a = Object::create("a");
  auto* h = a->addComponent<Hook>();
  int enables = 0;
  h->onEnableFn = [&](Hook& self) {
    // The limit of 5 ends the recursion should re-activation ever enable again; the count would
    // then miss the expected 1 and the test would fail instead of hanging.
    if (++enables < 5) self.object().setActive(true);  // already active: nothing more
  };
  h->onDisableFn = [](Hook& self) { self.setEnabled(false); };
  a->setActive(false);  // onDisable switches the component off from inside the deactivation
  a->setActive(true);
  EXPECT_EQ(enables, 0) << "the component switched itself off, so reactivation does not enable it";
  EXPECT_FALSE(h->enabled());
  // The object is active by now, so onEnable runs within this call and takes the count from 0 to
  // 1.
  h->setEnabled(true);
  EXPECT_EQ(enables, 1) << "re-activating from onEnable of an active object does nothing more";
}

TEST_F(Reentry, SceneReplacedFromAButtonLikeCallbackInsideAFrame) {
  engine::Scenes::registerBuilder("A", [](engine::Scene&) {
    Object::create("a")->addComponent<Hook>()->onUpdate = [](Hook&) { engine::Scenes::loadScene("B"); };
  });
  engine::Scenes::registerBuilder("B", [](engine::Scene&) { Object::create("b"); });
  // The load completes at the end of the first step, so a gets its first update, and asks for B,
  // only in the second.
  engine::Scenes::loadScene("A");
  eng.step(0.01f);
  eng.step(0.01f);  // a's update asks for B: A goes at the end of this frame
  EXPECT_EQ(engine::find("a"), nullptr);
  EXPECT_NE(engine::find("b"), nullptr);
  // Runs a frame with B in place, where a leftover reference to the old scene's objects would
  // show.
  eng.step(0.01f);
}

}  // namespace
