// GameData and Datas: defaults, reset, level line loading with bad content refused, progress rules.
#include "core/game_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"

namespace Quorvel_tangram {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder with level resources and a preference store.
class GameDataTest : public testing::Test {
 protected:
  // Gives the test a world of its own: a folder for the levels, a preference store inside it, and
  // GameData put back to its defaults. The reset comes last, once the resources and the store
  // already point into the new folder.
  void SetUp() override {
    engine::setLogToStderr(false);
    // The process id keeps test processes running side by side apart, and the counter keeps tests
    // within one process apart: the first gets a name ending in _0, the next in _1.
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("tangram_core_gamedata_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // Process ids are reused, so a folder left by a run that was killed could carry the same name;
    // its old levels and stored keys must not leak into this test.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Tangram");
    engine::Resources::instance().setRoots({dir_});
    engine::Prefs::useDirectory(dir_ / "prefs");
    GameData::resetForTests();
  }
  // The error_code form of remove_all does not throw, so a folder that cannot be deleted does not
  // fail a test whose checks passed.
  void TearDown() override {
    GameData::resetForTests();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Writes the resource named after the difficulty number, without an extension unless one is
  // given. A second call with the same name replaces the text. Binary mode keeps "\r\n" and other
  // bytes as given, and the temporary stream closes at the end of the statement, so the text is in
  // the file on return.
  void writeLevels(int difficulty, const std::string& text, const std::string& ext = "") {
    std::ofstream(dir_ / "Tangram" / (std::to_string(difficulty) + ext), std::ios::binary) << text;
  }
  fs::path dir_;
};

// A valid level on a 4 x 3 board: a unit square with target (3, 2), which reaches exactly to the
// far corner (4, 3), and a 3 x 2 rectangle with target (0, 0). The adjacent literals join without
// a line feed, which matters because one line is one level.
const std::string kSquare2x1 =
    R"({"b":[1,{"seed":7},{"x":4,"y":3}],"p":[)"
    R"({"v":[{"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1},{"x":0,"y":1},{"x":0,"y":0}],"o":{"x":3,"y":2}},)"
    R"({"v":[{"x":0,"y":0},{"x":3,"y":0},{"x":3,"y":2},{"x":0,"y":2},{"x":0,"y":0}],"o":{"x":0,"y":0}}]})";

// Wraps outline points in a one-piece level on a 5 x 5 board with target (1, 2). The outlines used
// with it reach at most 2 cells from their origin, so they stay on the board and only the point
// handling is tested.
std::string levelWithOutline(const std::string& points) {
  return R"({"b":[0,0,{"x":5,"y":5}],"p":[{"v":[)" + points + R"(],"o":{"x":1,"y":2}}]})";
}

TEST_F(GameDataTest, CreationAndClassDefaults) {
  GameData* g = GameData::getInstance();
  EXPECT_EQ(GameData::getInstance(), g);
  EXPECT_EQ(GameData::totalLevel, (std::array<std::int32_t, 5>{88, 72, 64, 48, 48}));
  EXPECT_EQ(GameData::difficulty, 0);
  EXPECT_FLOAT_EQ(GameData::shrink, 0.15f);
  EXPECT_EQ(GameData::lastWindow, "");
  EXPECT_EQ(g->gridSizeX, 10);
  EXPECT_EQ(g->gridSizeY, 10);
  EXPECT_EQ(g->uvZoom, 1);
  EXPECT_EQ(g->tickStartTime, "0");
  EXPECT_TRUE(g->lvStar.empty());
  EXPECT_EQ(g->cLevel, 0);
  EXPECT_EQ(g->tipRemain, 0);
  // The flags are joined with "or", so one that starts as true is enough to fail this line.
  EXPECT_FALSE(g->isWin || g->isLock || g->isUILock || g->isfail);
  EXPECT_EQ(g->cheesBoardSize, Vec2(0, 0));
  EXPECT_FALSE(g->levelData);
  EXPECT_FALSE(g->main);
  EXPECT_EQ(g->GetSystemLaguage(), 0);
}

// Difficulty, shrink and totalLevel are static and cLevel belongs to the instance, so the reset
// has to restore both kinds. The instance is fetched again afterwards instead of being used
// through a pointer kept from before the reset.
TEST_F(GameDataTest, ResetForTestsRestoresClassWideFields) {
  GameData::difficulty = 3;
  GameData::shrink = 0.5f;
  GameData::totalLevel[0] = 1;
  GameData::getInstance()->cLevel = 9;
  GameData::resetForTests();
  EXPECT_EQ(GameData::difficulty, 0);
  EXPECT_FLOAT_EQ(GameData::shrink, 0.15f);
  EXPECT_EQ(GameData::totalLevel[0], 88);
  EXPECT_EQ(GameData::getInstance()->cLevel, 0);
}

// Fills the play state with non-default values first, so that the checks can tell clearing from
// never having been set. With nothing stored, the hint count falls back to 3 and the start time to
// "0".
TEST_F(GameDataTest, ResetDataClearsPlayStateAndReadsStoredHints) {
  GameData* g = GameData::getInstance();
  g->isLock = g->isUILock = g->isWin = g->isfail = true;
  g->tipUsed = 2;
  g->currentStartPoses = {{1, 1}, {-1, -1}};
  g->polyBounds = {{2, 2}};
  g->polyPosArr = {{-1, -1}};
  g->resetData();
  EXPECT_FALSE(g->isLock || g->isUILock || g->isWin || g->isfail);
  EXPECT_EQ(g->tipRemain, 3);
  EXPECT_EQ(g->tickStartTime, "0");
  EXPECT_TRUE(g->currentStartPoses.empty());
  EXPECT_TRUE(g->polyBounds.empty());
  EXPECT_TRUE(g->polyPosArr.empty());
  EXPECT_EQ(g->tipUsed, 0);

  // The start time is stored under "tipStart" but lands in tickStartTime, and it stays text. A
  // second resetData is enough to pick up both stored values.
  engine::Prefs::instance().setInt("tipRemain", 7);
  engine::Prefs::instance().setString("tipStart", "12345");
  g->resetData();
  EXPECT_EQ(g->tipRemain, 7);
  EXPECT_EQ(g->tickStartTime, "12345");
}

TEST_F(GameDataTest, InitLoadsTheLineOfTheCurrentLevel) {
  writeLevels(2, "garbage\n" + kSquare2x1 + "\n");
  GameData::difficulty = 2;
  GameData* g = GameData::getInstance();
  g->resetData();
  g->cLevel = 1;
  ASSERT_TRUE(g->init());
  EXPECT_EQ(g->gridSizeX, 4);
  EXPECT_EQ(g->gridSizeY, 3);
  ASSERT_EQ(g->tangramPoints.size(), 2u);
  EXPECT_EQ(g->tangramPoints[0], (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
  EXPECT_EQ(g->tangramPositions, (std::vector<Vec2>{{3, 2}, {0, 0}}));
  // One entry per piece, starting at (-1, -1), which is no grid point of the board.
  EXPECT_EQ(g->polyPosArr, (std::vector<Vec2>{{-1, -1}, {-1, -1}}));
  // The outer index is x and the inner one y: the 4 x 3 board gives 4 columns of 3 zeros.
  ASSERT_EQ(g->occupyiedGrids.size(), 4u);
  EXPECT_EQ(g->occupyiedGrids[3], (std::vector<std::int32_t>{0, 0, 0}));
  ASSERT_TRUE(g->levelData);
  // The parsed tree is kept whole, including values such as this seed that do not end up in the
  // grid size, outlines or targets.
  EXPECT_EQ((*g->levelData)["b"][1]["seed"], 7);
}

// Only a point equal to the one directly before it is dropped. The closing point equals the first
// point but is not its neighbour, so it survives. In the third case 7 points become 4: the origin
// given three times shrinks to one, and so does the doubled closing point.
TEST_F(GameDataTest, OutlinePointsRepeatedInARowAreDropped) {
  const struct {
    const char* name;
    std::string points;
    std::vector<Vec2> kept;
  } cases[] = {
      {"closed square keeps its closing point",
       R"({"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1},{"x":0,"y":1},{"x":0,"y":0})",
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      {"a point given twice in a row is kept once",
       R"({"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":0},{"x":1,"y":1},{"x":0,"y":1},{"x":0,"y":0})",
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      {"three in a row and a doubled closing point",
       R"({"x":0,"y":0},{"x":0,"y":0},{"x":0,"y":0},{"x":2,"y":0},{"x":0,"y":2},{"x":0,"y":0},{"x":0,"y":0})",
       {{0, 0}, {2, 0}, {0, 2}, {0, 0}}},
      {"points differing only in y are both kept",
       R"({"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":0.5},{"x":1,"y":1},{"x":0,"y":0})",
       {{0, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0, 0}}},
      {"fractions are kept exactly",
       R"({"x":0,"y":0},{"x":0.5,"y":0},{"x":0.25,"y":0.75},{"x":0,"y":0})",
       {{0, 0}, {0.5f, 0}, {0.25f, 0.75f}, {0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round overwrites the same resource, so the checks pass only if init reads the text
    // anew.
    writeLevels(0, levelWithOutline(c.points));
    GameData* g = GameData::getInstance();
    g->resetData();
    ASSERT_TRUE(g->init());
    ASSERT_EQ(g->tangramPoints.size(), 1u);
    EXPECT_EQ(g->tangramPoints[0], c.kept);
  }
}

// A level of a 3 x 3 board holding one piece with the given points and target.
std::string onePiece(const std::string& points, const std::string& ox, const std::string& oy) {
  // The target coordinates are pasted in as raw JSON text, so a case can choose the spelling, such
  // as 1e30 or 3.0, as well as the value.
  return R"({"b":[0,0,{"x":3,"y":3}],"p":[{"v":[)" + points + R"(],"o":{"x":)" + ox + R"(,"y":)" + oy + "}}]}";
}

// A unit square of n points: its bottom edge cut into n - 4 steps, then the other corners and the closing point.
std::string squareOf(int n) {
  // Needs n of at least 5, because n - 4 is the divisor below. For n = 65 there are 61 steps,
  // giving 62 points on the bottom edge, and the 3 points added at the end make 65. The six
  // decimals of to_string keep neighbouring steps distinct at these sizes, so none is dropped as a
  // repeat.
  std::string out;
  const int steps = n - 4;
  for (int k = 0; k <= steps; ++k) out += R"({"x":)" + std::to_string(static_cast<double>(k) / steps) + R"(,"y":0},)";
  return out + R"({"x":1,"y":1},{"x":0,"y":1},{"x":0,"y":0})";
}

// A level of a 3 x 3 board of count pieces of the given outline, on targets along the rows (several on
// one cell when there are more than 9), then one piece of the last outline when given.
std::string pieces(int count, const std::string& outline, const std::string& last = "") {
  std::string p;
  for (int i = 0; i < count; ++i) {
    if (i) p += ",";
    // Targets run along x first and wrap after 9 pieces: piece 4 goes to (1, 1), piece 9 back to
    // (0, 0).
    p += R"({"v":[)" + outline + R"(],"o":{"x":)" + std::to_string(i % 3) + R"(,"y":)" + std::to_string(i / 3 % 3) +
         "}}";
  }
  if (!last.empty()) p += R"(,{"v":[)" + last + R"(],"o":{"x":0,"y":0}})";
  return R"({"b":[0,0,{"x":3,"y":3}],"p":[)" + p + "]}";
}

// Each round loads a good level, remembers its state, then points GameData at a bad line. init
// must return false, log the reason once and leave the loaded level as it was, so a refusal may
// not happen halfway through overwriting the fields.
TEST_F(GameDataTest, BadLevelLinesLeaveThePreviousLevelAndSayWhy) {
  const std::string good = kSquare2x1;
  const std::string square = R"({"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1},{"x":0,"y":1},{"x":0,"y":0})";
  // The limits are approached from just outside. Target (3, 2) is a valid grid point of the 3 x 3
  // board, yet a unit square there reaches x = 4 and is refused. For the total of points, 8 pieces
  // of 64 make 512, and a ninth piece of 5, numbered 8, brings it to 517.
  const struct {
    const char* name;
    int difficulty;
    int line;
    std::string text;  // the line itself, written as line 1 of difficulty 0
    const char* reason;
  } cases[] = {
      {"missing resource", 3, 0, "", "resource is missing"},
      {"line past the end", 0, 5, "", "no such line (the resource has 2 levels, 0 to 1)"},
      {"the empty end after the last line feed", 0, 2, "", "no such line (the resource has 2 levels, 0 to 1)"},
      {"negative line", 0, -1, "", "no such line"},
      {"not JSON", 0, 1, "{\"b\": [", "not JSON"},
      {"not an object", 0, 1, "[1,2,3]", "not a JSON object"},
      {"no b", 0, 1, R"({"p":[]})", "\"b\""},
      {"b too short", 0, 1, R"({"b":[0,{"x":3,"y":3}],"p":[]})", "\"b\""},
      {"no grid x", 0, 1, R"({"b":[0,0,{"y":3}],"p":[]})", "\"x\""},
      {"grid size zero", 0, 1, R"({"b":[0,0,{"x":0,"y":3}],"p":[]})", "\"x\""},
      {"grid size a string", 0, 1, R"({"b":[0,0,{"x":"4","y":3}],"p":[]})", "\"x\""},
      {"no p", 0, 1, R"({"b":[0,0,{"x":3,"y":3}]})", "\"p\""},
      {"no pieces", 0, 1, R"({"b":[0,0,{"x":3,"y":3}],"p":[]})", "no piece"},
      {"piece without v", 0, 1, R"({"b":[0,0,{"x":3,"y":3}],"p":[{"o":{"x":0,"y":0}}]})", "\"v\""},
      {"point without y", 0, 1, R"({"b":[0,0,{"x":3,"y":3}],"p":[{"v":[{"x":0,"y":0},{"x":1}],"o":{"x":0,"y":0}}]})",
       "point 1"},
      {"piece without o", 0, 1, R"({"b":[0,0,{"x":3,"y":3}],"p":[{"v":[)" + square + R"(]}]})", "\"o\""},
      {"two distinct points", 0, 1,
       R"({"b":[0,0,{"x":3,"y":3}],"p":[{"v":[{"x":0,"y":0},{"x":1,"y":0},{"x":0,"y":0}],"o":{"x":0,"y":0}}]})",
       "fewer than three distinct"},
      {"outline not closed", 0, 1,
       R"({"b":[0,0,{"x":3,"y":3}],"p":[{"v":[{"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1}],"o":{"x":0,"y":0}}]})",
       "not closed"},
      // Levels that load but could never be won, or that would cost the game minutes to build.
      {"target far away", 0, 1, onePiece(square, "1e30", "0"), "target (1e+30, 0) is not a grid point of the 3 x 3"},
      {"negative target", 0, 1, onePiece(square, "-7", "1"), "target (-7, 1) is not a grid point"},
      {"target between grid points", 0, 1, onePiece(square, "0.5", "1"), "target (0.5, 1) is not a grid point"},
      {"target past the board", 0, 1, onePiece(square, "4", "0"), "target (4, 0) is not a grid point"},
      {"vertex far away", 0, 1, onePiece(R"({"x":0,"y":0},{"x":1e30,"y":0},{"x":1,"y":1},{"x":0,"y":0})", "0", "0"),
       "point 1 (1e+30, 0) lies farther than 32 cells"},
      {"piece reaching past the board", 0, 1, onePiece(square, "3.0", "2"),
       "point 1 lies at (4, 2), outside the 3 x 3 board, when the piece is on its target"},
      {"piece below the board", 0, 1, onePiece(R"({"x":0,"y":0},{"x":1,"y":-1},{"x":1,"y":1},{"x":0,"y":0})", "0", "0"),
       "point 1 lies at (1, -1), outside the 3 x 3 board"},
      {"zero-area piece", 0, 1, onePiece(R"({"x":0,"y":0},{"x":1,"y":1},{"x":2,"y":2},{"x":0,"y":0})", "0", "0"),
       "piece 0 outline encloses no area"},
      {"a grid of 1000 x 1000", 0, 1,
       R"({"b":[0,0,{"x":1000,"y":1000}],"p":[{"v":[)" + square + R"(],"o":{"x":0,"y":0}}]})", "from 1 to 32"},
      {"a grid just past the bound", 0, 1,
       R"({"b":[0,0,{"x":33,"y":1}],"p":[{"v":[)" + square + R"(],"o":{"x":0,"y":0}}]})", "from 1 to 32"},
      {"8000 pieces", 0, 1, pieces(8000, square), "8000 pieces, more than the 48"},
      {"49 pieces", 0, 1, pieces(49, square), "49 pieces, more than the 48"},
      {"65 points in one piece", 0, 1, onePiece(squareOf(65), "0", "0"), "piece 0 has 65 outline points"},
      {"517 points in all", 0, 1, pieces(8, squareOf(64), squareOf(2 + 3)),
       "the pieces up to piece 8 have 517 outline points, more than the 512"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameData::resetForTests();
    writeLevels(0, good + "\n" + c.text + "\n");
    GameData* g = GameData::getInstance();
    g->resetData();
    ASSERT_TRUE(g->init());
    const auto pointsBefore = g->tangramPoints;
    const auto positionsBefore = g->tangramPositions;
    const auto polyPosBefore = g->polyPosArr;
    const auto treeBefore = g->levelData;

    // Switched only after the good level has loaded. Difficulty 3 has no resource in this folder,
    // which produces the missing-resource case.
    GameData::difficulty = c.difficulty;
    g->cLevel = c.line;
    // Opened after the good load, so the counts below cover the failing init alone.
    engine::LogCapture log;
    EXPECT_FALSE(g->init());
    const auto lines = log.lines();
    // This has to be an ASSERT: the failure messages below call lines.back(), which is undefined
    // on an empty vector.
    ASSERT_EQ(log.count("GameData.init"), 1);
    const std::string expectedPlace =
        "level " + std::to_string(c.line) + " of \"Tangram/" + std::to_string(c.difficulty) + "\"";
    EXPECT_EQ(log.count(expectedPlace), 1) << lines.back();
    EXPECT_EQ(log.count(c.reason), 1) << lines.back();
    EXPECT_EQ(g->gridSizeX, 4);
    EXPECT_EQ(g->gridSizeY, 3);
    EXPECT_EQ(g->tangramPoints, pointsBefore);
    EXPECT_EQ(g->tangramPositions, positionsBefore);
    EXPECT_EQ(g->polyPosArr, polyPosBefore);
    EXPECT_EQ(g->levelData, treeBefore);
    EXPECT_EQ(g->occupyiedGrids.size(), 4u);
    GameData::difficulty = 0;
  }
}

TEST_F(GameDataTest, ARefusedLevelIsOneWarningNamingTheFileAndItsLine) {
  const std::string square = R"({"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1},{"x":0,"y":1},{"x":0,"y":0})";
  writeLevels(1, kSquare2x1 + "\n" + kSquare2x1 + "\n" + onePiece(square, "-7", "0") + "\n", ".txt");
  GameData::difficulty = 1;
  GameData* g = GameData::getInstance();
  g->resetData();
  g->cLevel = 2;
  engine::LogCapture log;
  EXPECT_FALSE(g->init());
  const std::string file = (dir_ / "Tangram" / "1.txt").string();
  EXPECT_EQ(log.lines(), std::vector<std::string>{"GameData.init: level 2 of \"Tangram/1\" (\"" + file +
                                                  "\" line 3): piece 0 target (-7, 0) is not a grid point of the 3 "
                                                  "x 3 board; the level cannot be played"});
}

TEST_F(GameDataTest, LevelsAtTheBoundsLoad) {
  // 32 x 32 cells; 8 pieces of 64 points each, 512 in all; 48 pieces.
  std::string wide = R"({"b":[0,0,{"x":32,"y":32}],"p":[)";
  for (int i = 0; i < 8; ++i) {
    std::string ring;
    // k runs from 0 to 60, which is 61 points on the bottom edge; the 3 added below make 64 per
    // piece, and 8 pieces make exactly 512.
    for (int k = 0; k <= 60; ++k) ring += R"({"x":)" + std::to_string(k / 60.0) + R"(,"y":0},)";
    ring += R"({"x":1,"y":1},{"x":0,"y":1},{"x":0,"y":0})";
    // Targets go from (31, 31) down to (24, 31). The unit square on the first one touches (32,
    // 32), the far corner of the board, which is still allowed.
    wide += std::string(i ? "," : "") + R"({"v":[)" + ring + R"(],"o":{"x":)" + std::to_string(31 - i) + R"(,"y":31}})";
  }
  wide += "]}";
  std::string many = R"({"b":[0,0,{"x":32,"y":2}],"p":[)";
  for (int i = 0; i < 48; ++i) {
    // Of the 48 triangles, 32 fill row 0 and 16 go to row 1, so the last one lands on (15, 1). A
    // triangle of half a cell is enough area to be accepted.
    many += std::string(i ? "," : "") + R"({"v":[{"x":0,"y":0},{"x":1,"y":0},{"x":0,"y":1},{"x":0,"y":0}],"o":{"x":)" +
            std::to_string(i % 32) + R"(,"y":)" + std::to_string(i / 32) + "}}";
  }
  many += "]}";
  writeLevels(0, wide + "\n" + many + "\n");
  GameData* g = GameData::getInstance();
  for (int line : {0, 1}) {
    SCOPED_TRACE(line);
    g->resetData();
    g->cLevel = line;
    engine::LogCapture log;
    ASSERT_TRUE(g->init()) << (log.lines().empty() ? "" : log.lines().back());
  }
  // These values come from the second level, loaded last. Both boards are 32 wide, so it is the
  // piece count that tells the two levels apart.
  EXPECT_EQ(g->tangramPoints.size(), 48u);
  EXPECT_EQ(g->gridSizeX, 32);
}

// Four line feeds give five pieces, the last one empty. A carriage return is not a separator and
// stays at the end of its piece.
TEST_F(GameDataTest, DatasCutsAtLineFeedsAndKeepsEmptyPieces) {
  writeLevels(1, "a\n\nb\r\nc\n");
  GameData::difficulty = 1;
  Datas d;
  EXPECT_EQ(d.getData("Tangram"), (std::vector<std::string>{"a", "", "b\r", "c", ""}));
  // The member datas holds the raw text after a call, while data stays empty: the pieces are
  // handed over through the return value.
  EXPECT_EQ(d.datas, "a\n\nb\r\nc\n");
  EXPECT_TRUE(d.data.empty());
  // A UTF-8 byte order mark at the start is removed, since it would otherwise sit in front of the
  // first level's JSON.
  writeLevels(2, "\xEF\xBB\xBF{}\n");
  GameData::difficulty = 2;
  EXPECT_EQ(d.getData("Tangram"), (std::vector<std::string>{"{}", ""}));
  // Nothing is written for difficulty 4 yet, and a missing resource yields no pieces at all,
  // unlike an empty line, which yields one empty piece. Once "4.txt" exists, the same name finds
  // it.
  GameData::difficulty = 4;
  EXPECT_TRUE(d.getData("Tangram").empty());
  writeLevels(4, "x", ".txt");
  EXPECT_EQ(d.getData("Tangram"), (std::vector<std::string>{"x"}));
}

TEST_F(GameDataTest, ProgressOnAFreshInstall) {
  GameData* g = GameData::getInstance();
  g->loadProgress();
  g->resetData();
  ASSERT_EQ(g->levelPass.size(), 5u);
  ASSERT_EQ(g->levelStates.size(), 5u);
  // levelPass is the index of the highest open level, so 0 means that level 0 can be played and
  // level 1 cannot. The states are sized from totalLevel, from 88 entries for difficulty 0 to 48
  // for difficulty 4.
  for (int d = 0; d < 5; ++d) {
    EXPECT_EQ(g->levelPass[d], 0);
    ASSERT_EQ(static_cast<int>(g->levelStates[d].size()), GameData::totalLevel[d]);
    for (int s : g->levelStates[d]) EXPECT_EQ(s, 0);
    EXPECT_TRUE(g->isLevelOpen(d, 0));
    EXPECT_FALSE(g->isLevelOpen(d, 1));
  }
  EXPECT_EQ(g->bestScore, 0);
  EXPECT_EQ(g->isSoundOn, 0);
  EXPECT_EQ(g->isSfxOn, 0);
  EXPECT_EQ(g->tipRemain, 3);
}

// Solved marks are stored as Tessivo_difficulty_level. Of the four written here only 1_3 and 4_47
// count, which gives the bestScore of 2. The sfx value 5 is kept as stored, not reduced to 0 or 1,
// and levelPassed1 = 4 opens levels 0 to 4.
TEST_F(GameDataTest, ProgressLoadsStoredKeys) {
  engine::Prefs& prefs = engine::Prefs::instance();
  prefs.setInt("levelPassed1", 4);
  prefs.setInt("Tessivo_1_3", 1);
  prefs.setInt("Tessivo_4_47", 1);
  prefs.setInt("Tessivo_4_48", 1);  // beyond the level count: not part of the progress
  prefs.setInt("Tessivo_0_2", 2);   // not 1: not solved
  prefs.setInt("sound", 1);
  prefs.setInt("sfx", 5);
  GameData* g = GameData::getInstance();
  g->loadProgress(prefs);
  EXPECT_EQ(g->levelPass, (std::vector<std::int32_t>{0, 4, 0, 0, 0}));
  EXPECT_EQ(g->levelStates[1][3], 1);
  EXPECT_EQ(g->levelStates[4][47], 1);
  EXPECT_EQ(g->bestScore, 2);
  EXPECT_EQ(g->isSoundOn, 1);
  EXPECT_EQ(g->isSfxOn, 5);
  EXPECT_TRUE(g->isLevelOpen(1, 4));
  EXPECT_FALSE(g->isLevelOpen(1, 5));
}

TEST_F(GameDataTest, WinningRaisesTheOpenLevelOnlyFromTheTop) {
  engine::Prefs& prefs = engine::Prefs::instance();
  prefs.setInt("levelPassed2", 5);
  GameData* g = GameData::getInstance();
  g->loadProgress(prefs);
  GameData::difficulty = 2;
  g->cLevel = 5;
  // Level 5 is the highest open one, so winning it moves the limit to 6 and marks the level as
  // solved.
  ASSERT_TRUE(g->recordWin(prefs));
  EXPECT_EQ(prefs.getInt("levelPassed2", 0), 6);
  EXPECT_EQ(g->levelPass[2], 6);
  EXPECT_EQ(prefs.getInt("Tessivo_2_5", 0), 1);
  EXPECT_EQ(g->bestScore, 1);
  EXPECT_TRUE(g->isLevelOpen(2, 6));

  // Level 3 lies below the limit, so this win adds its solved mark and raises bestScore, but
  // leaves the limit at 6.
  g->cLevel = 3;
  ASSERT_TRUE(g->recordWin(prefs));
  EXPECT_EQ(prefs.getInt("levelPassed2", 0), 6);
  EXPECT_EQ(g->levelPass[2], 6);
  EXPECT_EQ(prefs.getInt("Tessivo_2_3", 0), 1);
  EXPECT_EQ(g->levelStates[2][3], 1);
  EXPECT_EQ(g->bestScore, 2);

  // Solving an already solved level again changes nothing but the recount.
  ASSERT_TRUE(g->recordWin(prefs));
  EXPECT_EQ(g->bestScore, 2);
  // A win writes the limit of its own difficulty only, so nothing appears under difficulty 0.
  EXPECT_FALSE(prefs.hasKey("levelPassed0"));

  // A fresh process sees the same progress.
  GameData::resetForTests();
  GameData::getInstance()->loadProgress(prefs);
  EXPECT_EQ(GameData::getInstance()->levelPass[2], 6);
  EXPECT_EQ(GameData::getInstance()->bestScore, 2);
}

// Two copies of the game on one data folder: each loaded its progress at its start, the other one won
// further meanwhile. A win recorded from the older view of the progress lowers nothing the other stored.
TEST_F(GameDataTest, ACopyOfTheGameWinningFromAnOlderViewLosesNothingTheOtherStored) {
  GameData* g = GameData::getInstance();
  g->loadProgress(engine::Prefs::instance());  // this copy starts with nothing solved
  // No connection to the file may cross the fork (SQLite's lock bookkeeping would be shared with the child).
  engine::Prefs::useDirectory(dir_ / "elsewhere");
  const pid_t other = fork();
  if (other == 0) {
    // The other copy: its own process and connection, ten levels won in order.
    engine::Prefs otherPrefs(dir_ / "prefs");
    // After the fork the child has its own copy of the memory. Resetting it drops the inherited
    // progress there and does not touch the parent's g, which keeps the older view.
    GameData::resetForTests();
    GameData* o = GameData::getInstance();
    o->loadProgress(otherPrefs);
    GameData::difficulty = 0;
    // Winning in order matters, since each win is of the highest open level and moves the limit by
    // one, from 0 to 10.
    for (int l = 0; l < 10; ++l) {
      o->cLevel = l;
      // _exit skips the exit handlers and destructors inherited from the test runner. The exit
      // code is how the child reports a failure, because a failed expectation in its memory would
      // not reach the parent. What recordWin stores must also be in the file by then, as
      // otherPrefs is not destroyed.
      if (!o->recordWin(otherPrefs)) _exit(1);
    }
    _exit(0);
  }
  // A failed fork returns -1, and waitpid would take -1 as "any child".
  ASSERT_GT(other, 0);
  int status = 0;
  // Waiting here fixes the order: all ten wins are stored before this copy records its own.
  waitpid(other, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  GameData::difficulty = 0;
  g->cLevel = 2;  // this copy still thinks level 0 is the first open one
  {
    // The inner scope closes this store before the next one is opened, so the values checked below
    // are read back from the file.
    engine::Prefs prefs(dir_ / "prefs");
    ASSERT_TRUE(g->recordWin(prefs));
  }
  engine::Prefs fresh(dir_ / "prefs");
  // The ten wins stored 10. A limit computed from this copy's loaded progress, which is still 0,
  // would be smaller, so the stored value has to take part in the decision.
  EXPECT_EQ(fresh.getInt("levelPassed0"), 10) << "the other copy's progress was lowered";
  for (int l = 0; l < 10; ++l) EXPECT_EQ(fresh.getInt("Tessivo_0_" + std::to_string(l)), 1) << l;
}

TEST_F(GameDataTest, WinOutsideTheLimitsStoresNothing) {
  engine::Prefs& prefs = engine::Prefs::instance();
  GameData* g = GameData::getInstance();
  {
    engine::LogCapture log;
    // Without loadProgress there are no level states to update, so the win is refused before the
    // range of the level matters.
    EXPECT_FALSE(g->recordWin(prefs));  // progress not loaded
    EXPECT_EQ(log.count("progress is not loaded"), 1);
  }
  g->loadProgress(prefs);
  // The valid indexes end one below the counts: 88 levels allow 0 to 87 and 48 allow 0 to 47, and
  // there are 5 difficulties, 0 to 4. The cases sit just outside each end.
  const struct { int d, l; } cases[] = {{0, 88}, {4, 48}, {0, -1}, {5, 0}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d << "/" << c.l);
    GameData::difficulty = c.d;
    g->cLevel = c.l;
    engine::LogCapture log;
    EXPECT_FALSE(g->recordWin(prefs));
    EXPECT_EQ(log.count("out of range"), 1);
  }
  // The refusals must leave no trace in memory or in the store, not even a key for the level or
  // difficulty just past the end.
  EXPECT_EQ(g->countSolved(), 0);
  EXPECT_FALSE(prefs.hasKey("Tessivo_0_88"));
  EXPECT_FALSE(prefs.hasKey("levelPassed5"));
}

}  // namespace
}  // namespace Quorvel_tangram
