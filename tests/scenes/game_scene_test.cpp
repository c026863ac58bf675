// The game scene's named objects and layout, the host scene, and a tray that holds every shipped level.
#include <gtest/gtest.h>

#include "core/components/flash_red.h"
#include "core/components/polygon_generator.h"
#include "core/rules/board_rules.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/widgets.h"
#include "scenes/layout.h"
#include "screens/board_grid.h"
#include "screens/main_script.h"
#include "screens/test_game.h"
#include "screens/win_panel.h"
#include "tests/support/game_fixture.h"

namespace game_test {
namespace {

using GameSceneTest = GameTest;

// Descends one findChild per name. The first name not found leaves o null and the remaining names
// are skipped, so a broken path gives null rather than a crash; an empty list gives back o itself.
engine::Object* childPath(engine::Object* o, std::initializer_list<const char*> names) {
  for (const char* n : names) o = o ? o->findChild(n) : nullptr;
  return o;
}

// Width and height in world units, taken as differences between corners: 0 is lower left, 2 upper
// right, 3 lower right. The object must exist and carry a RectTransform, because both lookups are
// dereferenced unchecked. The differences equal the sides as long as the rectangle is not rotated.
engine::Vec2 worldSize(const char* name) {
  const auto c = engine::find(name)->getComponent<engine::RectTransform>()->worldCorners();
  return {c[3].x - c[0].x, c[2].y - c[0].y};
}

TEST_F(GameSceneTest, TheGameSceneHoldsEveryNamedObjectWithWhatItMustCarry) {
  openGame(0, 0);
  EXPECT_TRUE(engine::find("gameCam")->getComponent<engine::Camera>());
  engine::Object* game = engine::find("all_game");
  ASSERT_NE(game, nullptr);
  // Fatal assertions guard the pointers used below: going on with a null parent would crash the
  // test program instead of failing this one test.
  ASSERT_NE(game->parent(), nullptr);
  EXPECT_TRUE(game->parent()->getComponent<engine::RectTransform>());
  EXPECT_TRUE(game->parent()->getComponent<Quorvel_tangram::MainScript>());
  EXPECT_TRUE(engine::find("chessboard")->getComponent<engine::Image>());
  EXPECT_TRUE(engine::find("pContainer")->getComponent<engine::RectTransform>());
  EXPECT_TRUE(engine::find("crispContainer"));
  EXPECT_TRUE(engine::find("Tangram")->getComponent<Tangram>());
  engine::Object* crisp = engine::find("crisp");
  ASSERT_NE(crisp, nullptr);
  EXPECT_TRUE(crisp->getComponent<engine::MeshFilter>());
  EXPECT_TRUE(crisp->getComponent<engine::MeshRenderer>());
  EXPECT_TRUE(crisp->getComponent<Quorvel_tangram::PolygonGenerator>());
  EXPECT_TRUE(crisp->getComponent<TouchPoly>());
  auto* highlight = engine::find("placeRect")->getComponent<engine::SpriteRenderer>();
  ASSERT_NE(highlight, nullptr);
  EXPECT_EQ(highlight->sprite().pivot, (engine::Vec2{0, 0}));  // origin at its lower-left corner
  EXPECT_GT(highlight->color().a, 0.0f);
  EXPECT_LT(highlight->color().a, 1.0f);                                                // translucent
  EXPECT_TRUE(highlight->object().getComponent<Quorvel_tangram::tessivo::flashRed>());  // and pulsing
  for (const char* button : {"btnTip", "btnRetry", "btnMenu", "btnMain"})
    EXPECT_TRUE(engine::find(button)->getComponent<engine::Button>()) << button;
  for (const char* label : {"lb_level", "timeTxt", "lb_ins"})
    EXPECT_TRUE(engine::find(label)->getComponent<engine::Text>()) << label;
  EXPECT_TRUE(engine::find("btnTip1")->getComponentInChildren<engine::Text>());
  // Inactive until needed: the panel and the mask.
  auto& main = *game->parent()->getComponent<Quorvel_tangram::MainScript>();
  // Both are reached through the script's own fields, since engine::find does not return hidden
  // objects. They must be set before their active state can be read.
  ASSERT_TRUE(main.panelWin);
  ASSERT_TRUE(main.mask);
  EXPECT_FALSE(main.panelWin->activeSelf());
  EXPECT_FALSE(main.mask->object().activeSelf());
  EXPECT_TRUE(main.panelWin->getComponent<Quorvel_tangram::WinPanel>());
  // Looked up from the panel down through "bg", because a button named "btnRetry" also exists on
  // the game screen itself and a search by name alone could return that one.
  for (const char* name : {"txtComplete", "btnBack", "btnConti", "btnRetry", "particle"})
    EXPECT_TRUE(childPath(main.panelWin.get(), {"bg", name})) << name;
}

TEST_F(GameSceneTest, BoardAndTrayHaveTheSharedSizesSitApartAndTheBoardShowsTheLevelsGrid) {
  // One box covering a grid of 4 columns by 3 rows makes the expected number of grid lines known.
  // The level has to be written before openGame reads it.
  writeLevels(0, {levelLine(4, 3, {box(4, 3, {0, 0})})});
  openGame(0, 0);
  const engine::Vec2 board = worldSize("chessboard"), tray = worldSize("pContainer");
  EXPECT_NEAR(board.x, Quorvel_tangram::layout::kBoardWidth, 1e-4);
  EXPECT_NEAR(board.y, Quorvel_tangram::layout::kBoardHeight, 1e-4);
  EXPECT_NEAR(tray.x, Quorvel_tangram::layout::kTrayWidth, 1e-4);
  EXPECT_NEAR(tray.y, Quorvel_tangram::layout::kTrayHeight, 1e-4);
  // The positions are centres, so half the height is taken off the board for its lower edge and
  // added to the tray for its upper edge.
  const float boardBottom = engine::find("chessboard")->transform().position().y - board.y / 2;
  const float trayTop = engine::find("pContainer")->transform().position().y + tray.y / 2;
  EXPECT_GT(boardBottom - trayTop, 0.2f);
  // Everything lies inside the 10-unit-high view of the 1080 x 1920 reference frame.
  EXPECT_GT(engine::find("pContainer")->transform().position().y - tray.y / 2, -5.0f);
  int lines = 0;
  // Lines marked for destruction can still be listed as children, so they are left out; otherwise
  // lines from an earlier grid would be added to the current ones.
  for (engine::Object* c : engine::find("chessboard")->children())
    lines += (c->name() == "gridLine" && !c->isDestroying()) ? 1 : 0;
  // A row of n cells has n + 1 boundaries, outer edges included: 5 upright lines for 4 columns and
  // 4 level ones for 3 rows, 9 together.
  EXPECT_EQ(lines, (4 + 1) + (3 + 1));
}

// A piece exactly as wide as its slot fits (single-precision rounding aside).
TEST_F(GameSceneTest, EveryShippedPieceFitsItsTraySlot) {
  // Points loading at the shipped content, so the loop below measures real levels and not ones
  // written by a test.
  engine::Resources::instance().setRoots({TANGRAM_CONTENT_DIR});
  GameData& d = data();
  const float trayW = Quorvel_tangram::layout::kTrayWidth, trayH = Quorvel_tangram::layout::kTrayHeight;
  int levels = 0;
  for (int diff = 0; diff < GameData::kDifficulties; ++diff) {
    // Both the difficulty and cLevel select what init() loads, so they are set before it is
    // called. If a load fails the test stops there, as the outlines would not belong to the level
    // named in the messages.
    GameData::difficulty = diff;
    for (int l = 0; l < GameData::totalLevel[diff]; ++l) {
      d.cLevel = l;
      ASSERT_TRUE(d.init()) << diff << "/" << l;
      ++levels;
      // The layout depends on the number of pieces and the tray width, and gives one shrink factor
      // shared by the whole level. A single oversized piece therefore cannot be drawn smaller than
      // its neighbours.
      const auto slots = Quorvel_tangram::trayLayout(static_cast<int>(d.tangramPoints.size()), trayW);
      // Outlines are measured in grid cells, and these factors turn them into world units. On a
      // grid 4 columns wide, a piece 2 cells wide covers half of kBoardWidth before the shrink is
      // applied.
      const float cellW = Quorvel_tangram::layout::kBoardWidth / static_cast<float>(d.gridSizeX);
      const float cellH = Quorvel_tangram::layout::kBoardHeight / static_cast<float>(d.gridSizeY);
      for (std::size_t i = 0; i < d.tangramPoints.size(); ++i) {
        const auto b = Quorvel_tangram::outlineVertexBounds(d.tangramPoints[i]);
        const float w = (b.max.x - b.min.x) * cellW * slots.shrink, h = (b.max.y - b.min.y) * cellH * slots.shrink;
        EXPECT_LE(w, slots.slotW + 1e-5f) << "level " << diff << "/" << l << " piece " << i;
        // Height is limited by the tray divided into rows + 1 parts, which leaves one part for the
        // gaps: with 2 rows a piece may take up to a third of the tray height.
        EXPECT_LE(h, trayH / static_cast<float>(slots.rows + 1) + 1e-5f)
            << "level " << diff << "/" << l << " piece " << i;
      }
    }
  }
  // The sum over the difficulties, 88 + 72 + 64 + 48 + 48. It also keeps the test from passing
  // without measuring anything should the level counts be empty.
  EXPECT_EQ(levels, 320);
}

TEST_F(GameSceneTest, TheHostSceneHasAPressableHostAndTheBoardWithoutAGameScreen) {
  engine::Scenes::loadScene("TestGame");
  step(3);
  engine::Object* host = engine::find("3Dscene");
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->getComponent<Quorvel_tangram::TestGame>());
  EXPECT_TRUE(host->getComponent<engine::BoxCollider>());
  EXPECT_TRUE(host->getComponent<engine::MeshRenderer>());
  EXPECT_TRUE(engine::find("Tangram")->getComponent<Tangram>());
  for (const char* name : {"gameCam", "chessboard", "pContainer", "crispContainer", "placeRect", "crisp"})
    EXPECT_TRUE(engine::find(name)) << name;
  // The host scene brings its own board objects, but neither the game panel nor a registered main
  // script, so code shared with the game has to cope with data().main being null.
  EXPECT_EQ(engine::find("all_game"), nullptr);
  EXPECT_FALSE(data().main);
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// A window turned in the middle of a level: from one shape to another.
struct TurnCase {
  int fromW, fromH, toW, toH;
  engine::SafeInsets insets{};  ///< the turned window's (a short one then scales the whole field down)
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TurnCase. The insets are not printed; a case differing from another in its insets alone would
// read the same in a report.
void PrintTo(const TurnCase& c, std::ostream* os) {
  *os << c.fromW << "x" << c.fromH << "_to_" << c.toW << "x" << c.toH;
}

class GameSceneTurn : public GameTest, public ::testing::WithParamInterface<TurnCase> {};

// Covers a piece in each state at the moment of the turn: 0 placed, 1 held by the finger, 2 and 3
// waiting in the tray. The level is then finished at the new shape, which shows that touch
// positions and cells still agree.
TEST_P(GameSceneTurn, PiecesKeepTheirPlacesAndTheLevelIsWonAfterTheTurn) {
  const TurnCase c = GetParam();
  // Set before the scene opens, so the level is first laid out for the old shape and the later
  // resize is a real change.
  eng_.setWindowSize(c.fromW, c.fromH);
  // Four single cells fill the 2 x 2 grid, so each piece has its own cell: 0 at (0, 0), 1 at (1,
  // 0), 2 at (0, 1), 3 at (1, 1).
  writeLevels(0, {levelLine(2, 2, {box(1, 1, {0, 0}), box(1, 1, {1, 0}), box(1, 1, {0, 1}), box(1, 1, {1, 1})})});
  openGame(0, 0);
  dragPieceToCell(0, {0, 0});
  ASSERT_TRUE(touch(0).isPlaced());
  // Piece 1 is held over the board when the window turns.
  dragPieceTo(1, gridWorld({1, 0}), false);
  const engine::Vec2 finger = grabPoint(1);
  const engine::Vec3 held = piece(1)->transform().position();
  const engine::Vec3 fingerWorld = engine::CameraMapping::current().screenToWorld({finger.x, finger.y, 10});
  // Offset from the finger to the piece's origin, in world units and measured before the turn.
  // With a grip of (-0.3, -0.2), bringing the origin to (1, 1) takes a finger at (1.3, 1.2).
  const engine::Vec3 grip{held.x - fingerWorld.x, held.y - fingerWorld.y, 0};

  eng_.setWindowSize(c.toW, c.toH);
  eng_.setSafeInsets(c.insets);
  // One frame lets the layout react to the new size and insets; measuring before it would read the
  // old places.
  step();
  // The placed piece lies on its cell of the board wherever the board went.
  const engine::Vec3 cell0 = gridWorld({0, 0});
  EXPECT_NEAR(piece(0)->transform().position().x, cell0.x, 1e-4);
  EXPECT_NEAR(piece(0)->transform().position().y, cell0.y, 1e-4);
  // Tray pieces sit in their slots of the tray as it is now, by the tray formula, which works in the
  // field's design units (a short screen may draw the whole field k times smaller).
  engine::Object* tray = engine::find("pContainer");
  // k is 1 when the field is drawn at its design size. At k = 0.5 a tray 3 world units wide counts
  // as 6 design units, so lengths are divided by k before the tray formula and its results
  // multiplied by k after it.
  const float k = engine::find("crispContainer")->transform().lossyScale().x * engine::kReferencePixelsPerUnit;
  const auto t = tray->getComponent<engine::RectTransform>()->worldCorners();
  const engine::Vec2 traySize{(t[3].x - t[0].x) / k, (t[1].y - t[0].y) / k};
  const engine::Vec3 trayAt = tray->transform().position();
  // All four pieces are counted, though one is placed and one is held: slots are numbered by
  // piece, and counting just the two left would move pieces 2 and 3 to other slots.
  const Quorvel_tangram::TrayLayout slots = Quorvel_tangram::trayLayout(4, traySize.x);
  for (int i : {2, 3}) {
    const engine::Vec3 size = piece(i)->getComponent<engine::MeshRenderer>()->worldBounds().size();
    const engine::Vec3 want = Quorvel_tangram::trayPiecePosition(slots, i, {trayAt.x / k, trayAt.y / k, 0}, traySize,
                                                                 {size.x / k, size.y / k});
    EXPECT_NEAR(piece(i)->transform().position().x, want.x * k, 1e-4) << i;
    EXPECT_NEAR(piece(i)->transform().position().y, want.y * k, 1e-4) << i;
    // The wanted y is the piece's lower edge, so it is compared with the tray's bottom as it
    // stands and with the top after adding the height.
    EXPECT_GE(want.y * k, t[0].y) << "inside the tray";
    EXPECT_LE(want.y * k + size.y, t[1].y) << "inside the tray";
  }
  // The held piece goes on following the finger: released with its origin over cell (1, 0), it lands there.
  const engine::Vec3 cell1 = gridWorld({1, 0});
  // The grip is subtracted because the finger is steered, not the piece: the origin then comes to
  // rest on the cell.
  const engine::Vec2 end = toScreen({cell1.x - grip.x, cell1.y - grip.y, 0});
  move(end);
  release(end);
  ASSERT_TRUE(touch(1).isPlaced());
  EXPECT_EQ(touch(1).currentGrid(), (engine::Vec2{1, 0}));
  // The rest come from the new tray slots by drags at the new shape, and the level is won.
  dragPieceToCell(2, {0, 1});
  dragPieceToCell(3, {1, 1});
  EXPECT_TRUE(touch(2).isPlaced());
  EXPECT_TRUE(touch(3).isPlaced());
  EXPECT_TRUE(data().isWin);
}

// Turns between upright and sideways, changes of height alone, and moves between phone and tablet
// sizes. The last two cases add safe insets, which leave less room for the field.
INSTANTIATE_TEST_SUITE_P(Shapes, GameSceneTurn,
                         ::testing::Values(TurnCase{540, 960, 360, 780}, TurnCase{360, 780, 780, 360},
                                           TurnCase{412, 915, 1180, 820}, TurnCase{780, 360, 360, 640},
                                           TurnCase{820, 1180, 412, 915}, TurnCase{360, 780, 360, 640, {44, 0, 34, 0}},
                                           TurnCase{412, 915, 780, 360, {0, 44, 0, 44}}));

// On a tall phone the board stays whole under the top row, and the tray takes the extra height.
TEST_F(GameSceneTest, ATallScreenGivesItsExtraHeightToTheTrayAndNoGapAtTheBottom) {
  openGame(0, 0);
  const engine::Vec2 trayBefore = worldSize("pContainer");
  eng_.setWindowSize(360, 780);
  step();
  const engine::Vec2 tray = worldSize("pContainer");
  EXPECT_NEAR(tray.x, trayBefore.x, 1e-4) << "the tray formula's width, so the pieces' shrink stays";
  EXPECT_GT(tray.y, trayBefore.y * 1.4f);
  // A 360 x 780 window scaled to the 1080 reference width is 3 times as large, so 2340 pixels
  // high. The view is centred on y = 0, which puts its lower edge 1170 reference pixels down.
  const float bottomEdge = -2340.0f / 2 / engine::kReferencePixelsPerUnit;
  const auto retry = engine::find("btnRetry")->getComponent<engine::RectTransform>()->worldCorners();
  EXPECT_LT(retry[0].y - bottomEdge, 0.2f) << "the bottom row sits at the bottom";
  const auto board = engine::find("chessboard")->getComponent<engine::RectTransform>()->worldCorners();
  const auto menu = engine::find("btnMenu")->getComponent<engine::RectTransform>()->worldCorners();
  EXPECT_LT(board[1].y, menu[0].y) << "the board stays under the top row";
  const auto trayCorners = engine::find("pContainer")->getComponent<engine::RectTransform>()->worldCorners();
  EXPECT_LT(trayCorners[1].y, board[0].y) << "the tray lies under the board";
  EXPECT_GT(trayCorners[0].y, retry[1].y) << "and over the bottom row";
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// The hint dialog's body: world centre x and half width.
struct Body {
  float x, halfW;
};
// The centre is the mean of the left and right corners, the half width half their distance. Since
// everything is read afresh on each call, it also serves while the dialog moves or after a turn.
Body hintBody() {
  engine::Object* body = engine::find("tipPanel")->findChild("bg");
  const auto c = body->getComponent<engine::RectTransform>()->worldCorners();
  return {(c[0].x + c[3].x) / 2, (c[3].x - c[0].x) / 2};
}
float trayX() { return engine::find("pContainer")->transform().position().x; }
// Maps the window's right edge into world units with the current camera and window width, so the
// limit follows a turn instead of keeping the value of the old shape.
float windowRightX() {
  return engine::CameraMapping::current().screenToWorld({float(engine::Engine::current().windowWidth()), 0, 10}).x;
}

TEST_F(GameSceneTest, TheHintDialogOpensOverTheTrayAndRestsOffScreenAfterATurn) {
  eng_.setWindowSize(780, 360);
  openGame(0, 0);
  // The left edge is compared, not the centre, so no part of the dialog may show.
  EXPECT_GT(hintBody().x - hintBody().halfW, windowRightX()) << "closed, it rests off screen";
  tapObject("btnTip");
  // Time enough for the slide to end; a position read earlier would be somewhere on the way.
  stepSeconds(0.6);
  EXPECT_NEAR(hintBody().x, trayX(), 1e-3) << "sideways, it opens over the tray's column";
  EXPECT_LT(hintBody().x + hintBody().halfW, windowRightX());
  tapObject("btnNo");
  stepSeconds(0.6);
  // This first turn happens with the dialog closed, the later one with it open; the two go through
  // different states and both must end over the tray.
  eng_.setWindowSize(360, 780);
  step();
  tapObject("btnTip");
  stepSeconds(0.6);
  EXPECT_NEAR(hintBody().x, trayX(), 1e-3) << "upright, over the tray too";
  eng_.setWindowSize(780, 360);  // turned while open: the resting place is a wider screen's width aside
  step();
  EXPECT_NEAR(hintBody().x, trayX(), 1e-3) << "it stays over the tray";
  tapObject("btnNo");
  stepSeconds(0.6);
  EXPECT_GT(hintBody().x - hintBody().halfW, windowRightX()) << "closed after the turn, it rests off screen";
}

}  // namespace
}  // namespace game_test
