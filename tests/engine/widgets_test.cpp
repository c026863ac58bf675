// Widget and renderer data: listener lists, buttons and toggles when inactive, sprite sizes and bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/renderers.h"
#include "engine/signal.h"
#include "engine/widgets.h"

namespace {

using engine::Object;
using engine::Vec3;

TEST(SignalTest, ListenersRunInOrderAndChangesDuringInvokeWaitForTheNextOne) {
  engine::Signal<int> s;
  std::vector<std::string> ran;
  // Declared ahead of the first listener, which captures it by reference. The real id is stored
  // below, before invoke runs that listener.
  engine::Signal<int>::Id second = 0;
  s.addListener([&](int v) {
    ran.push_back("a" + std::to_string(v));
    s.removeListener(second);  // takes effect next time
    s.addListener([&](int w) { ran.push_back("c" + std::to_string(w)); });
  });
  second = s.addListener([&](int v) { ran.push_back("b" + std::to_string(v)); });
  s.invoke(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"a1", "b1"}));
  ran.clear();
  s.invoke(2);
  EXPECT_EQ(ran, (std::vector<std::string>{"a2", "c2"}));
  // Each run of the first listener adds another "c" listener, so after two invokes the list holds
  // the first one and two of those. Its second attempt to remove "b" finds nothing and changes
  // nothing.
  EXPECT_EQ(s.listenerCount(), 3u);
  s.removeAllListeners();
  s.invoke(3);
  EXPECT_EQ(ran.size(), 2u);
}

TEST(WidgetTest, InactiveOrDisabledButtonsAndTogglesDoNotClick) {
  engine::Engine eng;
  Object* o = Object::create("btnMenu");
  auto* b = o->addComponent<engine::Button>();
  auto* t = o->addComponent<engine::Toggle>();
  int clicks = 0, changes = 0;
  b->onClick.addListener([&] { ++clicks; });
  t->onValueChanged.addListener([&](bool) { ++changes; });
  b->click();
  t->click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(changes, 1);
  o->setActive(false);
  b->click();
  t->click();
  // The object is made active again so that the refusals that follow come from the components' own
  // flags: enabled on the button, interactable on the toggle.
  o->setActive(true);
  b->setEnabled(false);
  b->click();
  t->setInteractable(false);
  t->click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(changes, 1);
  // The interactable flag stops click() but not setIsOn().
  t->setIsOn(false);  // code may still change it, and listeners hear it
  EXPECT_EQ(changes, 2);
}

TEST(WidgetTest, CopiedButtonsKeepSettingsButNotListeners) {
  engine::Engine eng;
  Object* o = Object::create("btn");
  auto* b = o->addComponent<engine::Button>();
  b->setInteractable(false);
  b->onClick.addListener([] {});
  // The copy takes over the interactable flag but starts with an empty listener list, so code that
  // instantiates a button has to add its own onClick.
  Object* copy = Object::instantiate(*o);
  auto* cb = copy->getComponent<engine::Button>();
  ASSERT_NE(cb, nullptr);
  EXPECT_FALSE(cb->interactable());
  EXPECT_EQ(cb->onClick.listenerCount(), 0u);
}

TEST(SpriteTest, SizeAndBoundsFollowPixelsPerUnitAndPivot) {
  engine::Sprite s;
  EXPECT_EQ(s.size(), (engine::Vec2{1, 1})) << "a plain sprite is one unit square";
  s.texture = engine::makeSolidTexture(200, 100, 255, 255, 255);
  // No pixelsPerUnit has been set yet: 200 x 100 pixels making 2 x 1 units shows a default of 100.
  EXPECT_EQ(s.size(), (engine::Vec2{2, 1}));
  s.pixelRect = {0, 0, 50, 100};
  s.pixelsPerUnit = 50;
  // The pixel rectangle now decides the size instead of the whole texture: 50 / 50 = 1 wide and
  // 100 / 50 = 2 high.
  EXPECT_EQ(s.size(), (engine::Vec2{1, 2}));
  // A pivot of (0, 0) puts the sprite's lower corner on its origin, so the bounds run from 0 up to
  // the full size.
  s.pivot = {0, 0};
  const engine::Bounds b = s.bounds();
  EXPECT_EQ(b.min(), (Vec3{0, 0, 0}));
  EXPECT_EQ(b.max(), (Vec3{1, 2, 0}));
  engine::Engine eng;
  Object* o = Object::create("placeRect");
  auto* sr = o->addComponent<engine::SpriteRenderer>();
  sr->setSprite(s);
  o->transform().setLocalScale({3, 0.5f, -0.01f});  // like the highlight's scale
  o->transform().setPosition({1, 1, -0.01f});
  // The 1 x 2 sprite scaled by 3 and 0.5 covers 3 x 1 units, and the position (1, 1) moves that to
  // x 1..4 and y 1..2.
  const engine::Bounds wb = sr->worldBounds();
  EXPECT_NEAR(wb.min().x, 1, 1e-6);
  EXPECT_NEAR(wb.max().x, 4, 1e-6);
  EXPECT_NEAR(wb.max().y, 2, 1e-6);
  EXPECT_EQ(sr->sprite().bounds(), b) << "the sprite's own bounds ignore the object's scale";
}

TEST(TextureTest, SolidTextureAndBadSizes) {
  auto t = engine::makeSolidTexture(2, 3, 10, 20, 30, 40);
  EXPECT_EQ(t->width, 2);
  EXPECT_EQ(t->height, 3);
  // 2 x 3 texels of four bytes each make 24.
  ASSERT_EQ(t->rgba.size(), 24u);
  // Every texel carries the four channels in order: a swap of any two shows in some byte.
  for (std::size_t i = 0; i < t->rgba.size(); i += 4) {
    SCOPED_TRACE(i / 4);
    EXPECT_EQ(t->rgba[i], 10);
    EXPECT_EQ(t->rgba[i + 1], 20);
    EXPECT_EQ(t->rgba[i + 2], 30);
    EXPECT_EQ(t->rgba[i + 3], 40);
  }
  // A negative width yields an empty texture object rather than a null pointer, so the result can
  // be dereferenced.
  auto bad = engine::makeSolidTexture(-1, 5, 0, 0, 0);
  EXPECT_EQ(bad->width, 0);
  EXPECT_TRUE(bad->rgba.empty());
}

}  // namespace
