// Tray pieces a finger can take, on shipped levels with the smallest pieces, through the real scene and
// input path: a press beside a tray piece's box takes it, a press between two takes the nearer, a press
// beyond the reach or on the board takes nothing new.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/driver/game_pieces.h"
#include "core/components/tray_reach.h"
#include "core/rules/near_pick.h"
#include "tests/support/game_fixture.h"

namespace game_test {
namespace {

using Quorvel_tangram::distanceOutside;
using Quorvel_tangram::TrayReach;
using Quorvel_tangram::app::currentPieces;
using Quorvel_tangram::app::PieceView;

// A screen and how many of its pixels make a millimetre: the page's window pixels are CSS pixels, 6 to the
// millimetre (its reach is 24 CSS px); 0 is a desktop window, held to a 6-inch phone of its shape.
struct Shape {
  int width, height;
  float pixelsPerMm;
  std::string name() const {
    return (pixelsPerMm > 0 ? "page " : "window ") + std::to_string(width) + "x" + std::to_string(height);
  }
};
const Shape kShapes[] = {{360, 780, 6}, {360, 780, 0}, {540, 960, 0}};

// Levels with the smallest tray pieces: Expert 25 (its piece 12 is the smallest of Expert), Expert 0 and
// the level of difficulty 3 whose piece 3 is the narrowest there.
struct Level {
  int difficulty, level;
};
const Level kLevels[] = {{4, 25}, {3, 37}, {4, 0}};

// A press 20 CSS px beside a box on a 24 CSS px reach: the same share of the reach on every screen.
constexpr float kBesideShare = 20.0f / 24.0f;

class TrayReachTest : public GameTest {
 protected:
  void SetUp() override {
    engine::Scenes::registerBuilder("LevelMenu", [](engine::Scene&) { engine::Object::create("levelRoot"); });
  }
  void open(const Shape& shape, const Level& level) {
    eng_.setWindowSize(shape.width, shape.height);
    eng_.setPixelsPerMillimetre(shape.pixelsPerMm);
    openGame(level.difficulty, level.level);
  }
  // Every piece back in its tray slot with no piece ever returned: the board cleared and built again.
  void freshTray() {
    tapObject("btnRetry");
    stepSeconds(0.6);
  }
  static float reach() { return TrayReach::kReachMm * engine::Input::pixelsPerMillimetre(); }
  static engine::Rect screenRectOf(const char* name) {
    engine::Object* o = engine::find(name);
    auto r = o ? Quorvel_tangram::app::rectOnScreen(*o) : std::nullopt;
    EXPECT_TRUE(r) << name;
    return r.value_or(engine::Rect{});
  }
  static const PieceView* held(const std::vector<PieceView>& before) {
    const PieceView* out = nullptr;
    for (const PieceView& v : before)
      if (piece(v.id)->transform().localScale().x == 1 && piece(v.id)->transform().position().z < -0.015f) {
        EXPECT_EQ(out, nullptr) << "two pieces held";
        out = &v;
      }
    return out;
  }
  // Points at distance d from box: beside the middle of each side, then beyond each corner.
  static std::vector<engine::Vec2> around(const engine::Rect& b, float d) {
    const float cx = b.x + b.width / 2, cy = b.y + b.height / 2, s = d / std::sqrt(2.0f);
    const float l = b.x, r = b.x + b.width, t = b.y, u = b.y + b.height;
    return {{l - d, cy},    {r + d, cy},    {cx, t - d},    {cx, u + d},
            {l - s, t - s}, {r + s, t - s}, {l - s, u + s}, {r + s, u + s}};
  }
  // The points around piece `id`'s box at distance d that lie in `area` and farther than d + 1 px from
  // every other piece's box, so that only this piece can be meant.
  static std::vector<engine::Vec2> clearPointsBeside(const std::vector<PieceView>& pieces, int id, float d,
                                                     const engine::Rect& area) {
    std::vector<engine::Vec2> out;
    const PieceView& self = pieces[static_cast<std::size_t>(id)];
    for (engine::Vec2 p : around(self.screenBounds, d)) {
      if (!area.contains(p)) continue;
      bool clear = true;
      for (const PieceView& other : pieces)
        if (other.id != id && distanceOutside(other.screenBounds, p) <= d + 1) clear = false;
      if (clear) out.push_back(p);
    }
    return out;
  }
  // Every piece where it was, none held: the press took nothing.
  static void expectNothingMoved(const std::vector<PieceView>& before, const std::string& where) {
    for (const PieceView& v : before) {
      EXPECT_EQ(piece(v.id)->transform().position(), v.originWorld) << where << ": piece " << v.id << " moved";
      EXPECT_EQ(data().currentStartPoses[static_cast<std::size_t>(v.id)], v.cell) << where << ": piece " << v.id;
    }
  }
};

TEST_F(TrayReachTest, EveryTrayPieceIsTakenByAPressBesideItsBoxAndThenDraggedOntoItsTarget) {
  for (const Shape& shape : kShapes)
    for (const Level& level : kLevels) {
      open(shape, level);
      const std::string where =
          shape.name() + ", level " + std::to_string(level.difficulty) + " " + std::to_string(level.level);
      SCOPED_TRACE(where);
      const float beside = kBesideShare * reach();
      const engine::Rect tray = screenRectOf("pContainer");
      const std::size_t count = data().tangramPoints.size();
      ASSERT_GT(count, 8u);
      int presses = 0;
      float smallest = 1e9f;
      for (std::size_t i = 0; i < count; ++i) {
        const int id = static_cast<int>(i);
        const std::vector<PieceView> before = currentPieces();
        ASSERT_EQ(before.size(), count);
        const std::vector<engine::Vec2> points = clearPointsBeside(before, id, beside, tray);
        smallest = std::min({smallest, before[i].screenBounds.width, before[i].screenBounds.height});
        presses += static_cast<int>(points.size());
        ASSERT_FALSE(points.empty()) << "no point " << beside << " px beside piece " << id
                                     << " in the tray is nearer it than any other piece";
        // Each point in turn, on a fresh tray: a piece once returned takes presses by its square tray box.
        for (engine::Vec2 p : points) {
          press(p);
          const PieceView* got = held(before);
          ASSERT_NE(got, nullptr) << "a press " << beside << " px beside piece " << id << " at (" << p.x << ", " << p.y
                                  << ") took nothing";
          EXPECT_EQ(got->id, id) << "a press beside piece " << id << " took piece " << got->id;
          // The piece follows the finger from there: its origin lands on its target's grid point.
          const engine::Vec2 to = toScreen(gridWorld(before[i].target));
          const engine::Vec2 end{p.x + to.x - before[i].originScreen.x, p.y + to.y - before[i].originScreen.y};
          move({(p.x + end.x) / 2, (p.y + end.y) / 2});
          move(end);
          release(end);
          EXPECT_EQ(data().currentStartPoses[i], before[i].target) << "piece " << id << " not on its target";
          freshTray();
        }
      }
      // For the record: what was pressed, and how small the tray's pieces are there.
      std::cout << where << ": " << count << " pieces (smallest side " << smallest << " px) each taken by every one of "
                << presses << " presses " << beside << " px beside them (reach " << reach() << " px)\n";
    }
}

TEST_F(TrayReachTest, APressBetweenTwoTrayPiecesTakesTheNearerOne) {
  for (const Shape& shape : kShapes)
    for (const Level& level : kLevels) {
      open(shape, level);
      SCOPED_TRACE(shape.name() + ", level " + std::to_string(level.difficulty) + " " + std::to_string(level.level));
      const float r = reach();
      int pairs = 0;
      const std::vector<PieceView> pieces = currentPieces();
      for (const PieceView& a : pieces)
        for (const PieceView& b : pieces) {
          // b to the right of a in the same row, their gap narrow enough that its middle lies within reach.
          const engine::Rect ra = a.screenBounds, rb = b.screenBounds;
          const float top = std::max(ra.y, rb.y), bottom = std::min(ra.y + ra.height, rb.y + rb.height);
          const float gapFrom = ra.x + ra.width, gap = rb.x - gapFrom;
          if (a.id == b.id || bottom <= top || gap <= 6 || gap / 2 + 2 > r) continue;
          const float y = (top + bottom) / 2;
          for (const auto& [x, nearer] : {std::pair{gapFrom + gap / 2 - 2, &a}, std::pair{gapFrom + gap / 2 + 2, &b}}) {
            // Only where no third piece lies as near as these two.
            bool third = false;
            for (const PieceView& c : pieces)
              if (c.id != a.id && c.id != b.id && distanceOutside(c.screenBounds, {x, y}) <= gap / 2 + 3) third = true;
            if (third) continue;
            ++pairs;
            press({x, y});
            const PieceView* got = held(pieces);
            ASSERT_NE(got, nullptr) << "a press between pieces " << a.id << " and " << b.id << " took nothing";
            EXPECT_EQ(got->id, nearer->id) << "between pieces " << a.id << " and " << b.id << " at x " << x;
            release({x, y});
            freshTray();
          }
        }
      EXPECT_GE(pairs, 4) << "too few neighbours in a row to show anything";
    }
}

TEST_F(TrayReachTest, APressBeyondTheReachOutsideTheTrayOrOnTheBoardBesideAPlacedPieceTakesNothing) {
  for (const Shape& shape : kShapes) {
    open(shape, kLevels[0]);
    SCOPED_TRACE(shape.name());
    const float r = reach();
    const engine::Rect tray = screenRectOf("pContainer");
    // Beyond the reach, in the tray and clear of every other piece: nothing.
    std::vector<PieceView> before = currentPieces();
    int tried = 0;
    for (const PieceView& v : before)
      for (engine::Vec2 p : clearPointsBeside(before, v.id, r + 2, tray)) {
        ++tried;
        press(p);
        EXPECT_EQ(held(before), nullptr) << "a press beyond the reach of piece " << v.id << " took a piece";
        release(p);
        expectNothingMoved(before, "beyond the reach of piece " + std::to_string(v.id));
      }
    EXPECT_GT(tried, 4);
    // Outside the tray (and in the window), within reach of a piece at the tray's edge: nothing either.
    const engine::Rect window{0, 0, static_cast<float>(shape.width), static_cast<float>(shape.height)};
    for (const PieceView& v : before)
      for (engine::Vec2 p : clearPointsBeside(before, v.id, kBesideShare * r, window)) {
        if (tray.contains(p)) continue;
        press(p);
        EXPECT_EQ(held(before), nullptr) << "a press outside the tray beside piece " << v.id << " took a piece";
        release(p);
      }

    // On the board, beside a placed piece: picking there stays exact.
    const PieceView first = before[0];
    ASSERT_TRUE(first.grab);
    const engine::Vec2 to = toScreen(gridWorld(first.target));
    press(*first.grab);
    move({first.grab->x + to.x - first.originScreen.x, first.grab->y + to.y - first.originScreen.y});
    release({first.grab->x + to.x - first.originScreen.x, first.grab->y + to.y - first.originScreen.y});
    ASSERT_EQ(data().currentStartPoses[0], first.target);
    before = currentPieces();
    const engine::Rect board = screenRectOf("chessboard");
    tried = 0;
    for (engine::Vec2 p : clearPointsBeside(before, 0, kBesideShare * r, board)) {
      ++tried;
      press(p);
      EXPECT_EQ(held(before), nullptr) << "a press on the board beside the placed piece lifted a piece";
      release(p);
      expectNothingMoved(before, "on the board beside the placed piece");
    }
    EXPECT_GT(tried, 0) << "no point beside the placed piece lies on the board";
  }
}

TEST_F(TrayReachTest, WhileTheBoardClearsAPressBesideATrayPieceTakesNothing) {
  open(kShapes[0], kLevels[0]);
  const std::vector<PieceView> before = currentPieces();
  // Piece 0 shrinks toward its origin, the lower-left corner of its box: a press just left of that corner
  // stays within the reach of the shrinking box all through the clear.
  const PieceView& first = before[0];
  ASSERT_NEAR(first.originScreen.x, first.screenBounds.x, 0.5f);
  ASSERT_NEAR(first.originScreen.y, first.screenBounds.y + first.screenBounds.height, 0.5f);
  const engine::Vec2 p{first.originScreen.x - 0.5f * reach(), first.originScreen.y - 1};
  ASSERT_TRUE(screenRectOf("pContainer").contains(p));
  for (const PieceView& other : before) {
    if (other.id == 0) continue;
    ASSERT_GT(distanceOutside(other.screenBounds, p), reach()) << "piece " << other.id;
  }
  tapObject("btnRetry");
  step(3);  // the pieces shrink away for 0.4 s
  ASSERT_TRUE(data().isLock);
  press(p);
  EXPECT_LT(piece(0)->transform().localScale().x, GameData::shrink) << "the shrinking piece was lifted";
  EXPECT_EQ(piece(0)->transform().position().z, 0.0f) << "the shrinking piece was lifted";
  release(p);
  // Once the level is built again, the same press takes the new piece 0.
  stepSeconds(0.6);
  ASSERT_FALSE(data().isLock);
  press(p);
  EXPECT_EQ(piece(0)->transform().localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(piece(0)->transform().position().z, -0.02f);
  release(p);
}

}  // namespace
}  // namespace game_test
