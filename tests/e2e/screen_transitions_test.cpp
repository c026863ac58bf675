// Moving between screens as a player sees it: what each frame of a fade or slide shows, and when a
// control that looks ready answers.
#include "app/driver/game_pieces.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "screens/board_grid.h"
#include "tests/e2e/menus_session.h"

namespace menus_e2e {
namespace {

// Below this opacity the black mask no longer reads on screen (about 5 of 255 levels).
constexpr float kInvisible = 0.02f;

// The main menu's fade mask as drawn this frame: its opacity, 0 when it is hidden.
float menuMaskOpacity() {
  engine::Object* mask = engine::find("menuMask");
  auto* image = mask ? mask->getComponent<engine::Image>() : nullptr;
  return image ? image->color().a : 0.0f;
}

TEST(ScreenTransitions, TheMenuReachedFromTheGameAnswersPlayAsSoonAsItLooksReady) {
  ScratchDir dir("transitions");
  Session s(dir.path);
  s.seconds(1.2);
  s.openLevel();
  ASSERT_EQ(s.menus()["frontScreen"], "game");

  s.tap("btnMain");  // the game's "Menu": a fade to black, then the menu loaded again, fading in
  int frames = 0;
  while ((s.log.count("Scene 'MainMenu' loaded") < 2 || menuMaskOpacity() < 0.9f) && frames++ < 180) s.frame();
  ASSERT_EQ(s.log.count("Scene 'MainMenu' loaded"), 2) << "the menu was never loaded again";
  ASSERT_GE(menuMaskOpacity(), 0.9f) << "the menu did not fade in from black";

  // Half way through the fade from black the menu shows dimmed, and Play does nothing yet.
  while (menuMaskOpacity() > 0.5f && frames++ < 400) s.frame();
  const int clicksBefore = s.clicks();
  s.tap("btnStart");
  EXPECT_EQ(s.clicks(), clicksBefore) << "a press during the fade reached the menu";
  EXPECT_FALSE(engine::Tweens::isTweening(engine::find("all_level")));

  // The first frame at which the menu looks ready, Play answers.
  while (menuMaskOpacity() >= kInvisible && frames++ < 400) s.frame();
  ASSERT_LT(frames, 400) << "the mask never lifted";
  s.tap("btnStart");
  EXPECT_EQ(s.clicks(), clicksBefore + 1) << "the menu looked ready and ignored Play";
  EXPECT_TRUE(engine::Tweens::isTweening(engine::find("all_level"))) << "Play started no slide";
  s.seconds(1.1);
  EXPECT_EQ(s.menus()["frontScreen"], "levelSelection");
}

// The board's grid lines as they stand: the number of line objects, and how many pixels of the frame
// show the lines' colour.
struct GridSeen {
  int lines = 0;
  int pixels = 0;
};

GridSeen gridSeen(const engine::sdl::RgbaImage& frame) {
  GridSeen seen;
  engine::Object* board = engine::find("chessboard");
  if (!board) return seen;
  for (engine::Object* child : board->children())
    if (child->name() == "gridLine" && !child->isDestroying()) ++seen.lines;
  const engine::Color c = board->getComponent<Quorvel_tangram::BoardGrid>()->lineColor;
  const auto channel = [](float v) { return static_cast<int>(std::lround(v * 255)); };
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const std::uint32_t p = frame.at(x, y);
      const int r = static_cast<int>(p >> 24), g = static_cast<int>((p >> 16) & 255),
                b = static_cast<int>((p >> 8) & 255);
      if (std::abs(r - channel(c.r)) <= 2 && std::abs(g - channel(c.g)) <= 2 && std::abs(b - channel(c.b)) <= 2)
        ++seen.pixels;
    }
  return seen;
}

// How many pixels wide the object's rectangle shows in the window.
float visibleWidth(const std::string& name) {
  engine::Object* o = engine::find(name);
  auto r = o ? Quorvel_tangram::app::rectOnScreen(*o) : std::nullopt;
  if (!r) return 0;
  return std::max(0.0f, std::min(r->x + r->width, static_cast<float>(kWidth)) - std::max(r->x, 0.0f));
}

// Pieces whose screen rectangle lies at least partly in the window.
int piecesOnScreen() {
  int n = 0;
  for (const auto& piece : Quorvel_tangram::app::currentPieces())
    if (piece.screenBounds.x < kWidth && piece.screenBounds.x + piece.screenBounds.width > 0) ++n;
  return n;
}

TEST(ScreenTransitions, ALevelSlidesInWithItsGridAndPiecesDrawnAndTakesPressesOnArrival) {
  ScratchDir dir("transitions");
  Session s(dir.path);
  auto display = engine::sdl::Display::createHeadless(kWidth, kHeight);
  ASSERT_NE(display, nullptr);
  engine::sdl::Drawer drawer(*display, TANGRAM_FONT);
  s.seconds(1.2);

  // Easy level 1 first, then back, so that the board last held a grid of another size than Expert's.
  s.openLevel("level1", "btneasy");
  ASSERT_EQ(s.menus()["frontScreen"], "game");
  const int easyColumns = s.data().gridSizeX, easyRows = s.data().gridSizeY;
  s.tap("btnMenu");
  s.seconds(1.6);
  ASSERT_EQ(s.menus()["frontScreen"], "levelSelection");
  s.tap("btnDiff");
  s.seconds(0.5);
  s.tap("btnexpert");
  s.seconds(1.1);

  s.tap("level1");
  ASSERT_TRUE(engine::Tweens::isTweening(engine::find("all_game"))) << "no slide to the game started";
  const std::size_t pieces = Quorvel_tangram::app::currentPieces().size();
  ASSERT_GT(pieces, 0u) << "the level was not built when its slide began";
  const int columns = s.data().gridSizeX, rows = s.data().gridSizeY;
  ASSERT_NE(columns + rows, easyColumns + easyRows) << "pick levels whose grids differ";

  int slideFrames = 0, framesInView = 0;
  while (engine::Tweens::isTweening(engine::find("all_game")) && slideFrames < 120) {
    drawer.draw();
    const GridSeen seen = gridSeen(display->readPixels());
    EXPECT_EQ(seen.lines, columns + 1 + rows + 1) << "frame " << slideFrames << " of the slide";
    EXPECT_EQ(Quorvel_tangram::app::currentPieces().size(), pieces) << "frame " << slideFrames;
    // Once a fifth of the board has come into the window, its grid and pieces show there.
    if (visibleWidth("chessboard") > kWidth / 5) {
      ++framesInView;
      EXPECT_GT(seen.pixels, 500) << "frame " << slideFrames << ": no grid drawn on the sliding board";
      EXPECT_GT(piecesOnScreen(), 0) << "frame " << slideFrames << ": no piece drawn in the window";
    }
    if (slideFrames == 20) {
      // A piece pressed while it slides stays where it is.
      const auto first = Quorvel_tangram::app::currentPieces().front();
      const engine::Vec3 before = first.object->transform().localPosition();
      ASSERT_TRUE(first.grab.has_value());
      s.press(*first.grab);
      s.release(*first.grab);
      EXPECT_EQ(first.object->transform().localPosition(), before) << "a piece answered a press during the slide";
      slideFrames += 2;
    }
    s.frame();
    ++slideFrames;
  }
  EXPECT_GT(framesInView, 30);
  EXPECT_GE(slideFrames, 55) << "the slide ended early";
  EXPECT_LE(slideFrames, 62) << "the slide never ended";
  EXPECT_EQ(s.menus()["frontScreen"], "game");
  EXPECT_EQ(Quorvel_tangram::app::currentPieces().size(), pieces) << "the level was built a second time on arrival";

  // Arrived, the first piece follows a finger.
  const auto first = Quorvel_tangram::app::currentPieces().front();
  const engine::Vec3 before = first.object->transform().position();
  ASSERT_TRUE(first.grab.has_value());
  s.press(*first.grab);
  s.move({first.grab->x, first.grab->y - 120});
  EXPECT_NE(first.object->transform().position(), before) << "the arrived board's piece did not follow the finger";
  s.release({first.grab->x, first.grab->y - 120});
}

}  // namespace
}  // namespace menus_e2e
