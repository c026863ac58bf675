// A piece dragged the way the game drags one: press keeps the finger offset, drags follow the finger
// through the camera at the piece's depth, release tweens it home on unscaled time.
#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/tween.h"

namespace {

using engine::Object;
using engine::Vec3;

struct Dragged : engine::Cloneable<Dragged>, engine::PointerHandler {
  Vec3 offset;
  float depth = 0;
  Vec3 home;
  bool backHome = false;
  engine::Camera* cam() const { return engine::Camera::main(); }
  void onPointerDown(const engine::PointerEventData& d) override {
    const Vec3 here = transform().position();
    depth = cam()->worldToScreenPoint(here).z;
    offset = here - cam()->screenToWorldPoint({d.screenPosition.x, d.screenPosition.y, depth});
  }
  void onPointerDrag(const engine::PointerEventData& d) override {
    const Vec3 w = cam()->screenToWorldPoint({d.screenPosition.x, d.screenPosition.y, depth});
    transform().setPosition({w.x + offset.x, w.y + offset.y, -0.02f});
  }
  void onPointerUp(const engine::PointerEventData&) override {
    engine::Tweens::move(&object(), home, 0.2f).setIgnoreTimeScale().setOnComplete([this] { backHome = true; });
  }
};

TEST(DragFlow, PieceFollowsFingerWithItsOffsetAndTweensHome) {
  engine::Engine eng;
  eng.setWindowSize(1080, 1920);  // 192 px per unit: world (x, y) is window (540 + 192x, 960 - 192y)
  Object* cam = Object::create("gameCam");
  cam->transform().setPosition({0, 0, -10});
  cam->addComponent<engine::Camera>();
  Object* piece = Object::create("3");
  piece->transform().setPosition({1, 1, 0});
  auto* d = piece->addComponent<Dragged>();
  d->home = {1, 1, 0};
  Object* colliders = Object::create("Colliders", piece);
  colliders->addComponent<engine::BoxCollider>()->setSize({1, 1, 0});  // world 0.5..1.5
  eng.step(1.0f / 60);

  // Press 0.25 units right of the piece's origin: the piece keeps that offset from the finger.
  eng.queuePointer({engine::PointerEvent::Type::Press, 540 + 192 * 1.25f, 960 - 192 * 1.0f});
  eng.step(1.0f / 60);
  eng.queuePointer({engine::PointerEvent::Type::Move, 540 + 192 * -0.75f, 960 - 192 * -2.0f});
  eng.step(1.0f / 60);
  EXPECT_NEAR(piece->transform().position().x, -1.0f, 1e-4);
  EXPECT_NEAR(piece->transform().position().y, -2.0f, 1e-4);
  EXPECT_NEAR(piece->transform().position().z, -0.02f, 1e-6);

  engine::Time::setTimeScale(0);  // the way home runs on unscaled time
  eng.queuePointer({engine::PointerEvent::Type::Release, 540 + 192 * -0.75f, 960 - 192 * -2.0f});
  for (int i = 0; i < 14; ++i) eng.step(1.0f / 60);
  EXPECT_TRUE(d->backHome);
  EXPECT_NEAR(piece->transform().position().x, 1, 1e-5);
  EXPECT_NEAR(piece->transform().position().y, 1, 1e-5);

  // A copy of the piece is pressable on its own and leaves the original alone.
  Object* copy = Object::instantiate(*piece);
  copy->transform().setPosition({-1, -3, 0});
  copy->getComponent<Dragged>()->home = {-1, -3, 0};
  eng.step(1.0f / 60);
  eng.queuePointer({engine::PointerEvent::Type::Press, 540 - 192, 960 + 192 * 3});
  eng.step(1.0f / 60);
  eng.queuePointer({engine::PointerEvent::Type::Move, 540, 960 + 192 * 3});
  eng.step(1.0f / 60);
  EXPECT_NEAR(copy->transform().position().x, 0, 1e-4);
  EXPECT_NEAR(piece->transform().position().x, 1, 1e-5);
}

}  // namespace
