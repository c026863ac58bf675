// Tests of the leaderboard stand-in: deferred completions, refused sign-in, best scores, the screens.
#include "platform/leaderboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/rect_transform.h"
#include "engine/widgets.h"
#include "platform/leaderboard_store.h"

namespace {

namespace fs = std::filesystem;
using platform::LeaderboardService;
using platform::LeaderboardSettings;

// The preferences, the main-thread queue and the service are shared by the whole process, so the
// constructor resets all three before each test. The destructor body runs before the members are
// destroyed, so the service is reset while eng_ still exists.
class LeaderboardTest : public ::testing::Test {
 protected:
  LeaderboardTest() {
    engine::setLogToStderr(false);
    dir_ = fs::temp_directory_path() / ("leaderboard-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    engine::Prefs::useDirectory(dir_);
    engine::MainThreadQueue::instance().clear();
    LeaderboardService::resetInstance();
    engine::Object* cam = engine::Object::create("gameCam");
    cam->transform().setLocalPosition({0, 0, -10});
    cam->addComponent<engine::Camera>();
  }
  ~LeaderboardTest() override {
    LeaderboardService::resetInstance();
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the whole test run.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Time moves in fixed frames of 1/60 s, so results depend on the number of steps and not on the
  // clock. Deferred completions run inside these steps, so a test has to step before it looks at
  // their results.
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) eng_.step(1.0f / 60.0f);
  }
  // Signs in without a callback and steps once, since the sign-in takes effect only in the next
  // frame. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
  // value.
  LeaderboardService& signedIn() {
    LeaderboardService& s = LeaderboardService::instance();
    s.authenticate(nullptr);
    step();
    EXPECT_TRUE(s.isSignedIn());
    return s;
  }
  static std::string label(engine::Object* screen, const std::string& name) {
    engine::Object* panel = screen->findChild("Panel");
    engine::Object* o = panel ? panel->findChild(name) : nullptr;
    auto* t = o ? o->getComponent<engine::Text>() : nullptr;
    return t ? t->text() : "<none>";
  }
  // Press and release go into separate frames, so one tap takes two steps.
  void tap(float x, float y) {
    eng_.queuePointer({engine::PointerEvent::Type::Press, x, y});
    step();
    eng_.queuePointer({engine::PointerEvent::Type::Release, x, y});
    step();
  }

  fs::path dir_;
  engine::Engine eng_;
};

TEST_F(LeaderboardTest, SignInCompletesOnTheMainThreadAFrameLater) {
  LeaderboardService& service = LeaderboardService::instance();
  int calls = 0;
  bool result = false;
  std::thread::id where;
  // The callback writes to locals by reference, so the frame that runs it has to come before this
  // function returns.
  service.authenticate([&](bool ok) {
    ++calls;
    result = ok;
    where = std::this_thread::get_id();
  });
  EXPECT_EQ(calls, 0) << "never inside the call";
  EXPECT_FALSE(service.isSignedIn());
  step();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(result);
  EXPECT_EQ(where, std::this_thread::get_id());
  EXPECT_TRUE(service.isSignedIn());
  EXPECT_EQ(service.localUser().userName, "You");
}

TEST_F(LeaderboardTest, RefusedSignInLeavesEveryCallWithoutEffect) {
  // Replaces the service before the reference below is taken; one taken earlier would refer to the
  // old instance.
  LeaderboardService::resetInstance({.signInSucceeds = false});
  LeaderboardService& service = LeaderboardService::instance();
  std::vector<bool> results;
  service.authenticate([&](bool ok) { results.push_back(ok); });
  step();
  EXPECT_FALSE(service.isSignedIn());
  service.reportScore(12, "board", [&](bool ok) { results.push_back(ok); });
  service.reportProgress("first_picture", 50.0, [&](bool ok) { results.push_back(ok); });
  // Starting at 99 tells a callback that delivered an empty list, which sets 0, from one that was
  // never called.
  size_t friends = 99, achievements = 99;
  service.loadFriends([&](std::vector<platform::LeaderboardPlayer> f) { friends = f.size(); });
  service.loadAchievements([&](std::vector<platform::Achievement> a) { achievements = a.size(); });
  service.showLeaderboardUI("board");
  service.showAchievementsUI();
  step();
  // Sign-in, score and progress each complete exactly once with false, so callers waiting for an
  // answer still get one.
  EXPECT_EQ(results, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(friends, 0u);
  EXPECT_EQ(achievements, 0u);
  EXPECT_EQ(service.openScreen(), nullptr);
  EXPECT_FALSE(service.bestScore("board").has_value());
  // A second store over the same preferences shows that the refused progress report left nothing
  // on disk.
  EXPECT_TRUE(platform::LeaderboardStore(engine::Prefs::instance()).progress().empty());
}

TEST_F(LeaderboardTest, ReportedScoresKeepTheBestAndSurviveARestart) {
  LeaderboardService& service = signedIn();
  struct Case {
    std::int64_t reported;
    std::int64_t best;
  };
  for (const Case c : {Case{4, 4}, Case{2, 4}, Case{9, 9}, Case{9, 9}, Case{0, 9}}) {
    SCOPED_TRACE(c.reported);
    bool done = false;
    service.reportScore(c.reported, "board", [&](bool ok) { done = ok; });
    // The score is stored during the call and only the completion waits for the next frame, so the
    // new best can be read at once.
    EXPECT_EQ(service.bestScore("board"), c.best) << "written before the completion";
    step();
    EXPECT_TRUE(done);
  }
  EXPECT_FALSE(service.bestScore("other board").has_value());
  // Reopening the preferences and replacing the service stands for a restart. The old service
  // reference must not be used from here on.
  engine::Prefs::useDirectory(dir_);
  LeaderboardService::resetInstance();
  // The new instance has not signed in, so a stored best can be read without signing in.
  EXPECT_EQ(LeaderboardService::instance().bestScore("board"), 9);
}

TEST_F(LeaderboardTest, FriendsAchievementsAndDescriptionsAreSmallLocalLists) {
  LeaderboardService& service = LeaderboardService::instance();
  std::vector<platform::AchievementDescription> descriptions;
  // Descriptions come from the settings and load before sign-in, unlike friends and achievements,
  // which stay empty until then.
  service.loadAchievementDescriptions([&](auto d) { descriptions = std::move(d); });
  step();
  EXPECT_EQ(descriptions.size(), service.settings().achievements.size());
  ASSERT_FALSE(descriptions.empty());
  signedIn();
  service.reportProgress("first_picture", 100.0, nullptr);
  service.reportProgress("ten_pictures", 30.0, nullptr);
  std::vector<platform::LeaderboardPlayer> friends;
  std::vector<platform::Achievement> achievements;
  service.loadFriends([&](auto f) { friends = std::move(f); });
  service.loadAchievements([&](auto a) { achievements = std::move(a); });
  step();
  EXPECT_EQ(friends.size(), service.settings().friends.size());
  // Only the two reported achievements are listed, not every configured one. 100 percent marks the
  // first as completed; 30 leaves the second open.
  ASSERT_EQ(achievements.size(), 2u);
  EXPECT_EQ(achievements[0].id, "first_picture");
  EXPECT_TRUE(achievements[0].completed);
  EXPECT_EQ(achievements[1].id, "ten_pictures");
  EXPECT_DOUBLE_EQ(achievements[1].percentCompleted, 30.0);
  EXPECT_FALSE(achievements[1].completed);
}

TEST_F(LeaderboardTest, CompletionsOfAReplacedServiceAreDropped) {
  int calls = 0;
  LeaderboardService::instance().authenticate([&](bool) { ++calls; });
  // The completion is already queued when its service is replaced. Two frames are more than the
  // single one it would need, so a count of 0 means it was dropped and not just late.
  LeaderboardService::resetInstance();
  step(2);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(LeaderboardService::instance().isSignedIn());
}

// ---- the two screens -------------------------------------------------------------------------

TEST_F(LeaderboardTest, LeaderboardScreenListsTheStoredEntriesBestFirst) {
  LeaderboardService& service = signedIn();
  service.showLeaderboardUI("board");
  engine::Object* screen = service.openScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->name(), "LeaderboardScreen");
  EXPECT_EQ(label(screen, "Title"), "Leaderboard");
  EXPECT_EQ(label(screen, "Line0"), "No scores yet");
  auto* canvas = screen->getComponent<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->mode, engine::Canvas::Mode::Overlay);

  service.reportScore(12, "board", nullptr);
  // The service reports for the local user, so the friend's score goes straight into the store.
  // The screen then shows a display name in place of the id.
  platform::LeaderboardStore(engine::Prefs::instance()).submitScore("board", "friend-1", 20);
  service.showLeaderboardUI("board");
  step();
  EXPECT_EQ(engine::findObjectsOfType<engine::Canvas>().size(), 1u) << "the new screen replaced the old";
  screen = service.openScreen();
  EXPECT_EQ(label(screen, "Line0"), "1.  Mira  20");
  EXPECT_EQ(label(screen, "Line1"), "2.  You  12");
  EXPECT_EQ(label(screen, "Line2"), "<none>");
}

TEST_F(LeaderboardTest, LongListsEndWithASummaryLine) {
  LeaderboardService& service = signedIn();
  platform::LeaderboardStore store(engine::Prefs::instance());
  // Fifteen entries run from p100 with 100 down to p114 with 86. The panel shows eleven of them,
  // Line0 to Line10, and the twelfth line counts the rest: 15 - 11 = 4.
  for (int i = 0; i < 15; ++i) store.submitScore("board", "p" + std::to_string(100 + i), 100 - i);
  service.showLeaderboardUI("board");
  engine::Object* screen = service.openScreen();
  EXPECT_EQ(label(screen, "Line0"), "1.  p100  100");
  EXPECT_EQ(label(screen, "Line10"), "11.  p110  90");
  EXPECT_EQ(label(screen, "Line11"), "... and 4 more");
  EXPECT_EQ(label(screen, "Line12"), "<none>");
}

TEST_F(LeaderboardTest, AchievementsScreenShowsEachAchievementWithProgress) {
  LeaderboardService& service = signedIn();
  service.reportProgress("ten_pictures", 42.9, nullptr);
  service.showAchievementsUI();
  engine::Object* screen = service.openScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->name(), "AchievementsScreen");
  EXPECT_EQ(label(screen, "Title"), "Achievements");
  // An achievement without a report still gets a line, at 0%. The 42.9 reported for the second one
  // is cut to 42, not rounded to 43.
  EXPECT_EQ(label(screen, "Line0"), "First picture  0%");
  EXPECT_EQ(label(screen, "Line1"), "Ten pictures  42%");
  EXPECT_EQ(label(screen, "Line2"), "Easy done  0%");
}

TEST_F(LeaderboardTest, BackKeyClosesTheScreen) {
  LeaderboardService& service = signedIn();
  service.showLeaderboardUI("board");
  // A Ref turns false once its object is destroyed, so it can be tested after the close, when a
  // raw pointer would dangle.
  engine::Ref<engine::Object> screen = service.openScreen();
  step();
  EXPECT_TRUE(service.ownsBackKey());
  eng_.queueKey(engine::Key::Back);
  step();
  EXPECT_FALSE(screen);
  EXPECT_EQ(service.openScreen(), nullptr);
  EXPECT_TRUE(service.ownsBackKey()) << "in the frame it closed, the key was the screen's";
  // The claim on the key ends one frame after the close, so code that asks later in the closing
  // frame does not take the same press for itself.
  step();
  EXPECT_FALSE(service.ownsBackKey());
}

TEST_F(LeaderboardTest, ATapAnywhereClosesTheScreenAndReachesNothingBelow) {
  // A button under the screen, on the game's own overlay canvas.
  engine::Object* canvas = engine::Object::create("Canvas");
  auto* c = canvas->addComponent<engine::Canvas>();
  c->mode = engine::Canvas::Mode::Overlay;
  canvas->addComponent<engine::RectTransform>(engine::Vec2{1080, 1920});
  // 1080 x 1920 canvas units at 1/192 come to 5.625 x 10 world units.
  canvas->transform().setLocalScale({1.0f / 192, 1.0f / 192, 1});
  engine::Object* below = engine::Object::create("btnGC", canvas);
  // The button fills its canvas, so a tap that got through the screen would raise belowClicks
  // wherever it landed.
  below->addComponent<engine::RectTransform>(engine::Vec2{1080, 1920});
  below->addComponent<engine::Image>();
  int belowClicks = 0;
  below->addComponent<engine::Button>()->onClick.addListener([&] { ++belowClicks; });
  tap(270, 480);
  ASSERT_EQ(belowClicks, 1) << "the set-up reaches the button without a screen";

  LeaderboardService& service = signedIn();
  service.showAchievementsUI();
  engine::Ref<engine::Object> screen = service.openScreen();
  step();
  tap(60, 900);  // near a corner, off the panel
  EXPECT_FALSE(screen);
  // The tap that closes the screen is used up whole: neither its press nor its release may
  // complete a click on the button.
  EXPECT_EQ(belowClicks, 1);
  service.showLeaderboardUI("board");
  screen = service.openScreen();
  step();
  tap(270, 200);  // on the panel's labels
  EXPECT_FALSE(screen);
  EXPECT_EQ(belowClicks, 1);

  // A game canvas made after the screen is still drawn and picked under it.
  service.showLeaderboardUI("board");
  screen = service.openScreen();
  engine::Object* late = engine::Object::create("LateCanvas");
  // This canvas has the same mode and size as the first one, so it would take the tap if being
  // created later put it on top.
  late->addComponent<engine::Canvas>()->mode = engine::Canvas::Mode::Overlay;
  late->addComponent<engine::RectTransform>(engine::Vec2{1080, 1920});
  late->transform().setLocalScale({1.0f / 192, 1.0f / 192, 1});
  late->addComponent<engine::Image>();
  int lateClicks = 0;
  late->addComponent<engine::Button>()->onClick.addListener([&] { ++lateClicks; });
  step();
  tap(270, 480);
  EXPECT_FALSE(screen);
  EXPECT_EQ(lateClicks, 0);
  EXPECT_EQ(belowClicks, 1);
}

}  // namespace
