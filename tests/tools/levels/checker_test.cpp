// The checker catches each fault it claims to, naming file, line and piece, and passes a sound level.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenes/layout.h"
#include "tools/levels/level_files.h"

namespace Quorvel_tangram::levels {
namespace {

using Poly = std::vector<std::pair<double, double>>;  // a piece in board coordinates, unclosed

// A level line with each piece's outline moved to its bounding box's lower-left corner.
std::string line(int n, const std::vector<Poly>& pieces, std::vector<std::pair<double, double>> shiftTargets = {}) {
  // Each piece ends up in two parts: "v", its outline relative to its own lower-left corner, and
  // "o", the board position of that corner. Adding "o" to "v" gives back the outline passed in,
  // unless a shift is asked for.
  nlohmann::json p = nlohmann::json::array();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    double mx = 1e9, my = 1e9;
    for (auto [x, y] : pieces[i]) mx = std::min(mx, x), my = std::min(my, y);
    nlohmann::json v = nlohmann::json::array();
    for (auto [x, y] : pieces[i]) v.push_back({{"x", x - mx}, {"y", y - my}});
    // The first vertex is repeated at the end, because the level format stores closed rings while
    // Poly is unclosed.
    v.push_back(v.front());
    // The shift is added after the vertices have been made relative, so it moves only the target
    // and leaves the outline alone. A list shorter than the pieces leaves the remaining targets
    // where they were.
    if (i < shiftTargets.size()) mx += shiftTargets[i].first, my += shiftTargets[i].second;
    p.push_back({{"v", v}, {"o", {{"x", mx}, {"y", my}}}});
  }
  // The board size is the third element of "b"; the two objects before it are empty here, so the
  // checker must accept a level without generator data.
  return nlohmann::json{{"b", {nlohmann::json::object(), nlohmann::json::object(), {{"x", n}, {"y", n}}}}, {"p", p}}
      .dump();
}

// A uniquely solvable 5 x 5 level of four pieces that fits the game scene's tray.
const Poly kP0 = {{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 3}, {0, 3}};
// kP1 lacks the half cell (4,2) (5,3) (4,3), and the bump of kP2 fills it. The areas are 8, 6.5, 6
// and 4.5 cells, together the 25 of the board; changing one outline without its neighbour opens a
// gap or an overlap.
const Poly kP1 = {{3, 0}, {5, 0}, {5, 3}, {4, 2}, {4, 3}, {2, 3}, {2, 2}, {3, 2}};
const Poly kP2 = {{2, 3}, {4, 3}, {4, 2}, {5, 3}, {5, 5}, {2, 5}, {2, 4}, {3, 4}};
const Poly kP3 = {{0, 3}, {2, 3}, {3, 4}, {2, 4}, {2, 5}, {0, 5}};

// Taken from the game's layout constants, so a change to the real board or tray is also tested
// against the sample level.
const SceneSizes kScene{layout::kBoardWidth, layout::kTrayWidth, layout::kTrayHeight};

// Gives a test its own level directory, named after the test, so that two tests of this fixture
// running at the same time do not overwrite each other's level file.
class CheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("levels_checker_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(root_ / "Tangram");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Writes the lines as level file 0 and checks it.
  FileReport check(const std::vector<std::string>& lines, const SceneSizes& sizes = kScene) {
    // Opening the stream truncates the file, so a test may call check several times and each call
    // sees only its own lines.
    std::ofstream out(root_ / "Tangram" / "0", std::ios::binary);
    for (const std::string& l : lines) out << l << "\n";
    // Closing flushes the buffered lines; without it the checker could read an empty or partial
    // file.
    out.close();
    return checkLevelFile(root_, 0, -1, sizes);
  }

  std::filesystem::path root_;
};

// Joins all faults into one text for the failure messages, so a failed expectation shows what the
// checker did report.
std::string dump(const FileReport& r) {
  std::string s;
  for (const LevelFault& f : r.faults) s += describe(f) + "\n";
  return s;
}

// Adds the comparison as 0 or 1, so a line without faults gives 0.
int faultsOnLine(const FileReport& r, int lineNo) {
  int count = 0;
  for (const LevelFault& f : r.faults) count += f.line == lineNo;
  return count;
}

// Line, piece and text must match in the same fault. Other faults in the report are ignored, since
// one broken outline can rightly cause several.
bool has(const FileReport& r, int lineNo, int piece, const std::string& fragment) {
  for (const LevelFault& f : r.faults)
    if (f.line == lineNo && f.piece == piece && f.message.find(fragment) != std::string::npos) return true;
  return false;
}

TEST_F(CheckerTest, SoundLevelPassesEveryCheck) {
  const FileReport r = check({line(5, {kP0, kP1, kP2, kP3})});
  EXPECT_TRUE(r.faults.empty()) << dump(r);
  EXPECT_EQ(r.levels, 1);
  // With a single level in the file, the smallest piece count and the largest side are simply
  // those of that level.
  EXPECT_EQ(r.minPieces, 4);
  EXPECT_EQ(r.maxSide, 5);
}

TEST_F(CheckerTest, EachBrokenLevelIsReportedWithLineAndPiece) {
  struct Case {
    const char* name;
    std::string level;
    int piece;
    const char* fragment;
  };
  // Without the bump (4,3) (4,2) (5,3) half a cell stays uncovered, beside the notch of kP1; hence
  // the expected gap of 0.5 cells at piece 1.
  const Poly p2WithoutBump = {{2, 3}, {5, 3}, {5, 5}, {2, 5}, {2, 4}, {3, 4}};
  // The full 3 x 2 block covers 6 cells instead of 4.5, and the extra 1.5 cells already belong to
  // kP2.
  const Poly p3TooBig = {{0, 3}, {3, 3}, {3, 5}, {0, 5}};
  const Poly square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  // Moving the corner (2,2) to (1.7,2) pushes a sliver of 0.15 cells into kP0, a small intrusion
  // that the overlap test still has to refuse.
  const Poly p1PushedIn = {{3, 0}, {5, 0}, {5, 3}, {4, 2}, {4, 3}, {2, 3}, {1.7, 2}, {3, 2}};
  // The point (1,3) lies on the straight edge from (0,3) to (2,3). Relative to the piece's corner
  // (0,3) it is (1,0), which is how the message names it.
  const Poly p3Redundant = {{0, 3}, {1, 3}, {2, 3}, {3, 4}, {2, 4}, {2, 5}, {0, 5}};
  // The two halves of the board swap as wholes: a second tiling without any two equal pieces.
  const Poly q1 = {{3, 0}, {5, 0}, {5, 3}, {2, 3}, {2, 2}, {3, 2}};
  // kP0 and q1 fill the lower three rows, q2 and kP3 the upper two. Moving the first pair up by 2
  // and the second down by 3 tiles the board again.
  const Poly q2 = {{2, 3}, {5, 3}, {5, 5}, {2, 5}, {2, 4}, {3, 4}};
  // Sound tilings whose first piece is 4 cells (4 world units) wide, or tall: more than a slot holds.
  const std::vector<Poly> wide = {{{0, 0}, {4, 0}, {4, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 3}, {0, 3}},
                                  {{4, 0}, {5, 0}, {5, 3}, {4, 2}, {4, 3}, {2, 3}, {2, 2}, {3, 2}, {3, 1}, {4, 1}},
                                  kP2,
                                  kP3};
  std::vector<Poly> tall;
  for (const Poly& p : wide) {  // the mirror image across the diagonal, kept counter-clockwise
    // Swapping x and y reverses the winding, so the vertices are read backwards to restore it.
    Poly t;
    for (auto it = p.rbegin(); it != p.rend(); ++it) t.push_back({it->second, it->first});
    tall.push_back(t);
  }
  // The piece is the index the checker must name, or -1 when the fault concerns the whole line.
  // For the piece sticking out, kP2's box (2,2) - (5,5) moves up by 1 and so spans (2,3) - (5,6).
  // For the tray, 4 world units shrink to 1.466667, so at that scale 3 units would just fill the
  // slot of 1.1.
  const std::vector<Case> cases = {
      {"gap", line(5, {kP0, kP1, p2WithoutBump, kP3}), 1, "gap of 0.5 cells"},
      {"overlap", line(5, {kP0, kP1, kP2, p3TooBig}), 3, "overlaps piece 2"},
      {"sticking out", line(5, {kP0, kP1, kP2, kP3}, {{0, 0}, {0, 0}, {0, 1}}), 2,
       "sticks out of the board: its box at the target spans (2, 3) - (5, 6)"},
      {"translates",
       line(4, {square,
                {{2, 0}, {4, 0}, {4, 2}, {2, 2}},
                {{0, 2}, {2, 2}, {2, 4}, {0, 4}},
                {{2, 2}, {4, 2}, {4, 4}, {2, 4}}}),
       1, "is a translate of piece 0"},
      {"second tiling of distinct pieces", line(5, {kP0, q1, q2, kP3}), 0, "a second tiling exists"},
      {"too wide", line(5, wide), 0, "too wide for its tray slot: 1.466667 > 1.100000"},
      {"too tall", line(5, tall), 0, "too tall for its tray slot: 1.466667 > 1.100000"},
      {"refused by the overlap test", line(5, {kP0, p1PushedIn, kP2, kP3}), 1,
       "refused by the overlap test with piece 0"},
      {"redundant point", line(5, {kP0, kP1, kP2, p3Redundant}), 3, "redundant point (1, 0)"},
      {"not loadable", "{\"b\": [1, 2, {\"x\": 5", -1, "the game does not load this line"},
  };
  // Each broken level sits on line 2, after a sound one, so the line number is checked too.
  const std::string sound = line(5, {kP0, kP1, kP2, kP3});
  for (const Case& c : cases) {
    const FileReport r = check({sound, c.level});
    EXPECT_TRUE(has(r, 2, c.piece, c.fragment)) << c.name << ":\n" << dump(r);
    // Setting LEVELS_SHOW prints the reports even when the test passes, to read the wording of the
    // messages.
    if (std::getenv("LEVELS_SHOW")) std::printf("%s:\n%s", c.name, dump(r).c_str());
    // The sound level before the broken one must stay free of faults, so a fault may not spill
    // over to its neighbour's line.
    EXPECT_EQ(faultsOnLine(r, 1), 0) << c.name;
    for (const LevelFault& f : r.faults) EXPECT_EQ(f.file, (root_ / "Tangram" / "0").string()) << c.name;
  }
}

TEST_F(CheckerTest, BadInputGetsOneClearFaultAndNoHang) {
  struct Case {
    const char* name;
    std::string level;
    int piece;
    const char* fragment;
  };
  // A box this wide would make work proportional to its cells very long, so the piece has to be
  // refused by its bounds first.
  const Poly far = {{0, 0}, {900000, 0}, {900000, 1}, {0, 1}};
  const Poly half = {{0, 0}, {0.5, 0}, {0.5, 1}, {0, 1}};
  // The edges (0,0) (2,2) and (2,0) (0,2) cross at (1,1), although all the vertices are grid
  // points.
  const Poly crossed = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
  // The edge from (2,0) to (1,2) has direction (-1,2), which is neither along an axis nor along a
  // diagonal.
  const Poly oblique = {{0, 0}, {2, 0}, {1, 2}};
  const std::vector<Case> cases = {
      {"zero board", line(0, {kP0}), -1, "the game does not load this line"},
      {"huge board", line(100, {kP0}), -1, "board size 100 outside 1 .. 16"},
      {"no pieces", line(5, {}), -1, "the game does not load this line"},
      {"vertex far away", line(5, {far, kP1, kP2, kP3}), 0, "sticks out of the board"},
      {"half-cell vertex", line(5, {half, kP1, kP2, kP3}), 0, "vertex (0.5, 0) is not on a grid point"},
      {"self-crossing outline", line(5, {crossed, kP1, kP2, kP3}), 0, "outline crosses or touches itself"},
      {"edge off the grid's directions", line(5, {oblique, kP1, kP2, kP3}), 0, "follows neither"},
  };
  for (const Case& c : cases) {
    const FileReport r = check({c.level});
    EXPECT_TRUE(has(r, 1, c.piece, c.fragment)) << c.name << ":\n" << dump(r);
  }
}

TEST_F(CheckerTest, TraySizesComeFromTheScene) {
  // The same sound level fails the tray test on a wider board or a lower tray.
  const std::string sound = line(5, {kP0, kP1, kP2, kP3});
  // On a board 6 units wide a cell measures 1.2 units, so piece 0 grows from 3 to 3.6 units while
  // the tray keeps its width.
  EXPECT_TRUE(has(check({sound}, SceneSizes{6.0f, 5.4f, 4.0f}), 1, 0, "too wide for its tray slot"));
  EXPECT_TRUE(has(check({sound}, SceneSizes{5.0f, 5.4f, 1.8f}), 1, 1, "too tall for its tray slot"));
  // The unchanged level passes with the default sizes, which shows that the two faults above come
  // from the sizes alone.
  EXPECT_TRUE(check({sound}).faults.empty());
}

TEST_F(CheckerTest, TranslatesAlsoShowAsASecondTiling) {
  const Poly a = {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, b = {{0, 1}, {2, 1}, {2, 2}, {0, 2}};
  // A cell is 1.25 units on this smaller board, which keeps the 2-cell-wide pieces at 2.5 units.
  const FileReport r = check({line(2, {a, b})}, SceneSizes{2.5f, 5.4f, 2.2f});
  EXPECT_TRUE(has(r, 1, 1, "is a translate of piece 0")) << dump(r);
  // Exchanging the equal pieces is the second tiling, so the shifts in the message are the two
  // targets swapped.
  EXPECT_TRUE(has(r, 1, 0, "a second tiling exists, with piece 0 at (0, 1), 1 at (0, 0)")) << dump(r);
}

TEST_F(CheckerTest, DirectoryReportCountsLevelsAndErrors) {
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // the directory is checked.
  std::ofstream(root_ / "Tangram" / "0", std::ios::binary) << line(5, {kP0, kP1, kP2, kP3}) << "\n";
  std::ostringstream out;
  const int errors = checkLevelDirectory(root_ / "Tangram", out);
  // File 0 holds 1 level instead of 88, and files 1 to 4 are missing.
  EXPECT_EQ(errors, 5) << out.str();
  EXPECT_NE(out.str().find("holds 1 levels, the game expects 88"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("1 levels checked, 5 errors"), std::string::npos) << out.str();
  std::ostringstream none;
  // A missing directory counts as one error, not as one for each absent level file.
  EXPECT_EQ(checkLevelDirectory(root_ / "nowhere", none), 1);
  EXPECT_NE(none.str().find("not a level directory"), std::string::npos);
}

}  // namespace
}  // namespace Quorvel_tangram::levels
