// Details a player sees on the screens, reached through taps as a player makes them.
#include "app/driver/game_autoplay.h"
#include "engine/widgets.h"
#include "tests/e2e/menus_session.h"

namespace menus_e2e {
namespace {

// A missing object or label gives a marker text with its name instead of a null access, so the
// failed comparison itself tells which label was not found.
std::string textOf(const std::string& name) {
  engine::Object* o = engine::find(name);
  auto* t = o ? o->getComponent<engine::Text>() : nullptr;
  return t ? t->text() : "<no label " + name + ">";
}

// From the main menu to the grid of the easy levels.
void openEasyGrid(Session& s) {
  s.seconds(1.2);
  s.openGrid();
}

TEST(ScreenDetails, TheChooserReopenedFromTheGridShowsTheLevelsJustSolved) {
  const fs::path dir = testDir("details");
  Session s(dir);
  openEasyGrid(s);
  // The starting value, read before anything is solved, so that the later "1 / 88" is known to
  // come from this level.
  EXPECT_EQ(textOf("btneasyProgress"), "0 / 88");
  s.tap("level1");
  s.seconds(1.1);
  ASSERT_EQ(s.menus()["frontScreen"], "game");
  const auto solved = Quorvel_tangram::app::solveCurrentLevel();
  ASSERT_TRUE(solved.solved) << solved.reason;
  s.seconds(1.2);
  s.tap("btnConti");
  s.seconds(1.5);
  s.tap("btnMenu");  // the game screen's way back to the levels
  s.seconds(1.6);
  ASSERT_EQ(s.menus()["frontScreen"], "levelSelection");
  s.tap("btnDiff");  // the grid's top-right button reopens the chooser
  s.seconds(0.5);
  ASSERT_TRUE(s.menus()["chooserShown"]);
  EXPECT_EQ(textOf("btneasyProgress"), "1 / 88");
  // Solving an easy level must raise the easy count alone.
  EXPECT_EQ(textOf("btnmediumProgress"), "0 / 72");
  fs::remove_all(dir);
}

TEST(ScreenDetails, TheHintDialogShowsTheCountBesideItsWordsAndPointsAtTheVideoControlWhenNoneIsLeft) {
  const fs::path dir = testDir("details");
  Session s(dir);
  s.seconds(1.2);
  s.openLevel();
  ASSERT_EQ(s.menus()["frontScreen"], "game");
  s.tap("btnTip");
  s.seconds(0.5);  // slid in, and the label rewritten
  const std::string shown = textOf("lb_notip");
  // Only the label's last line is compared: for "words\nHints left: 3" the text after the last
  // line break is "Hints left: 3". Without a break, rfind gives npos, npos + 1 wraps to 0, and the
  // whole text is compared.
  EXPECT_EQ(shown.substr(shown.rfind('\n') + 1), "Hints left: 3") << shown;

  // Set directly while the dialog is open; the wait that follows gives the label time to be
  // rewritten.
  s.data().tipRemain = 0;
  s.seconds(0.4);
  const std::string none = textOf("lb_notip");
  std::string caption = textOf("btnAdHintText");
  std::replace(caption.begin(), caption.end(), '\n', ' ');  // two lines on the button, one as read
  // The caption is taken from the button itself and looked for between curly quotes, so the
  // dialog's words and the button's must agree in whatever wording is in use.
  EXPECT_NE(none.find("\u201c" + caption + "\u201d"), std::string::npos) << none << " / " << caption;
  fs::remove_all(dir);
}

TEST(ScreenDetails, EveryButtonOfTheMenusShowsItsPressWhileHeld) {
  const fs::path dir = testDir("details");
  Session s(dir);
  s.seconds(1.2);
  // An ASSERT that fails in here leaves only this lambda, so the loops below go on to the next
  // button. SCOPED_TRACE adds the button's name to each failure.
  auto held = [&](const std::string& name) {
    SCOPED_TRACE(name);
    engine::Object* o = engine::find(name);
    ASSERT_NE(o, nullptr);
    auto* image = o->getComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    const engine::Vec2 at = Session::centreOf(name);
    s.press(at);
    // color() is the image's own colour and shownColor() the one on screen; they must differ while
    // the button is held and match again once the pointer has left it.
    EXPECT_NE(engine::shownColor(*image), image->color()) << "held";
    s.move({at.x, 2});  // slide off the button and let go: no click
    EXPECT_EQ(engine::shownColor(*image), image->color()) << "slid off";
    s.release({at.x, 2});
  };
  for (const char* name : {"btnStart", "btnGC", "btnReview", "btnMore", "ToggleMusic", "ToggleSfx"}) held(name);
  // Still on the main menu after btnStart was held, so sliding off really cancelled the click.
  EXPECT_EQ(s.menus()["frontScreen"], "mainMenu");
  s.tap("btnStart");
  s.seconds(1.1);
  for (const char* name : {"btneasy", "btnexpert", "btnMiddleBack"}) held(name);
  s.tap("btneasy");
  s.seconds(1.1);
  for (const char* name : {"level1", "btnLevelBack", "btnDiff", "confirm", "btnRight"}) held(name);
  s.tap("level1");
  s.seconds(1.1);
  for (const char* name : {"btnMenu", "btnMain", "btnRetry", "btnTip", "btnAdHint"}) held(name);
  fs::remove_all(dir);
}

// ASSERT cannot be used in a function that returns a value, so a missing object is recorded as a
// failure and the caller goes on with an empty rectangle.
engine::Rect screenRect(const std::string& name) {
  engine::Object* o = engine::find(name);
  EXPECT_NE(o, nullptr) << name;
  auto r = o ? Quorvel_tangram::app::rectOnScreen(*o) : std::nullopt;
  EXPECT_TRUE(r.has_value()) << name;
  return r.value_or(engine::Rect{});
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: with x 0,
// width 10 beside x 10, width 10, the test 10 < 10 fails.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The tolerance absorbs float rounding: an inner left edge at 9.995 still counts as inside an
// outer one at 10.
bool inside(const engine::Rect& in, const engine::Rect& out) {
  const float e = 0.01f;
  return in.x >= out.x - e && in.y >= out.y - e && in.x + in.width <= out.x + out.width + e &&
         in.y + in.height <= out.y + out.height + e;
}

::testing::AssertionResult apart(const std::string& a, const std::string& b) {
  if (!overlap(screenRect(a), screenRect(b))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " overlaps " << b;
}

TEST(ScreenDetails, TheHintCountSitsOnTheHintButtonClearOfItsCaptionTheVideoControlAndTheTray) {
  const fs::path dir = testDir("details");
  Session s(dir);
  s.seconds(1.2);
  s.openLevel();
  EXPECT_TRUE(inside(screenRect("btnTip1"), screenRect("btnTip")));
  EXPECT_TRUE(apart("btnTip1", "btnAdHint"));
  EXPECT_TRUE(apart("btnTip1", "pContainer"));
  EXPECT_TRUE(apart("btnTip1", "btnTipText"));
  fs::remove_all(dir);
}

TEST(ScreenDetails, TheLevelCompletePanelPopsUpInsideTheWindowAndLeavesTheSolvedPictureUndimmed) {
  const fs::path dir = testDir("details");
  Session s(dir);
  s.seconds(1.2);
  s.openLevel();
  const auto solved = Quorvel_tangram::app::solveCurrentLevel();
  ASSERT_TRUE(solved.solved) << solved.reason;
  const engine::Rect window{0, 0, kWidth, kHeight};
  engine::Object* panel = engine::find("panelWin");
  ASSERT_NE(panel, nullptr);
  engine::Object* body = panel->findChild("bg");  // the hint dialog has a "bg" of its own
  ASSERT_NE(body, nullptr);
  // Measured anew at each call, since the panel changes size from frame to frame.
  auto bodyRect = [&] { return Quorvel_tangram::app::rectOnScreen(*body).value_or(engine::Rect{}); };
  // The elastic pop overshoots its size by about a third at its peak: every frame of it stays inside.
  float widest = 0;
  // Each frame is measured before the next one is stepped, so the state right after solving is
  // checked too.
  for (int f = 0; f < 70; ++f) {
    const engine::Rect bg = bodyRect();
    widest = std::max(widest, bg.width);
    EXPECT_TRUE(inside(bg, window)) << "frame " << f << ": " << bg.x << ", " << bg.y << ", " << bg.width << " x "
                                    << bg.height;
    s.frame();
  }
  // The loop has ended, so bodyRect() now gives the size at rest: a body 300 wide must have passed
  // 390 at its peak.
  EXPECT_GT(widest, bodyRect().width * 1.3f) << "the pop still overshoots";
  // At rest the body lies between the picture and the bottom row: over the row, two Retry showed.
  EXPECT_GE(bodyRect().y, screenRect("chessboard").y + screenRect("chessboard").height) << "it covers the picture";
  for (const char* control : {"btnTip", "btnAdHint"})
    EXPECT_LE(bodyRect().y + bodyRect().height, screenRect(control).y) << "it covers the bottom row's " << control;
  // Looked up under gameFrame so that the bottom row's Retry is measured, whatever else bears that
  // name.
  engine::Object* rowRetry = engine::find("gameFrame")->findChild("btnRetry");
  ASSERT_NE(rowRetry, nullptr);
  EXPECT_LE(bodyRect().y + bodyRect().height, Quorvel_tangram::app::rectOnScreen(*rowRetry)->y)
      << "it covers the bottom row's Retry";
  // Up: nothing of the panel but its body darkens the board, and presses beside the body are still swallowed.
  const engine::Rect board = screenRect("chessboard");
  // Walks the panel's whole tree with an explicit stack; the order of visits does not matter, as
  // each image is judged alone.
  std::vector<engine::Object*> stack{panel};
  while (!stack.empty()) {
    engine::Object* o = stack.back();
    stack.pop_back();
    // Skipped before its children are pushed, so everything inside the body is left out as well.
    if (o->name() == "bg") continue;
    for (engine::Object* c : o->children()) stack.push_back(c);
    auto* image = o->getComponent<engine::Image>();
    // An image with zero alpha may lie over the board, because it darkens nothing.
    if (!image || !image->isActiveAndEnabled() || image->color().a <= 0) continue;
    auto r = Quorvel_tangram::app::rectOnScreen(*o);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(overlap(*r, board)) << o->name() << " dims the solved picture";
  }
  // Kept from before the two taps. If either got through the panel, the win flag, the level or the
  // front screen checked below could change.
  const int level = s.data().cLevel;
  s.tap("btnMenu");
  s.tap("btnRetry");  // the game screen's restart, under the panel's dimming
  s.seconds(1.0);
  EXPECT_TRUE(s.data().isWin);
  EXPECT_EQ(s.data().cLevel, level);
  EXPECT_EQ(s.menus()["frontScreen"], "game");
  fs::remove_all(dir);
}

// Grid lines drawn on the board now.
int gridLines() {
  engine::Object* board = engine::find("chessboard");
  int n = 0;
  // Lines being destroyed can still be among the board's children, so they are left out, as are
  // hidden ones. No board counts as 0 lines.
  if (board)
    for (engine::Object* c : board->children())
      n += c->name() == "gridLine" && !c->isDestroying() && c->activeInHierarchy();
  return n;
}

TEST(ScreenDetails, TheBoardSlidingInShowsTheChosenLevelsGridAndNoOther) {
  const fs::path dir = testDir("details");
  Session s(dir);
  openEasyGrid(s);
  s.tap("level1");
  // Collected first and compared after arrival, when the level's grid size is read.
  std::vector<int> sliding;  // grid lines in each frame of the slide
  // The cap of 120 frames ends the loop even if the game screen never arrives; the ASSERT after it
  // then reports that.
  while (s.menus()["frontScreen"] != "game" && sliding.size() < 120) {
    sliding.push_back(gridLines());
    s.frame();
  }
  ASSERT_EQ(s.menus()["frontScreen"], "game");
  // Makes sure a slide was really watched; with no frames collected, the comparison loop below
  // would pass without checking anything.
  EXPECT_GT(sliding.size(), 30u);
  s.frame();
  // A row of n cells has n + 1 lines around and between them: a 4 by 5 grid needs 5 + 6 = 11.
  const int cells = (s.data().gridSizeX + 1) + (s.data().gridSizeY + 1);
  EXPECT_EQ(gridLines(), cells) << "the built level's grid";
  for (std::size_t frame = 0; frame < sliding.size(); ++frame)
    EXPECT_EQ(sliding[frame], cells) << "frame " << frame << " of the slide shows another grid than the level's";
  fs::remove_all(dir);
}

TEST(ScreenDetails, TheLevelGridsHeaderButtonsStandAsFarFromEitherEdge) {
  const fs::path dir = testDir("details");
  Session s(dir);
  openEasyGrid(s);
  const engine::Rect back = screenRect("btnLevelBack"), diff = screenRect("btnDiff");
  EXPECT_GT(back.x, 0);
  // Compares the left gap with the right one: in a window 400 wide, a right button at x 340 and 40
  // wide leaves 20, so the left button must start at 20, give or take half a pixel.
  EXPECT_NEAR(back.x, kWidth - (diff.x + diff.width), 0.5f) << "uneven margins";
  EXPECT_NEAR(back.y, diff.y, 0.5f);
  EXPECT_NEAR(back.height, diff.height, 0.5f);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace menus_e2e
