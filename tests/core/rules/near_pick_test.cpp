// The nearest box within reach: distances outside a box, the reach's edge, ties and broken boxes.
#include "core/rules/near_pick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Quorvel_tangram {
namespace {

TEST(DistanceOutside, ZeroInsideOrOnTheEdgeElseToTheNearestSideOrCorner) {
  const engine::Rect r{10, 20, 30, 10};  // x 10..40, y 20..30
  const struct {
    Vec2 p;
    float distance;
  } cases[] = {
      {{25, 25}, 0}, {{10, 20}, 0},  {{40, 30}, 0},  // inside, on two corners
      {{0, 25}, 10}, {{52, 25}, 12},                 // left, right
      {{25, 12}, 8}, {{25, 37}, 7},                  // above, below
      {{7, 16}, 5},  {{43, 34}, 5},                  // beyond two corners: 3-4-5
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(distanceOutside(r, c.p), c.distance) << c.p.x << "," << c.p.y;
}

TEST(NearestWithinReach, TheNearestBoxWithinReachOrNone) {
  // Two small boxes side by side with a 30-unit gap (x 0..10 and 40..50, y 0..10), and a tall one below.
  const std::vector<engine::Rect> boxes{{0, 0, 10, 10}, {40, 0, 10, 10}, {0, 40, 50, 5}};
  const struct {
    const char* name;
    Vec2 p;
    float reach;
    std::int32_t expected;
  } cases[] = {
      {"inside a box", {5, 5}, 24, 0},
      {"beside the left box", {-20, 5}, 24, 0},
      {"just within reach", {-24, 5}, 24, 0},
      {"just beyond reach", {-24.01f, 5}, 24, -1},
      {"in the gap, nearer the left box", {24, 5}, 24, 0},
      {"in the gap, nearer the right box", {26, 5}, 24, 1},
      {"nearer the box below than the one above", {25, 27}, 24, 2},
      {"no reach at all: only a box that holds the press", {20, 5}, 0, -1},
      {"no reach at all, on a box's edge", {10, 5}, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(nearestWithinReach(c.p, boxes, c.reach), c.expected) << c.name;
  EXPECT_EQ(nearestWithinReach({5, 5}, {}, 24), -1) << "no boxes";
}

TEST(NearestWithinReach, EqualDistancesGoToTheNearerCentreThenToTheLowerIndex) {
  // Exactly midway between two equal boxes: the first one.
  const std::vector<engine::Rect> pair{{0, 0, 10, 10}, {30, 0, 10, 10}};
  EXPECT_EQ(nearestWithinReach({20, 5}, pair, 24), 0);
  const std::vector<engine::Rect> swapped{pair[1], pair[0]};
  EXPECT_EQ(nearestWithinReach({20, 5}, swapped, 24), 0) << "the lower index, whichever box it is";
  // Inside two overlapping boxes (distance 0 to both): the one whose centre is nearer the press.
  const std::vector<engine::Rect> overlapping{{0, 0, 40, 10}, {30, 0, 10, 10}};
  EXPECT_EQ(nearestWithinReach({33, 5}, overlapping, 24), 1);
  EXPECT_EQ(nearestWithinReach({25, 5}, overlapping, 24), 0);
  // Midway between a tall box reaching far up and a small one: the same edge distance, the small centre nearer.
  const std::vector<engine::Rect> uneven{{0, -40, 10, 50}, {30, 0, 10, 10}};
  EXPECT_EQ(nearestWithinReach({20, 5}, uneven, 24), 1);
}

TEST(NearestWithinReach, ABoxWithABrokenPositionIsNeverPicked) {
  const float nan = std::nanf("");
  const std::vector<engine::Rect> boxes{{nan, 0, 10, 10}, {40, 0, 10, 10}};
  EXPECT_EQ(nearestWithinReach({5, 5}, boxes, 24), -1);
  EXPECT_EQ(nearestWithinReach({30, 5}, boxes, 24), 1);
  EXPECT_EQ(nearestWithinReach({30, 5}, {{40, 0, 10, 10}}, nan), -1) << "a broken reach reaches nothing";
}

}  // namespace
}  // namespace Quorvel_tangram
