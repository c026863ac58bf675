// End-to-end play on shipped levels through the real scene and picking path: presses, drags, releases.
#include <gtest/gtest.h>

#include "app/driver/game_pieces.h"
#include "engine/collider.h"
#include "engine/widgets.h"
#include "screens/win_panel.h"
#include "tests/support/game_fixture.h"

namespace game_test {
namespace {

using Quorvel_tangram::app::currentPieces;
using Quorvel_tangram::app::PieceView;

class GameE2ETest : public GameTest {
 protected:
  void SetUp() override {
    engine::Scenes::registerBuilder("LevelMenu", [](engine::Scene&) { engine::Object::create("levelRoot"); });
  }
  static PieceView view(int i) {
    for (const PieceView& v : currentPieces())
      if (v.id == i) return v;
    ADD_FAILURE() << "no piece " << i;
    return {};
  }
  // Press piece i on its grab point, drag by (dx, dy) window pixels in three moves, release unless asked not to.
  void dragBy(int i, engine::Vec2 d, bool doRelease = true) {
    const PieceView v = view(i);
    ASSERT_TRUE(v.grab) << "piece " << i << " cannot be picked";
    const engine::Vec2 from = *v.grab;
    press(from);
    for (int k = 1; k <= 3; ++k) move({from.x + d.x * k / 3, from.y + d.y * k / 3});
    if (doRelease) release({from.x + d.x, from.y + d.y});
  }
  // The screen offset that takes piece i's origin to grid point cell, plus a finger offset in cells.
  engine::Vec2 towards(int i, engine::Vec2 cell, engine::Vec2 extraCells = {}) {
    const PieceView v = view(i);
    const engine::Vec2 to = toScreen(gridWorld({cell.x + extraCells.x, cell.y + extraCells.y}));
    return {to.x - v.originScreen.x, to.y - v.originScreen.y};
  }
  void dropOnTarget(int i, engine::Vec2 extraCells = {}) { dragBy(i, towards(i, view(i).target, extraCells)); }
  void solveAll() {
    for (std::size_t i = 0; i < data().tangramPositions.size(); ++i) dropOnTarget(static_cast<int>(i));
  }
  static std::string text(engine::Object* o) { return o ? o->getComponentInChildren<engine::Text>()->text() : "?"; }
};

TEST_F(GameE2ETest, APieceDraggedOntoItsTargetLiesExactlyOnTheGridPointInFrontOfTheBoard) {
  openGame(0, 0);
  // Finger offsets within the cell do not matter: the origin snaps to the nearest grid point.
  for (engine::Vec2 extra : {engine::Vec2{0.3f, -0.2f}, engine::Vec2{-0.45f, 0.45f}}) {
    SCOPED_TRACE(std::to_string(extra.x));
    tapObject("btnRetry");
    stepSeconds(0.5);
    const engine::Vec2 target = view(1).target;
    dropOnTarget(1, extra);
    EXPECT_EQ(data().currentStartPoses[1], target);
    const engine::Vec3 p = piece(1)->transform().position();
    const engine::Vec3 g = gridWorld(target);
    EXPECT_NEAR(p.x, g.x, 1e-5);
    EXPECT_NEAR(p.y, g.y, 1e-5);
    EXPECT_FLOAT_EQ(p.z, -0.01f);
    EXPECT_EQ(piece(1)->transform().localScale(), (engine::Vec3{1, 1, 1}));
    EXPECT_TRUE(touch(1).isPlaced());
    EXPECT_FALSE(engine::find("placeRect")->getComponent<engine::SpriteRenderer>()->enabled());
  }
}

TEST_F(GameE2ETest, APieceDroppedHalfOffTheGridOrOntoAnotherPieceReturnsToTheTrayAtTrayScale) {
  openGame(0, 0);
  const engine::Vec2 tray0 = touch(0).oriPos;
  // Half off the left edge: its origin lands on column -1 or further left.
  dragBy(0, towards(0, {-1.5f, 1}));
  EXPECT_EQ(data().currentStartPoses[0], (engine::Vec2{-1, -1}));
  EXPECT_EQ(piece(0)->transform().position(), (engine::Vec3{tray0.x, tray0.y, 0}));
  EXPECT_EQ(piece(0)->transform().localScale(), (engine::Vec3{GameData::shrink, GameData::shrink, 1}));
  EXPECT_TRUE(piece(0)->getComponent<engine::BoxCollider>()->enabled());

  // Onto another piece: piece 1 on its target, piece 2 dropped at the same grid point.
  dropOnTarget(1);
  ASSERT_EQ(data().currentStartPoses[1], view(1).target);
  dragBy(2, towards(2, view(1).target));
  EXPECT_EQ(data().currentStartPoses[2], (engine::Vec2{-1, -1}));
  EXPECT_EQ(piece(2)->transform().position().z, 0.0f);
  EXPECT_EQ(piece(2)->transform().localScale().x, GameData::shrink);
  EXPECT_EQ(data().currentStartPoses[1], view(1).target);  // the piece on the board is untouched
}

TEST_F(GameE2ETest, ABoardPieceLiftedKeepsItsCellAndSizeUntilReleasedElsewhere) {
  openGame(0, 0);
  dropOnTarget(1);
  const engine::Vec2 cell = data().currentStartPoses[1];
  ASSERT_EQ(cell, view(1).target);
  // Lift it and hold it away from the board.
  dragBy(1, {0, 300}, false);
  EXPECT_EQ(data().currentStartPoses[1], cell);
  EXPECT_EQ(piece(1)->transform().localScale(), (engine::Vec3{1, 1, 1}));
  EXPECT_FLOAT_EQ(piece(1)->transform().position().z, -0.02f);
  release(*view(1).grab);
  EXPECT_EQ(data().currentStartPoses[1], (engine::Vec2{-1, -1}));
  EXPECT_EQ(piece(1)->transform().localScale().x, GameData::shrink);
}

TEST_F(GameE2ETest, AFilledBoardIsWonOnceLocksThePiecesAndOpensTheNextLevelByContinue) {
  openGame(0, 0);
  solveAll();
  EXPECT_TRUE(data().isWin);
  EXPECT_EQ(data().bestScore, 1);
  EXPECT_EQ(data().levelPass[0], 1);
  EXPECT_EQ(engine::Prefs::instance().getInt("levelPassed0", -1), 1);
  EXPECT_EQ(engine::Prefs::instance().getInt("Tessivo_0_0", -1), 1);
  // No piece can be picked any more.
  for (const PieceView& v : currentPieces()) EXPECT_FALSE(v.grab) << v.id;
  const engine::Vec3 before = piece(0)->transform().position();
  press(toScreen(before + engine::Vec3{0.05f, 0.05f, 0}));
  move({10, 10});
  release({10, 10});
  EXPECT_EQ(piece(0)->transform().position(), before);
  // The panel pops up.
  stepSeconds(1.05);
  engine::Object* panelWin = engine::find("panelWin");
  ASSERT_NE(panelWin, nullptr);
  EXPECT_TRUE(panelWin->getComponent<Quorvel_tangram::WinPanel>()->isShowed);
  EXPECT_EQ(engine::find("bg")->transform().localScale(), (engine::Vec3{1, 1, 1}));
  tapObject("btnConti");
  stepSeconds(1.0);
  EXPECT_EQ(data().cLevel, 1);
  EXPECT_EQ(text(engine::find("lb_level")), "2");
  EXPECT_FALSE(data().isWin);
  EXPECT_EQ(static_cast<std::size_t>(livePieces()), data().tangramPoints.size());
  for (const PieceView& v : currentPieces()) {
    EXPECT_TRUE(v.grab) << v.id;
    EXPECT_EQ(v.cell, (engine::Vec2{-1, -1}));
  }
  // Solving it stores the second level too; the stored progress survives a new process state.
  solveAll();
  EXPECT_EQ(data().bestScore, 2);
  GameData::resetForTests();
  GameData::getInstance()->loadProgress();
  EXPECT_EQ(data().levelPass[0], 2);
  EXPECT_EQ(data().bestScore, 2);
}

TEST_F(GameE2ETest, RetryOnThePanelBuildsTheSameLevelAndKeepsItsLabel) {
  openGame(0, 4);
  solveAll();
  ASSERT_TRUE(data().isWin);
  stepSeconds(1.05);
  tapObject(engine::find("panelWin")->findChild("bg")->findChild("btnRetry"));
  stepSeconds(1.0);
  EXPECT_EQ(data().cLevel, 4);
  EXPECT_EQ(text(engine::find("lb_level")), "5");
  EXPECT_FALSE(data().isWin);
  EXPECT_EQ(engine::find("panelWin"), nullptr);
  solveAll();
  EXPECT_TRUE(data().isWin);
  EXPECT_EQ(data().bestScore, 1);  // the same level counts once
}

TEST_F(GameE2ETest, ALevelThatFailsToLoadLeavesAnEmptyUnlockedBoardFromWhichBackWorks) {
  writeLevels(0, {"{\"b\":[{\"format\":1},{},{\"x\":5,\"y\":5}],\"p\":[{\"o\":{\"x\":0}}]}"});
  openGame(0, 0);
  EXPECT_EQ(livePieces(), 0);
  EXPECT_FALSE(data().isLock);
  EXPECT_FALSE(data().isUILock);
  tapObject("btnRetry");  // works on the empty board and leaves nothing locked
  step();
  EXPECT_FALSE(data().isLock);
  tapObject("btnMenu");
  step();
  EXPECT_EQ(engine::Scenes::activeSceneName(), "LevelMenu");
}

}  // namespace
}  // namespace game_test
