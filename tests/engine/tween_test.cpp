// Tweens: easing curves at known points, delay, completion once, unscaled time, dying with the target.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/tween.h"

namespace {

using engine::Ease;
using engine::Object;
using engine::Tweens;
using engine::Vec3;

// The reference formulas written out independently (t in 0..1, start 0, change 1).
double refOutBounce(double t) {
  // The factor 7.5625 is 2.75 squared, so this first arc climbs from 0 to exactly 1 at t = 1 /
  // 2.75.
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) {
    // Shifts t so that 0 is the middle of the second arc, where the curve dips to 0.75. At t = 0.5
    // the shifted value is about -0.04545, which gives 0.015625 + 0.75 = 0.765625, the hand value
    // in the table below.
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    // The third arc is 0.5 / 2.75 wide, so at either edge the square adds 0.0625 to the floor of
    // 0.9375 and the curve meets its neighbours at 1.
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}
double refOutElastic(double t) {
  // The end needs its own case: at t = 1 the formula below gives 1 + sin(pi/6) / 1024, about
  // 1.0005, which is further off than the 2e-5 the test allows.
  if (t == 0 || t == 1) return t;
  return std::pow(2, -10 * t) * std::sin((t - 0.075) * (2 * std::numbers::pi) / 0.3) + 1;
}
// Without the special case the curve would stop at 1 - 1/1024 and never quite arrive at 1.
double refOutExpo(double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }

struct EaseCase {
  Ease ease;
  double t;
  double expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EaseCase. Without it a failing parameter is printed as raw bytes.
void PrintTo(const EaseCase& c, std::ostream* os) {
  *os << "ease " << static_cast<int>(c.ease) << " at t=" << c.t << " -> " << c.expected;
}

class EaseAt : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseAt, MatchesStandardFormula) {
  const EaseCase c = GetParam();
  // The expected values are computed in double while the engine takes a float, so the tolerance
  // leaves room for single-precision rounding.
  EXPECT_NEAR(engine::ease(c.ease, static_cast<float>(c.t)), c.expected, 2e-5) << "t=" << c.t;
}

// OutElastic at 0.25 is listed twice, once with a value worked out by hand and once from
// refOutElastic, so a slip in the reference formula fails here too.
INSTANTIATE_TEST_SUITE_P(
    KnownPoints, EaseAt,
    ::testing::Values(
        // Hand-checked values of each branch of the bounce.
        EaseCase{Ease::OutBounce, 0.2, 7.5625 * 0.04}, EaseCase{Ease::OutBounce, 0.5, 0.765625},
        EaseCase{Ease::OutBounce, 0.8, refOutBounce(0.8)}, EaseCase{Ease::OutBounce, 0.95, refOutBounce(0.95)},
        EaseCase{Ease::OutBounce, 1.0, 1.0},
        // The elastic overshoots above 1 early on, then settles.
        EaseCase{Ease::OutElastic, 0.0, 0.0}, EaseCase{Ease::OutElastic, 0.1, 1.25},  // 1 + sin(pi/6) / 2
        EaseCase{Ease::OutElastic, 0.25, 1 - 0.5 * std::pow(2.0, -2.5)},              // sin(7pi/6) = -1/2
        EaseCase{Ease::OutElastic, 0.7, refOutElastic(0.7)}, EaseCase{Ease::OutElastic, 0.25, refOutElastic(0.25)},
        EaseCase{Ease::OutElastic, 0.5, refOutElastic(0.5)}, EaseCase{Ease::OutElastic, 1.0, 1.0},
        EaseCase{Ease::OutExpo, 0.1, 0.5}, EaseCase{Ease::OutExpo, 0.5, 1 - 1.0 / 32},
        EaseCase{Ease::OutExpo, 0.9, refOutExpo(0.9)}, EaseCase{Ease::OutExpo, 1.0, 1.0},
        // The default ease is easeOutQuad: t(2 - t).
        EaseCase{Ease::Default, 0.5, 0.75}, EaseCase{Ease::OutQuad, 0.25, 0.4375}, EaseCase{Ease::Linear, 0.3, 0.3}));

TEST(EaseShape, ElasticOvershootsAndInputIsClamped) {
  EXPECT_GT(engine::ease(Ease::OutElastic, 0.1f), 1.0f);
  // Unclamped, the formulas would run far off: the last bounce arc gives 9.25 at t = 2, and the
  // exponential gives 1 - 1024 = -1023 at t = -1.
  EXPECT_EQ(engine::ease(Ease::OutBounce, 2.0f), 1.0f);
  EXPECT_EQ(engine::ease(Ease::OutExpo, -1.0f), 0.0f);
}

// GoogleTest builds a new fixture for each test, so an Engine exists before the body creates
// objects or tweens. The tests pass frame lengths to eng.step themselves and wait for no real
// time.
class TweenTest : public ::testing::Test {
 protected:
  engine::Engine eng;
};

TEST_F(TweenTest, ValueTweenStepsEachFrameAndCompletesOnce) {
  std::vector<float> seen;
  int done = 0;
  Tweens::value(0, 10, 0.5f, [&](float v) { seen.push_back(v); }).setEase(Ease::Linear).setOnComplete([&] { ++done; });
  // Five frames of 0.1 s use up the 0.5 s and give 2, 4, 6, 8, 10. The three extra frames would
  // show a repeated update or a second completion.
  for (int i = 0; i < 8; ++i) eng.step(0.1f);
  ASSERT_EQ(seen.size(), 5u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], 2.0f * (i + 1), 1e-4);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Tweens::count(), 0);
}

// Frames of 1/60 s summed in float fall just short of 1 s after sixty: the end (which lets a screen take
// presses again) came a frame after the last step had already drawn the end value.
TEST_F(TweenTest, ATweenEndsInTheFrameThatReachesItsDuration) {
  for (const float seconds : {0.2f, 0.4f, 1.0f, 3.0f}) {
    for (const int fps : {30, 60, 120}) {
      const float dt = 1.0f / static_cast<float>(fps);
      // Rounds because the float product may land just beside the whole number; 0.2 s at 30 fps
      // must give 6 frames.
      const int frames = static_cast<int>(std::lround(seconds * static_cast<float>(fps)));
      int done = 0;
      Tweens::value(0, 1, seconds).setOnComplete([&] { ++done; });
      // Counting from 1 runs one frame fewer than the duration needs, 5 of 6 in that case, so the
      // completion must still be outstanding.
      for (int i = 1; i < frames; ++i) eng.step(dt);
      EXPECT_EQ(done, 0) << seconds << " s at " << fps << " fps ended early";
      eng.step(dt);
      EXPECT_EQ(done, 1) << seconds << " s at " << fps << " fps did not end in frame " << frames;
      while (Tweens::count() > 0) eng.step(dt);  // a late one ends before its counter goes
    }
  }
}

TEST_F(TweenTest, DelayHoldsTheStartAndCarriesTheRestOfTheFrame) {
  std::vector<float> seen;
  Tweens::value(0, 1, 0.4f, [&](float v) { seen.push_back(v); }).setEase(Ease::Linear).setDelay(0.25f);
  eng.step(0.1f);
  eng.step(0.1f);
  EXPECT_TRUE(seen.empty());
  eng.step(0.1f);  // 0.05 of this frame is past the delay
  ASSERT_EQ(seen.size(), 1u);
  // Three frames make 0.3 s, of which 0.05 s lies past the delay of 0.25 s: 0.05 / 0.4 = 0.125.
  // Dropping the remainder of the frame would give 0 here.
  EXPECT_NEAR(seen[0], 0.125f, 1e-4);
}

TEST_F(TweenTest, MoveAndScaleTweensTakeStartWhenTheyBegin) {
  Object* o = Object::create("panel");
  o->transform().setLocalPosition({1, 0, 0});
  int done = 0;
  Tweens::moveLocal(o, {3, 2, 0}, 0.2f).setEase(Ease::Linear).setDelay(0.1f).setOnComplete([&] { ++done; });
  o->transform().setLocalPosition({2, 0, 0});  // moved before the tween begins: it starts from here
  // This frame uses up exactly the 0.1 s delay, so the object has not moved yet.
  eng.step(0.1f);
  EXPECT_EQ(o->transform().localPosition(), (Vec3{2, 0, 0}));
  eng.step(0.1f);
  // Halfway from x = 2 to 3 is 2.5; a start captured when the tween was created, at x = 1, would
  // give 2.
  EXPECT_NEAR(o->transform().localPosition().x, 2.5f, 1e-5);
  EXPECT_NEAR(o->transform().localPosition().y, 1.0f, 1e-5);
  eng.step(0.1f);
  EXPECT_EQ(o->transform().localPosition(), (Vec3{3, 2, 0}));
  EXPECT_EQ(done, 1);

  Tweens::scale(o, {0, 0, 0}, 0.4f).setIgnoreTimeScale();
  engine::Time::setTimeScale(0);  // unscaled tweens run in a paused game
  for (int i = 0; i < 4; ++i) eng.step(0.1f);
  EXPECT_EQ(o->transform().localScale(), (Vec3{0, 0, 0}));
}

TEST_F(TweenTest, ScaledTweenWaitsWhilePaused) {
  Object* o = Object::create("o");
  Tweens::moveLocal(o, {1, 0, 0}, 0.1f);
  engine::Time::setTimeScale(0);
  // The tween needs a single 0.1 s frame, so any leak of unscaled time into it would show at once.
  for (int i = 0; i < 3; ++i) eng.step(0.1f);
  EXPECT_EQ(o->transform().localPosition(), (Vec3{0, 0, 0}));
  engine::Time::setTimeScale(1);
  eng.step(0.1f);
  EXPECT_EQ(o->transform().localPosition(), (Vec3{1, 0, 0}));
}

TEST_F(TweenTest, WorldMoveUnderScaledParent) {
  Object* parent = Object::create("p");
  parent->transform().setLocalScale({2, 2, 1});
  parent->transform().setLocalPosition({1, 1, 0});
  Object* o = Object::create("o", parent);
  Tweens::move(o, {5, -3, 0}, 0.1f);
  eng.step(0.1f);
  EXPECT_NEAR(o->transform().position().x, 5, 1e-5);
  EXPECT_NEAR(o->transform().position().y, -3, 1e-5);
  // The tween's target is in world space: the parent's offset of 1 and scale of 2 turn world x = 5
  // into local (5 - 1) / 2 = 2.
  EXPECT_NEAR(o->transform().localPosition().x, 2, 1e-5);
}

TEST_F(TweenTest, TargetDestroyedStopsWithoutCallbacks) {
  Object* o = Object::create("piece");
  int done = 0, steps = 0;
  // Both tweens on the object share the two counters, so each frame in which both run adds 2 to
  // steps.
  Tweens::scale(o, {0, 0, 0}, 0.4f).setOnComplete([&] { ++done; }).setOnUpdate([&](float) { ++steps; });
  Tweens::valueTo(
      o, {.from = 0, .to = 1, .time = 0.4f, .onUpdate = [&](float) { ++steps; }, .onComplete = [&] { ++done; }});
  eng.step(0.1f);
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(Tweens::isTweening(o));
  engine::destroy(o);
  // Six more frames outlast the 0.3 s both tweens had left, so a survivor would have completed and
  // raised done.
  for (int i = 0; i < 6; ++i) eng.step(0.1f);
  EXPECT_EQ(steps, 4) << "both step in the frame of the destroy (it happens at the frame's end), then stop";
  EXPECT_EQ(done, 0);
  EXPECT_EQ(Tweens::count(), 0);
}

TEST_F(TweenTest, CompletionCanStartAnotherTweenAndCancelIsSilent) {
  Object* o = Object::create("o");
  int chained = 0;
  Tweens::moveLocalX(o, 1, 0.1f).setOnComplete([&] {
    // Starts a tween from inside another's completion callback. The new one gets its whole 0.1 s
    // in the next frame, so one more step finishes it.
    Tweens::moveLocalY(o, 2, 0.1f).setOnComplete([&] { ++chained; });
  });
  eng.step(0.1f);
  EXPECT_NEAR(o->transform().localPosition().x, 1, 1e-6);
  eng.step(0.1f);
  EXPECT_NEAR(o->transform().localPosition().y, 2, 1e-6);
  EXPECT_EQ(chained, 1);
  int done = 0;
  auto t = Tweens::value(0, 1, 1.0f).setOnComplete([&] { ++done; });
  EXPECT_TRUE(t.alive());
  t.cancel();
  EXPECT_FALSE(t.alive());
  Tweens::scale(o, {2, 2, 2}, 1).setOnComplete([&] { ++done; });
  Tweens::cancel(o);
  // Twelve frames are 1.2 s, longer than either cancelled 1 s tween, so done would rise if a
  // cancel had failed or had reported completion.
  for (int i = 0; i < 12; ++i) eng.step(0.1f);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(o->transform().localScale(), (Vec3{1, 1, 1}));
}

TEST_F(TweenTest, TweenMadeDuringFrameBeginsNextFrame) {
  // The made flag limits this component to one tween. Its seen pointer has no default and must be
  // set before the first step calls update.
  struct Maker : engine::Component {
    std::vector<float>* seen;
    bool made = false;
    void update() override {
      if (made) return;
      made = true;
      Tweens::value(0, 1, 0.2f, [this](float v) { seen->push_back(v); }).setEase(Ease::Linear);
    }
  };
  std::vector<float> seen;
  Object::create("m")->addComponent<Maker>()->seen = &seen;
  eng.step(0.1f);  // made in this frame's update
  EXPECT_TRUE(seen.empty());
  eng.step(0.1f);
  eng.step(0.1f);
  // Exact comparison works because 0.2f is exactly twice 0.1f, so the first step lands on 0.5
  // without rounding error.
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
}

}  // namespace

namespace {

TEST(TweenArgs, NamedArgumentsAndVectorValues) {
  engine::Engine eng;
  engine::Time::setTimeScale(0);  // only the unscaled fade runs
  std::vector<float> fade;
  int over = 0;
  // With a null target the tween belongs to no object, and the argument struct sets in one go what
  // the other tests chain through setters.
  Tweens::valueTo(nullptr, {.from = 1,
                            .to = 0,
                            .time = 0.2f,
                            .ease = Ease::Linear,
                            .ignoreTimeScale = true,
                            .onUpdate = [&](float v) { fade.push_back(v); },
                            .onComplete = [&] { ++over; }});
  std::vector<Vec3> path;
  Tweens::value(Vec3{0, 0, 0}, Vec3{2, 4, 0}, 0.2f, [&](Vec3 v) { path.push_back(v); }).setEase(Ease::Linear);
  // The fade needs two frames; the third checks that it neither updates nor completes again.
  for (int i = 0; i < 3; ++i) eng.step(0.1f);
  EXPECT_EQ(fade, (std::vector<float>{0.5f, 0.0f}));
  EXPECT_EQ(over, 1);
  EXPECT_TRUE(path.empty()) << "scaled time stands still";
  engine::Time::setTimeScale(1);
  eng.step(0.1f);
  eng.step(0.1f);
  ASSERT_EQ(path.size(), 2u);
  EXPECT_NEAR(path[0].y, 2, 1e-5);
  EXPECT_EQ(path[1], (Vec3{2, 4, 0}));
}

}  // namespace
