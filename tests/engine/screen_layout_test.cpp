// Canvas shape per window, anchored rectangles, parked panels and slides across resizes, safe areas.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/screen_layout.h"
#include "engine/tween.h"

namespace {

using engine::Anchors;
using engine::Object;
using engine::RectTransform;
using engine::Vec2;

// The tests lay out a screen for a window size, change the window or its safe insets, and compare
// the resulting rectangles with values worked out by hand. The first part checks the canvas
// against the window through a camera; the rest hangs anchored rectangles under the canvas of a
// small Screen helper and resizes through its engine. Rectangles are given in reference pixels,
// with y pointing up and the parent's centre as origin, so a 1080 x 1920 canvas runs from -540 to
// 540 and from -960 to 960. A layout change takes effect within the setter call, so most checks
// follow without a frame step.
struct ShapeCase {
  int w, h;
  Vec2 canvas;
};
// GoogleTest finds this by the argument's type and uses it to print the parameter; without it a
// failing case would be shown as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class CanvasShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(CanvasShape, TakesTheWindowShapeAndCoversIt) {
  const ShapeCase c = GetParam();
  engine::Engine eng;
  Object* cam = Object::create("gameCam");
  cam->transform().setPosition({0, 0, -10});
  auto* camera = cam->addComponent<engine::Camera>();
  eng.setWindowSize(c.w, c.h);
  const Vec2 size = engine::canvasSize(c.w, c.h);
  EXPECT_NEAR(size.x, c.canvas.x, 0.01);
  EXPECT_NEAR(size.y, c.canvas.y, 0.01);
  Object* canvas = engine::Scenes::activeScene()->canvas();
  auto* rt = canvas->getComponent<RectTransform>();
  EXPECT_NEAR(rt->size().x, c.canvas.x, 0.01);
  EXPECT_NEAR(rt->size().y, c.canvas.y, 0.01);
  // The canvas's corners land on the window's corners: nothing of the window lies outside it.
  const auto corners = rt->worldCorners();
  // Corner 1 is the top left and corner 3 the bottom right. Screen points count y downwards from
  // the top of the window, the opposite of canvas coordinates.
  const engine::Vec3 topLeft = camera->worldToScreenPoint(corners[1]);
  const engine::Vec3 bottomRight = camera->worldToScreenPoint(corners[3]);
  EXPECT_NEAR(topLeft.x, 0, 0.01);
  EXPECT_NEAR(topLeft.y, 0, 0.01);
  EXPECT_NEAR(bottomRight.x, c.w, 0.01);
  EXPECT_NEAR(bottomRight.y, c.h, 0.01);
  const engine::Rect view = camera->worldView();
  // The camera works in world units, so the canvas size is divided by the reference pixels per
  // unit.
  EXPECT_NEAR(view.width, c.canvas.x / engine::kReferencePixelsPerUnit, 1e-3);
  EXPECT_NEAR(view.height, c.canvas.y / engine::kReferencePixelsPerUnit, 1e-3);
}

// The expected sizes keep the short side at 1080 or more and the long side at 1920 or more, with
// one scale for both. A 360 x 780 window is scaled by 1080 / 360 = 3 to 1080 x 2340. For 820 x
// 1180 the long side decides: 1920 / 1180 = 1.627 makes the width 1334.237.
INSTANTIATE_TEST_SUITE_P(Windows, CanvasShape,
                         ::testing::Values(ShapeCase{540, 960, {1080, 1920}}, ShapeCase{360, 640, {1080, 1920}},
                                           ShapeCase{360, 780, {1080, 2340}}, ShapeCase{412, 915, {1080, 2398.544f}},
                                           ShapeCase{820, 1180, {1334.237f, 1920}},
                                           ShapeCase{1180, 820, {1920, 1334.237f}}, ShapeCase{780, 360, {2340, 1080}},
                                           ShapeCase{640, 360, {1920, 1080}}));

// A canvas of the window's shape with a header, a footer and a middle that fills what is between.
struct Screen {
  engine::Engine eng;
  Object* canvas;
  Object* header;
  Object* footer;
  Object* middle;
  explicit Screen(int w, int h) {
    eng.setWindowSize(w, h);
    canvas = engine::Scenes::activeScene()->canvas();
    header = rectUnder(canvas);
    // Both anchors lie on the top edge, so the width follows the parent while the offsets fix the
    // height at 200.
    header->getComponent<RectTransform>()->setAnchors({{0, 1}, {1, 1}, {0, -200}, {0, 0}});
    footer = rectUnder(canvas);
    // A fixed size hung from the middle of the bottom edge, with its centre 100 above that edge.
    footer->getComponent<RectTransform>()->setAnchors(Anchors::fixed({0.5f, 0}, {600, 150}, {0, 100}));
    middle = rectUnder(canvas);
    // Anchored to all four edges with margins of 40 at the sides, 250 below and 200 above: on a
    // canvas 1920 high it is 1920 - 450 = 1470 high.
    middle->getComponent<RectTransform>()->setAnchors({{0, 0}, {1, 1}, {40, 250}, {-40, -200}});
  }
  static Object* rectUnder(Object* parent) {
    Object* o = Object::create("r", parent);
    o->addComponent<RectTransform>(Vec2{10, 10});
    return o;
  }
  // The rectangle is relative to the object's own origin, so the local position is added to get
  // the lower left corner in the parent's coordinates. Scale is not taken into account.
  static engine::Rect inParent(Object* o) {
    const auto* rt = o->getComponent<RectTransform>();
    const engine::Rect r = rt->rect();
    const engine::Vec3 p = o->transform().localPosition();
    return {p.x + r.x, p.y + r.y, r.width, r.height};
  }
};

void expectRect(const engine::Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 0.01);
  EXPECT_NEAR(r.y, y, 0.01);
  EXPECT_NEAR(r.width, w, 0.01);
  EXPECT_NEAR(r.height, h, 0.01);
}

TEST(Anchors, FollowTheParentOnEveryResize) {
  Screen s(540, 960);  // canvas 1080 x 1920, centred: x from -540, y from -960
  expectRect(Screen::inParent(s.header), -540, 760, 1080, 200);
  expectRect(Screen::inParent(s.footer), -300, -960 + 100 - 75, 600, 150);
  expectRect(Screen::inParent(s.middle), -500, -710, 1000, 1470);
  s.eng.setWindowSize(360, 780);  // 1080 x 2340: the header at the new top, the middle takes the height
  expectRect(Screen::inParent(s.header), -540, 970, 1080, 200);
  expectRect(Screen::inParent(s.footer), -300, -1170 + 100 - 75, 600, 150);
  expectRect(Screen::inParent(s.middle), -500, -920, 1000, 1890);
  s.eng.setWindowSize(780, 360);  // 2340 x 1080
  expectRect(Screen::inParent(s.header), -1170, 340, 2340, 200);
  // 2340 - 80 = 2260 wide and 1080 - 450 = 630 high, starting at -1170 + 40 and -540 + 250.
  expectRect(Screen::inParent(s.middle), -1130, -290, 2260, 630);
  // Back again: exactly where it started.
  s.eng.setWindowSize(540, 960);
  // The numbers of the first layout must return exactly, so resizes may not add up or lose
  // anything on the way.
  expectRect(Screen::inParent(s.middle), -500, -710, 1000, 1470);
}

TEST(Anchors, NestedRectanglesFollowTheirAnchoredParent) {
  Screen s(540, 960);
  Object* inner = Screen::rectUnder(s.middle);
  inner->getComponent<RectTransform>()->setAnchors(Anchors::fixed({1, 0}, {100, 100}, {-50, 50}));
  // Positions count from the centre of the middle, which is 1000 x 1470, so its lower right corner
  // is at (500, -735) and not at the canvas's corner.
  EXPECT_NEAR(inner->transform().localPosition().x, 500 - 50, 0.01);
  EXPECT_NEAR(inner->transform().localPosition().y, -735 + 50, 0.01);
  s.eng.setWindowSize(780, 360);
  EXPECT_NEAR(inner->transform().localPosition().x, 1130 - 50, 0.01);
}

TEST(Anchors, AParkedPanelStaysOneParentWidthAside) {
  Screen s(540, 960);
  Object* panel = Screen::rectUnder(s.canvas);
  panel->getComponent<RectTransform>()->setAnchors(Anchors::stretch());
  // The offset equals one canvas width. On a resize it is carried over as that share of the
  // parent, so 1080 of 1080 becomes 2340 of 2340 and later 1080 again.
  panel->transform().setLocalPosition({1080, 0, 0});  // parked off screen to the right
  s.eng.setWindowSize(780, 360);
  EXPECT_NEAR(panel->transform().localPosition().x, 2340, 0.01);
  EXPECT_NEAR(panel->getComponent<RectTransform>()->size().x, 2340, 0.01);
  s.eng.setWindowSize(360, 780);
  EXPECT_NEAR(panel->transform().localPosition().x, 1080, 0.01);
  EXPECT_NEAR(panel->transform().localPosition().y, 0, 0.01);
}

TEST(Anchors, ASlideUnderWayEndsAndLandsAtTheNewWidth) {
  Screen s(540, 960);
  Object* panel = Screen::rectUnder(s.canvas);
  panel->getComponent<RectTransform>()->setAnchors(Anchors::stretch());
  bool done = false;
  engine::Tweens::moveLocal(panel, {-1080, 0, 0}, 1.0f).setOnComplete([&] { done = true; });
  s.eng.step(0.1f);
  s.eng.step(0.3f);
  ASSERT_FALSE(done);
  // Makes sure the slide has begun and is not over; otherwise the resize below would test a panel
  // at rest.
  ASSERT_LT(panel->transform().localPosition().x, 0);
  s.eng.setWindowSize(1180, 820);
  EXPECT_TRUE(done) << "the slide ends at once, its completion runs";
  EXPECT_FALSE(engine::Tweens::isTweening(panel));
  // The target was one canvas width to the left, so it becomes -1920 on the new canvas and not the
  // -1080 the tween was given.
  EXPECT_NEAR(panel->transform().localPosition().x, -engine::canvasSize(1180, 820).x, 0.01);
  // A further frame shows that no leftover of the tween moves the panel again.
  s.eng.step(0.5f);
  EXPECT_NEAR(panel->transform().localPosition().x, -engine::canvasSize(1180, 820).x, 0.01);
}

TEST(Anchors, SafeAreaKeepsControlsClearOfTheInsets) {
  Screen s(360, 780);  // one window pixel is three reference pixels
  Object* safe = Screen::rectUnder(s.canvas);
  Anchors a = Anchors::stretch();
  a.insideSafeArea = true;
  safe->getComponent<RectTransform>()->setAnchors(a);
  Object* bar = Screen::rectUnder(safe);
  bar->getComponent<RectTransform>()->setAnchors(Anchors::fixed({0.5f, 0}, {600, 150}, {0, 0}, {0.5f, 0}));
  expectRect(Screen::inParent(safe), -540, -1170, 1080, 2340);
  // The first value is the top inset and the third the bottom one, in window pixels. Times three
  // they are 132 and 102 reference pixels, which leaves 2340 - 234 = 2106 of the height.
  s.eng.setSafeInsets({44, 0, 34, 0});
  expectRect(Screen::inParent(safe), -540, -1170 + 102, 1080, 2340 - 132 - 102);
  EXPECT_NEAR(Screen::inParent(bar).y, -(2340 - 234) / 2.0f, 0.01) << "the bar's bottom edge sits on the inset";
  EXPECT_EQ(s.eng.safeInsets(), (engine::SafeInsets{44, 0, 34, 0}));
  // Nonsense from the page counts as no inset, and clears the old ones.
  s.eng.setSafeInsets({NAN, -5, INFINITY, 0});
  EXPECT_EQ(s.eng.safeInsets(), (engine::SafeInsets{}));
  expectRect(Screen::inParent(safe), -540, -1170, 1080, 2340);
}

TEST(Anchors, ContentTooTallForTheSafeAreaShrinksToFitInsteadOfBeingCut) {
  Screen s(360, 640);  // canvas 1080 x 1920; insets leave 1686 of its height
  Object* frame = Screen::rectUnder(s.canvas);
  Anchors a = Anchors::stretch();
  a.insideSafeArea = true;
  // The height left by the insets below is smaller than this minimum, and that is what triggers
  // the scaling.
  a.minSize = {1080, 1920};
  frame->getComponent<RectTransform>()->setAnchors(a);
  EXPECT_NEAR(frame->transform().localScale().x, 1, 1e-6);
  s.eng.setSafeInsets({44, 0, 34, 0});
  // 1686 / 1920 = 0.878. The same factor applies to both axes, so the frame is laid out 1080 /
  // 0.878, about 1230, wide to fill the area's width once scaled.
  const float fit = (1920 - 234) / 1920.0f;
  EXPECT_NEAR(frame->transform().localScale().x, fit, 1e-5);
  EXPECT_NEAR(frame->transform().localScale().y, fit, 1e-5);
  const Vec2 size = frame->getComponent<RectTransform>()->size();
  EXPECT_NEAR(size.y, 1920, 0.01) << "laid out at least as tall as its content";
  EXPECT_NEAR(size.x * fit, 1080, 0.01) << "and as wide as the area once scaled";
  // Its drawn top and bottom are the safe area's.
  const auto corners = frame->getComponent<RectTransform>()->worldCorners();
  const float ppu = engine::kReferencePixelsPerUnit;
  // World corners include the scale, unlike size(), so this is where the frame is actually drawn:
  // from -858 to 828.
  EXPECT_NEAR(corners[1].y * ppu, 960 - 132, 0.05);
  EXPECT_NEAR(corners[0].y * ppu, -960 + 102, 0.05);
  s.eng.setWindowSize(360, 780);  // tall enough again: no shrinking
  EXPECT_NEAR(frame->transform().localScale().x, 1, 1e-6);
  EXPECT_NEAR(frame->getComponent<RectTransform>()->size().y, 2340 - 234, 0.01);
}

TEST(Anchors, LandscapeAnchorsApplyOnLandscapeWindowsOnly) {
  Screen s(540, 960);
  Object* side = Screen::rectUnder(s.canvas);
  // The first anchors serve portrait windows and the second, optional ones landscape windows. In
  // landscape the centre sits 150 from the left edge, so the left side is at -1170 + 150 - 150 =
  // -1170.
  side->getComponent<RectTransform>()->setAnchors(Anchors::fixed({0.5f, 1}, {300, 100}, {0, -50}),
                                                  Anchors::fixed({0, 0.5f}, {300, 100}, {150, 0}));
  expectRect(Screen::inParent(side), -150, 960 - 100, 300, 100);
  s.eng.setWindowSize(780, 360);
  expectRect(Screen::inParent(side), -1170, -50, 300, 100);
  s.eng.setWindowSize(360, 780);
  expectRect(Screen::inParent(side), -150, 1170 - 100, 300, 100);
}

// Counts the layout messages its object receives.
class LayoutListener : public engine::Component {
 public:
  int count = 0;
  void awake() override {
    onMessage(std::string(engine::kScreenLayoutMessage), [this] { ++count; });
  }
};

TEST(Anchors, EveryLayoutChangeIsAnnouncedOnce) {
  Screen s(540, 960);
  // The listener sits two levels below the canvas, so the message has to reach nested objects and
  // not just the canvas's children.
  auto* listener = Screen::rectUnder(s.middle)->addComponent<LayoutListener>();
  s.eng.step(0.01f);
  s.eng.setWindowSize(540, 960);
  EXPECT_EQ(listener->count, 0) << "the same size is no change";
  s.eng.setWindowSize(960, 540);
  EXPECT_EQ(listener->count, 1);
  // The window keeps its size here: a change of the insets alone counts as a layout change, while
  // setting equal insets again does not.
  s.eng.setSafeInsets({0, 30, 0, 30});
  EXPECT_EQ(listener->count, 2);
  s.eng.setSafeInsets({0, 30, 0, 30});
  EXPECT_EQ(listener->count, 2);
}

}  // namespace
