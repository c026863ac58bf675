// Draw list order and the redraw flag: back to front by z, overlays last, only real changes mark.
#include <gtest/gtest.h>

#include <functional>

#include "engine/camera.h"
#include "engine/draw_list.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/scene.h"
#include "engine/sound_source.h"
#include "engine/widgets.h"

namespace {

using engine::Object;

// Builds small object trees in a live engine and checks two things: the order in which
// collectDrawList puts its items, and whether a change raises the engine's redraw flag. names()
// reduces the list to object names, so a whole order is compared at once. The flag checks clear
// the flag, make one change and read the flag; without the clearing, an earlier change could
// answer for a later one. The sound test at the end stands apart, with its own Engine and a silent
// audio device.
class DrawListTest : public ::testing::Test {
 protected:
  std::vector<std::string> names() {
    std::vector<engine::DrawItem> items;
    engine::collectDrawList(items);
    std::vector<std::string> out;
    for (auto& i : items) out.push_back(i.object->name());
    return out;
  }
  // z is local, so it equals world depth only without a moved or scaled parent. Smaller z is
  // nearer and comes later in the list.
  Object* sprite(const char* name, float z, Object* parent = nullptr) {
    Object* o = Object::create(name, parent);
    o->transform().setLocalPosition({0, 0, z});
    o->addComponent<engine::SpriteRenderer>();
    return o;
  }
  // Declared before null, so the engine is constructed first and destroyed last.
  engine::Engine eng;
  engine::NullRenderer null;
};

using V = std::vector<std::string>;

// The sprites are created out of depth order: held comes first but has the smallest z, -0.02, so
// it must end up last of the world items. The overlay's children follow even that one.
TEST_F(DrawListTest, WorldBackToFrontThenOverlayInTreeOrder) {
  Object* canvas = engine::Scenes::activeScene()->canvas();
  Object* board = Object::create("chessboard", canvas);
  board->addComponent<engine::RectTransform>(engine::Vec2{960, 960});
  board->addComponent<engine::Image>();
  sprite("held", -0.02f);
  sprite("tray", 0);
  sprite("placed", -0.01f);
  sprite("highlight", -0.01f);  // same depth as "placed": tree order keeps it after
  Object* overlay = Object::create("Overlay");
  overlay->addComponent<engine::Canvas>()->mode = engine::Canvas::Mode::Overlay;
  Object* label = Object::create("label", overlay);
  label->addComponent<engine::RectTransform>();
  label->addComponent<engine::Text>()->setText("Level 1");
  Object* btn = Object::create("btn", overlay);
  btn->addComponent<engine::RectTransform>();
  btn->addComponent<engine::Image>();
  EXPECT_EQ(names(), (V{"chessboard", "tray", "placed", "highlight", "held", "label", "btn"}));
}

// Each object is left out for a different reason. Enabling b again at the end shows that the empty
// list came from those states and not from a collector that finds nothing.
TEST_F(DrawListTest, InactiveDisabledAndEmptyThingsAreLeftOut) {
  Object* a = sprite("a", 0);
  Object* b = sprite("b", 0);
  Object* c = Object::create("c");
  c->addComponent<engine::MeshFilter>();  // no triangles: nothing to draw
  c->addComponent<engine::MeshRenderer>();
  Object* t = Object::create("t");
  t->addComponent<engine::RectTransform>();
  t->addComponent<engine::Text>();  // empty text
  a->setActive(false);
  b->getComponent<engine::SpriteRenderer>()->setEnabled(false);
  EXPECT_EQ(names(), V{});
  b->getComponent<engine::SpriteRenderer>()->setEnabled(true);
  EXPECT_EQ(names(), V{"b"});
}

TEST_F(DrawListTest, RedrawOnlyWhenSomethingVisibleReallyChanges) {
  Object* o = sprite("s", 0);
  auto* sr = o->getComponent<engine::SpriteRenderer>();
  Object* l = Object::create("l");
  l->addComponent<engine::RectTransform>();
  auto* text = l->addComponent<engine::Text>();
  text->setText("7");
  eng.step(0.016f);
  // Drawing also clears the flag. The check after the no-change calls relies on this, as nothing
  // else clears it in between.
  EXPECT_TRUE(null.drawIfNeeded());
  eng.step(0.016f);
  EXPECT_FALSE(null.drawIfNeeded()) << "an idle frame draws nothing";
  // Setting values to what they are marks nothing.
  o->transform().setLocalPosition({0, 0, 0});
  sr->setColor(engine::Color::white());
  text->setText("7");
  o->setActive(true);
  EXPECT_FALSE(eng.needsRedraw());
  // Real changes do.
  struct Change {
    const char* what;
    std::function<void()> fn;
  };
  // The order matters: position, scale and colour need the sprite active, so they come before the
  // entry that deactivates it, and the text changes before it is disabled. The sprite stays
  // inactive for the checks after the loop.
  const Change changes[] = {
      {"position",
       [&] {
         o->transform().setLocalPosition({1, 0, 0});
       }},
      {"scale",
       [&] {
         o->transform().setLocalScale({2, 2, 1});
       }},
      {"colour", [&] { sr->setColor(engine::Color::red()); }},
      {"text", [&] { text->setText("8"); }},
      {"active", [&] { o->setActive(false); }},
      {"enabled", [&] { text->setEnabled(false); }},
      {"window", [&] { eng.setWindowSize(800, 600); }},
  };
  for (const Change& c : changes) {
    eng.clearRedraw();
    c.fn();
    EXPECT_TRUE(eng.needsRedraw()) << c.what;
  }
  // Changes inside an inactive subtree are not seen, so they mark nothing.
  eng.clearRedraw();
  o->transform().setLocalPosition({3, 3, 0});
  sr->setColor(engine::Color::black());
  EXPECT_FALSE(eng.needsRedraw());
  // The changes made while inactive were not marked, so activation itself has to raise the flag;
  // the single frame that follows shows them all.
  int drawn = null.framesDrawn();
  o->setActive(true);
  EXPECT_TRUE(null.drawIfNeeded());
  EXPECT_EQ(null.framesDrawn(), drawn + 1);
}

TEST_F(DrawListTest, ChangesOffScreenMarkNothing) {
  // No camera: the 540x960 window shows world x in -2.8125..2.8125 and y in -5..5.
  Object* far = sprite("far", 0);
  far->transform().setPosition({20, 0, 0});  // a panel one screen to the right
  Object* panel = Object::create("all_game");
  panel->transform().setPosition({20, 0, 0});
  Object* label = Object::create("timeTxt", panel);
  // One unit wide, so with the panel at x = 20 or 19 the label stays far beyond the window's edge
  // at 2.8125.
  label->addComponent<engine::RectTransform>(engine::Vec2{1, 1});
  auto* text = label->addComponent<engine::Text>();
  auto* sr = far->getComponent<engine::SpriteRenderer>();
  struct Step {
    const char* what;
    std::function<void()> fn;
    bool marks;
  };
  // Each step starts from the state the previous one left, so the entries cannot be reordered
  // freely. Colour marks on screen only because the sprite was just moved to x = 2.5. Moving it
  // away to 40 marks too, since the place it leaves must be repainted.
  const Step steps[] = {
      {"colour off screen", [&] { sr->setColor(engine::Color::red()); }, false},
      {"text off screen", [&] { text->setText("119"); }, false},
      {"move off screen to off screen",
       [&] {
         far->transform().setPosition({30, 0, 0});
       },
       false},
      {"panel slide that stays off screen",
       [&] {
         panel->transform().setPosition({19, 0, 0});
       },
       false},
      {"disable off screen", [&] { sr->setEnabled(false); }, false},
      {"enable off screen", [&] { sr->setEnabled(true); }, false},
      {"move onto the screen",
       [&] {
         far->transform().setPosition({2.5f, 0, 0});
       },
       true},
      {"colour on screen", [&] { sr->setColor(engine::Color::black()); }, true},
      {"move off the screen",
       [&] {
         far->transform().setPosition({40, 0, 0});
       },
       true},
      {"panel slides in",
       [&] {
         panel->transform().setPosition({0, 0, 0});
       },
       true},
      {"text on screen", [&] { text->setText("118"); }, true},
  };
  for (const Step& st : steps) {
    eng.clearRedraw();
    st.fn();
    EXPECT_EQ(eng.needsRedraw(), st.marks) << st.what;
  }
  // A camera move changes everything.
  Object* cam = Object::create("gameCam");
  auto* c = cam->addComponent<engine::Camera>();
  // Cleared after the camera is added, so that only the move can raise the flag.
  eng.clearRedraw();
  cam->transform().setPosition({0, 0, -10});
  EXPECT_TRUE(eng.needsRedraw());
  eng.clearRedraw();
  // Going from 5 to 4 shrinks the visible height from 10 to 8 units, which shifts everything on
  // screen though no object moved.
  c->setOrthographicSize(4);
  EXPECT_TRUE(eng.needsRedraw());
}

TEST_F(DrawListTest, MaterialColourMarksOnlyOnChange) {
  engine::Material m;
  eng.clearRedraw();
  m.setColor("_Color", engine::Color::white());  // reads white already
  EXPECT_FALSE(eng.needsRedraw());
  // No renderer uses this material, yet a real change of value marks all the same.
  m.setColor("_Color", engine::Color::red());
  EXPECT_TRUE(eng.needsRedraw());
  EXPECT_EQ(m.getColor("_Color"), engine::Color::red());
  // A name that was never set reads white, and setting one name leaves the others alone.
  EXPECT_EQ(m.getColor("_Other"), engine::Color::white());
}

TEST(SoundSourceTest, PlaysForClipLengthLoopsUntilStoppedStopsWhenDestroyed) {
  engine::Engine eng;
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = "click";
  clip->length = 0.25f;
  Object* o = Object::create("music");
  auto* once = o->addComponent<engine::SoundSource>();
  once->clip = clip;
  once->play();
  auto* loop = o->addComponent<engine::SoundSource>();
  loop->clip = clip;
  loop->loop = true;
  // The second play on this device, hence voice 2, the number asked about after the source is
  // destroyed.
  loop->play();
  EXPECT_TRUE(once->isPlaying());
  // Three steps make 0.3 s, just past the 0.25 s clip: the one-shot is over, and the loop has gone
  // round once.
  for (int i = 0; i < 3; ++i) eng.step(0.1f);
  EXPECT_FALSE(once->isPlaying()) << "a one-shot ends after its clip's length";
  EXPECT_TRUE(loop->isPlaying());
  auto* silent = dynamic_cast<engine::SilentAudio*>(&eng.audio());
  ASSERT_NE(silent, nullptr);
  // Two entries, not three: going round again does not count as a new play.
  EXPECT_EQ(silent->played(), (std::vector<std::string>{"click", "click"}));
  // Destroys only this component, not its object, and takes effect in the step that follows; the
  // other source remains.
  engine::destroy(loop);
  eng.step(0.1f);
  EXPECT_EQ(o->getComponents<engine::SoundSource>().size(), 1u);
  // The destroyed source's voice is gone: the device plays nothing now.
  EXPECT_FALSE(silent->isPlaying(2));
  auto* none = o->addComponent<engine::SoundSource>();
  none->play();  // no clip: nothing
  EXPECT_FALSE(none->isPlaying());
}

}  // namespace
