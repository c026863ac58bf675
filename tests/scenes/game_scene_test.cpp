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

// Walks down one child name at a time. Once a name is not found, o stays null through the
// remaining names, so the caller gets null instead of a crash; a null start is allowed too.
engine::Object* childPath(engine::Object* o, std::initializer_list<const char*> names) {
  for (const char* n : names) o = o ? o->findChild(n) : nullptr;
  return o;
}

// Corner 0 is the lower left, 2 the upper right and 3 the lower right, so the differences give
// width and height for a rect that is not rotated. The name must belong to an existing object with
// a RectTransform.
engine::Vec2 worldSize(const char* name) {
  const auto c = engine::find(name)->getComponent<engine::RectTransform>()->worldCorners();
  return {c[3].x - c[0].x, c[2].y - c[0].y};
}

TEST_F(GameSceneTest, TheGameSceneHoldsEveryNamedObjectWithWhatItMustCarry) {
  openGame(0, 0);
  EXPECT_TRUE(engine::find("gameCam")->getComponent<engine::Camera>());
  engine::Object* game = engine::find("all_game");
  ASSERT_NE(game, nullptr);
  // The game script sits on the parent of all_game, so the parent has to exist before the checks
  // below go through it.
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
  // The panel and the mask are reached through the script's own fields, so this also checks that
  // the scene has filled them in.
  ASSERT_TRUE(main.panelWin);
  ASSERT_TRUE(main.mask);
  EXPECT_FALSE(main.panelWin->activeSelf());
  EXPECT_FALSE(main.mask->object().activeSelf());
  EXPECT_TRUE(main.panelWin->getComponent<Quorvel_tangram::WinPanel>());
  // The path starts at the panel because btnRetry also names a button outside it, and a search by
  // name alone could find that one.
  for (const char* name : {"txtComplete", "btnBack", "btnConti", "btnRetry", "particle"})
    EXPECT_TRUE(childPath(main.panelWin.get(), {"bg", name})) << name;
}

TEST_F(GameSceneTest, BoardAndTrayHaveTheSharedSizesSitApartAndTheBoardShowsTheLevelsGrid) {
  // The level has to be written before openGame loads it: a 4 x 3 grid filled by a single piece.
  writeLevels(0, {levelLine(4, 3, {box(4, 3, {0, 0})})});
  openGame(0, 0);
  const engine::Vec2 board = worldSize("chessboard"), tray = worldSize("pContainer");
  EXPECT_NEAR(board.x, Quorvel_tangram::layout::kBoardWidth, 1e-4);
  EXPECT_NEAR(board.y, Quorvel_tangram::layout::kBoardHeight, 1e-4);
  EXPECT_NEAR(tray.x, Quorvel_tangram::layout::kTrayWidth, 1e-4);
  EXPECT_NEAR(tray.y, Quorvel_tangram::layout::kTrayHeight, 1e-4);
  // Positions are taken as the middle of each rect, so half the height leads to the facing edges.
  // The board's lower edge must be more than 0.2 units above the tray's upper edge.
  const float boardBottom = engine::find("chessboard")->transform().position().y - board.y / 2;
  const float trayTop = engine::find("pContainer")->transform().position().y + tray.y / 2;
  EXPECT_GT(boardBottom - trayTop, 0.2f);
  // Everything lies inside the 10-unit-high view of the 1080 x 1920 reference frame.
  EXPECT_GT(engine::find("pContainer")->transform().position().y - tray.y / 2, -5.0f);
  // Lines already marked for destruction can still be among the children, so they are left out of
  // the count.
  int lines = 0;
  for (engine::Object* c : engine::find("chessboard")->children())
    lines += (c->name() == "gridLine" && !c->isDestroying()) ? 1 : 0;
  // A grid needs one line more than it has cells in each direction: 5 for four columns and 4 for
  // three rows, 9 in all.
  EXPECT_EQ(lines, (4 + 1) + (3 + 1));
}

// A piece exactly as wide as its slot fits (single-precision rounding aside).
TEST_F(GameSceneTest, EveryShippedPieceFitsItsTraySlot) {
  // Reads the shipped content directory, so the loops below run over the real levels.
  engine::Resources::instance().setRoots({TANGRAM_CONTENT_DIR});
  GameData& d = data();
  const float trayW = Quorvel_tangram::layout::kTrayWidth, trayH = Quorvel_tangram::layout::kTrayHeight;
  int levels = 0;
  for (int diff = 0; diff < GameData::kDifficulties; ++diff) {
    // init() loads the level chosen by difficulty and cLevel, so both have to be set before it is
    // called.
    GameData::difficulty = diff;
    for (int l = 0; l < GameData::totalLevel[diff]; ++l) {
      d.cLevel = l;
      ASSERT_TRUE(d.init()) << diff << "/" << l;
      ++levels;
      // The slots depend on the number of pieces and the tray width, while the cell size depends
      // on the level's grid, so both are worked out again for each level.
      const auto slots = Quorvel_tangram::trayLayout(static_cast<int>(d.tangramPoints.size()), trayW);
      const float cellW = Quorvel_tangram::layout::kBoardWidth / static_cast<float>(d.gridSizeX);
      const float cellH = Quorvel_tangram::layout::kBoardHeight / static_cast<float>(d.gridSizeY);
      for (std::size_t i = 0; i < d.tangramPoints.size(); ++i) {
        const auto b = Quorvel_tangram::outlineVertexBounds(d.tangramPoints[i]);
        // Outline bounds are in grid cells. Multiplying by the cell size gives the size on the
        // board, and shrink brings it to the size in the tray: a piece 2 cells wide on a 4-column
        // grid takes half the board width times shrink.
        const float w = (b.max.x - b.min.x) * cellW * slots.shrink, h = (b.max.y - b.min.y) * cellH * slots.shrink;
        EXPECT_LE(w, slots.slotW + 1e-5f) << "level " << diff << "/" << l << " piece " << i;
        // The height is shared among one part more than there are rows, so with two rows a piece
        // may take at most a third of the tray.
        EXPECT_LE(h, trayH / static_cast<float>(slots.rows + 1) + 1e-5f)
            << "level " << diff << "/" << l << " piece " << i;
      }
    }
  }
  // Without this count the test would pass with nothing checked if the level totals were zero.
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
  // The board objects exist here without a game screen, so code used from this scene has to cope
  // with main being unset.
  EXPECT_EQ(engine::find("all_game"), nullptr);
  EXPECT_FALSE(data().main);
}

}  // namespace
}  // namespace game_test
