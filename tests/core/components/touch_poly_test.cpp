// Piece snapping, the highlight, the inside test, the touch lock and flashRed, on the real game scene.
#include <gtest/gtest.h>

#include "core/components/flash_red.h"
#include "engine/collider.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "tests/support/game_fixture.h"

namespace game_test {
namespace {

class TouchPolyTest : public GameTest {
 protected:
  // A 10 x 10 grid: piece 0 is 3 x 2 cells, piece 1 is 1 x 1; the rest fill the board in strips.
  void SetUp() override {
    std::vector<PieceSpec> pieces{box(3, 2, {0, 0}), box(1, 1, {3, 0})};
    pieces.push_back(box(6, 2, {4, 0}));
    pieces.push_back(box(10, 8, {0, 2}));
    pieces.push_back(box(1, 2, {3, 1}));  // overlaps nothing of the others' targets but the tests
    writeLevels(0, {levelLine(10, 10, pieces)});
    openGame(0, 0);
    ASSERT_EQ(livePieces(), 5);
  }
  // Puts piece i's origin at cells (cx, cy) of the board, in world units, and snaps it.
  void snapAt(int i, float cx, float cy) {
    piece(i)->transform().setPosition(gridWorld({cx, cy}) + engine::Vec3{0, 0, -0.02f});
    touch(i).getCurrentGrid(*piece(i));
  }
  engine::Object& highlight() { return *engine::find("placeRect"); }
  bool highlightShown() { return highlight().getComponent<engine::SpriteRenderer>()->enabled(); }
};

struct SnapCase {
  float cells;
  float column;
};

TEST_F(TouchPolyTest, SnapRoundsHalfCellsToTheEvenGridPoint) {
  for (SnapCase c : {SnapCase{2.5f, 2}, SnapCase{3.5f, 4}, SnapCase{-0.5f, 0}, SnapCase{2.49f, 2}, SnapCase{2.51f, 3},
                     SnapCase{6.5f, 6}, SnapCase{0.2f, 0}}) {
    snapAt(1, c.cells, 4);
    EXPECT_EQ(touch(1).currentGrid(), (engine::Vec2{c.column, 4})) << c.cells;
  }
}

struct InsideCase {
  float column, row;
  bool inside;
};

TEST_F(TouchPolyTest, TheBoxIsInsideUpToTheGridEdgesAndTheHighlightIsFittedEvenWhenHidden) {
  const float cellW = data().cheesBoardSize.x / 10, cellH = data().cheesBoardSize.y / 10;
  for (InsideCase c : {InsideCase{7, 8, true}, InsideCase{8, 0, false}, InsideCase{-1, 0, false},
                       InsideCase{0, -1, false}, InsideCase{0, 0, true}, InsideCase{7, 9, false}}) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    snapAt(0, c.column, c.row);
    EXPECT_EQ(touch(0).canplace, c.inside);
    EXPECT_EQ(highlightShown(), c.inside);
    EXPECT_EQ(touch(0).boxExtent(), (engine::Vec2{3, 2}));
    // Fitted over the snapped box whether shown or not: lower-left on the grid point, 3 x 2 cells.
    const engine::Vec3 corner = gridWorld({c.column, c.row});
    EXPECT_NEAR(highlight().transform().position().x, corner.x, 1e-4);
    EXPECT_NEAR(highlight().transform().position().y, corner.y, 1e-4);
    EXPECT_FLOAT_EQ(highlight().transform().position().z, -0.01f);
    const engine::Bounds b = highlight().getComponent<engine::SpriteRenderer>()->worldBounds();
    EXPECT_NEAR(b.size().x, 3 * cellW, 1e-4);
    EXPECT_NEAR(b.size().y, 2 * cellH, 1e-4);
    EXPECT_EQ(highlight().transform().localScale().z, -0.01f);
  }
}

TEST_F(TouchPolyTest, WhileTouchesAreLockedPressAndReleaseChangeNothing) {
  const engine::Vec3 before = piece(1)->transform().position();
  data().isUILock = true;
  press(grabPoint(1));
  EXPECT_EQ(piece(1)->transform().localScale().x, GameData::shrink);
  EXPECT_EQ(piece(1)->transform().position(), before);
  release(grabPoint(1));
  data().isUILock = false;

  // A drag begun before the lock and released under it stays where it was dragged.
  const engine::Vec2 from = grabPoint(1);
  press(from);
  const engine::Vec2 onBoard = toScreen(gridWorld({3, 0}) + engine::Vec3{0.1f, 0.1f, 0});
  move(onBoard);
  ASSERT_TRUE(highlightShown());
  const engine::Vec3 held = piece(1)->transform().position();
  data().isUILock = true;
  release(onBoard);
  EXPECT_EQ(piece(1)->transform().position(), held);
  EXPECT_FLOAT_EQ(held.z, -0.02f);
  EXPECT_TRUE(highlightShown());
  EXPECT_EQ(data().currentStartPoses[1], (engine::Vec2{-1, -1}));
  EXPECT_FALSE(touch(1).isPlaced());
}

TEST_F(TouchPolyTest, AReleaseFromCodeAcceptsOrReturnsLikeAFingerWould) {
  // The hint's path: snap by getCurrentGrid, then the release step, synchronously.
  piece(1)->transform().setLocalScale({1, 1, 1});
  snapAt(1, 3.2f, 0.3f);
  touch(1).release();
  EXPECT_EQ(data().currentStartPoses[1], (engine::Vec2{3, 0}));
  EXPECT_FLOAT_EQ(piece(1)->transform().position().z, -0.01f);
  EXPECT_NEAR(piece(1)->transform().position().x, gridWorld({3, 0}).x, 1e-4);
  EXPECT_FALSE(piece(1)->getComponent<engine::BoxCollider>()->enabled());
  EXPECT_FALSE(highlightShown());
  // Piece 4 onto the cell piece 1 now covers: refused, back to the tray.
  piece(4)->transform().setLocalScale({1, 1, 1});
  snapAt(4, 3, 0);
  ASSERT_TRUE(touch(4).canplace);
  EXPECT_TRUE(touch(4).checkIntersection());
  touch(4).release();
  EXPECT_EQ(data().currentStartPoses[4], (engine::Vec2{-1, -1}));
  EXPECT_EQ(piece(4)->transform().position(), (engine::Vec3{touch(4).oriPos.x, touch(4).oriPos.y, 0}));
  EXPECT_EQ(piece(4)->transform().localScale(), (engine::Vec3{GameData::shrink, GameData::shrink, 1}));
  EXPECT_TRUE(piece(4)->getComponent<engine::BoxCollider>()->enabled());
}

TEST_F(TouchPolyTest, AReturnToTheTrayFindsTheSlotAfterTheGamePanelHasMoved) {
  // The game panel slides a screen width between screens, and a level can be built while it slides:
  // the slot must move with the pieces' container, not stay where it was in the world.
  engine::Object* panel = engine::find("all_game");
  ASSERT_NE(panel, nullptr);
  const engine::Vec3 slotBefore{touch(1).oriPos.x, touch(1).oriPos.y, 0};
  const engine::Vec3 shift{-5.625f, 0.25f, 0};
  panel->transform().setPosition(panel->transform().position() + shift);
  piece(1)->transform().setLocalScale({1, 1, 1});
  snapAt(1, -4, -4);  // far off the board: refused
  ASSERT_FALSE(touch(1).canplace);
  touch(1).release();
  const engine::Vec3 now = piece(1)->transform().position();
  EXPECT_NEAR(now.x, slotBefore.x + shift.x, 1e-4);
  EXPECT_NEAR(now.y, slotBefore.y + shift.y, 1e-4);
  EXPECT_FLOAT_EQ(now.z, 0.0f);
  EXPECT_NEAR(touch(1).oriPos.x, now.x, 1e-6);
}

TEST_F(TouchPolyTest, FlashRedSwingsTheOpacityBetweenAboutPointThreeAndPointSevenOnTheFixedStep) {
  engine::Object* o = engine::Object::create("flash");
  auto* sprite = o->addComponent<engine::SpriteRenderer>();
  sprite->setColor({1, 0, 0, 0.5f});
  o->addComponent<Quorvel_tangram::tessivo::flashRed>();
  const float fixed = engine::Time::fixedDeltaTime();
  eng_.step(fixed);  // start, then one fixed step
  EXPECT_NEAR(sprite->color().a, 0.49f, 1e-5);
  EXPECT_EQ(sprite->color().r, 1.0f);
  float lo = 1, hi = 0;
  int turns = 0;
  float last = sprite->color().a, direction = -1;
  for (int i = 0; i < 200; ++i) {
    eng_.step(fixed);
    const float a = sprite->color().a;
    EXPECT_NEAR(std::fabs(a - last), 0.01f, 1e-4) << "one step of 0.01 per fixed step";
    const float d = a < last ? -1.0f : 1.0f;
    if (d != direction) ++turns;
    direction = d;
    last = a;
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  EXPECT_NEAR(lo, 0.3f, 0.011f);
  EXPECT_NEAR(hi, 0.71f, 0.011f);
  EXPECT_GE(turns, 4);
  // No fixed step, no change: a frame shorter than the fixed step leaves the opacity alone.
  const float a = sprite->color().a;
  eng_.step(fixed * 0.25f);
  EXPECT_EQ(sprite->color().a, a);
}

}  // namespace
}  // namespace game_test
