// Board partitions: grown and cut pieces tile the board, cuts stay convex, kicks leave acceptable pieces.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/levels/partition.h"

namespace Quorvel_tangram::levels {
namespace {

// Rings run counter-clockwise, so a negative cross product of two successive edges is a right
// turn, which means an inward corner. For (2,2) (1,1) (0,2) it is -2. The index wraps around, so
// the corners at the seam are counted too.
int inwardCorners(const std::vector<IPoint>& ring) {
  int count = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const IPoint u = ring[i], v = ring[(i + 1) % ring.size()], w = ring[(i + 2) % ring.size()];
    count += (v.x - u.x) * (w.y - v.y) - (v.y - u.y) * (w.x - v.x) < 0;
  }
  return count;
}

double totalArea(const Partition& part) {
  double sum = 0;
  for (int p = 0; p < part.k(); ++p) sum += part.area(p);
  return sum;
}

TEST(MinWidth, IsTheNarrowestOfTheFourEdgeDirections) {
  EXPECT_DOUBLE_EQ(minWidth({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), 2.0);
  EXPECT_DOUBLE_EQ(minWidth({{0, 0}, {3, 0}, {3, 1}, {0, 1}}), 1.0);
  // Across the legs the triangle measures 2, but at right angles to its long side only 2 / sqrt(2)
  // = sqrt(2).
  EXPECT_NEAR(minWidth({{0, 0}, {2, 0}, {0, 2}}), std::sqrt(2.0), 1e-12);
  // This parallelogram is 1 high, but its slanted edges are only sqrt(0.5) apart, so the diagonal
  // directions have to be measured as well.
  EXPECT_NEAR(minWidth({{0, 0}, {1, 0}, {2, 1}, {1, 1}}), std::sqrt(0.5), 1e-12);
}

TEST(Partition, GrownRegionsCoverTheBoardWithValidPieces) {
  int grown = 0;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    for (auto [n, k] : {std::pair{5, 4}, std::pair{5, 6}, std::pair{7, 9}}) {
      Partition part(n, k);
      Rng rng(seed);
      if (!growRegions(part, rng)) continue;  // a pinched or holed region: the caller retries
      ++grown;
      EXPECT_TRUE(part.allValid()) << "seed " << seed;
      EXPECT_DOUBLE_EQ(totalArea(part), double(n) * n) << "seed " << seed;
      // The total alone would not reveal an empty region, since the other pieces could still cover
      // the whole board.
      for (int p = 0; p < k; ++p) EXPECT_GT(part.area(p), 0) << "seed " << seed;
    }
  }
  // Failed growths are skipped above, so this bound, out of 60 runs, keeps the test from passing
  // without having checked anything.
  EXPECT_GT(grown, 30);  // most seeds grow a valid partition
}

TEST(Partition, CutsGiveConvexPiecesCoveringTheBoard) {
  int cut = 0;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    for (auto [n, k] : {std::pair{8, 10}, std::pair{10, 14}, std::pair{6, 7}}) {
      ShapeGoals g;
      // Integer division rounds down, giving 4 for a board of 8, 6 for 10 and 3 for 6.
      g.maxSide = n * 3 / 5;
      // An equal share of the board for each piece; 14 pieces on a 10 x 10 board aim at about 7.14
      // cells.
      g.targetArea = double(n) * n / k;
      g.maxCorners = 6;
      g.maxElongation = 4;
      Partition part(n, k);
      Rng rng(seed);
      if (!cutRegions(part, rng, g, 0.5)) continue;
      ++cut;
      EXPECT_DOUBLE_EQ(totalArea(part), double(n) * n);
      for (int p = 0; p < k; ++p) {
        const auto ring = outlineOf(part.atomsOf(p));
        ASSERT_TRUE(ring.has_value()) << "seed " << seed << " piece " << p;
        EXPECT_EQ(inwardCorners(*ring), 0) << "seed " << seed << " piece " << p;
      }
    }
  }
  // Again out of 60 runs, because a cut that fails is skipped rather than counted as an error.
  EXPECT_GT(cut, 30);
}

TEST(Partition, KicksMoveFlaggedPiecesAndKeepThemAcceptable) {
  ShapeGoals g;
  g.maxSide = 6;
  g.targetArea = 100.0 / 14;
  g.maxCorners = 6;
  g.maxElongation = 4;
  Partition part(10, 14);
  Rng rng(3);
  ASSERT_TRUE(cutRegions(part, rng, g, 0.5));
  // Copies of the atoms from before the kicks, since perturb changes the partition in place.
  std::vector<Shape> before;
  for (int p = 0; p < 14; ++p) before.push_back(part.atomsOf(p));
  std::vector<bool> flagged(14, false);
  flagged[2] = flagged[9] = true;
  part.perturb(rng, g, 3, flagged);
  int changed = 0;
  for (int p = 0; p < 14; ++p) {
    if (part.atomsOf(p) == before[p]) continue;
    ++changed;
    EXPECT_TRUE(part.acceptable(p, g)) << p;  // a kick never leaves a piece it touched unacceptable
  }
  EXPECT_GE(changed, 2);  // every kick changes a flagged piece and one neighbour
  EXPECT_TRUE(part.atomsOf(2) != before[2] || part.atomsOf(9) != before[9]);
  // Kicks only pass atoms from one piece to another, so the covered area stays at 100.
  EXPECT_DOUBLE_EQ(totalArea(part), 100.0);
}

}  // namespace
}  // namespace Quorvel_tangram::levels
