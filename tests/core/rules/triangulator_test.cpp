// Ear clipping: triangle count, clockwise winding, coverage of the outline's area, both orientations.
#include "core/rules/triangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace Quorvel_tangram {
namespace {

float signedArea(Vec2 a, Vec2 b, Vec2 c) { return 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)); }

float polygonArea(const std::vector<Vec2>& p) {
  float a = 0;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
  return std::fabs(a) * 0.5f;
}

// Checks the contract for a simple polygon: n - 2 triangles, valid distinct indices, clockwise, and
// triangle areas summing to the polygon's area (so they cover it without overlap).
void expectTriangulation(const std::vector<Vec2>& pts) {
  const std::vector<int> idx = Triangulator(pts).Triangulate();
  ASSERT_EQ(idx.size(), 3 * (pts.size() - 2));
  float total = 0;
  for (std::size_t t = 0; t < idx.size(); t += 3) {
    for (int k = 0; k < 3; ++k) {
      ASSERT_GE(idx[t + k], 0);
      ASSERT_LT(idx[t + k], static_cast<int>(pts.size()));
    }
    ASSERT_NE(idx[t], idx[t + 1]);
    ASSERT_NE(idx[t + 1], idx[t + 2]);
    ASSERT_NE(idx[t], idx[t + 2]);
    const float a = signedArea(pts[idx[t]], pts[idx[t + 1]], pts[idx[t + 2]]);
    EXPECT_LT(a, 0.0f) << "triangle " << t / 3 << " is not clockwise";
    total += -a;
  }
  EXPECT_NEAR(total, polygonArea(pts), 1e-4f * std::max(1.0f, polygonArea(pts)));
}

std::vector<Vec2> reversed(std::vector<Vec2> p) {
  std::reverse(p.begin(), p.end());
  return p;
}

TEST(Triangulator, FewerThanThreePointsGiveNothing) {
  EXPECT_TRUE(Triangulator({}).Triangulate().empty());
  EXPECT_TRUE(Triangulator({{0, 0}}).Triangulate().empty());
  EXPECT_TRUE(Triangulator({{0, 0}, {1, 0}}).Triangulate().empty());
}

TEST(Triangulator, SimpleOutlinesInBothOrientations) {
  const struct {
    const char* name;
    std::vector<Vec2> pts;
  } cases[] = {
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}},
      {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"L of three cells", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
      {"vertex in the middle of an edge", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}},
      {"U shape", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
      {"thin diagonal triangle", {{0, 0}, {5, 4}, {4.5f, 4}}},
      {"board units", {{0, 0}, {50, 0}, {50, 25}, {100, 25}, {100, 50}, {0, 50}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectTriangulation(c.pts);
    SCOPED_TRACE("reversed");
    expectTriangulation(reversed(c.pts));
  }
}

// Random star-shaped polygons (simple by construction): the contract holds for all of them.
TEST(Triangulator, RandomStarShapedPolygons) {
  const unsigned seed = 20261223u;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> radius(0.5f, 3.0f);
  for (int round = 0; round < 200; ++round) {
    const int n = 3 + static_cast<int>(rng() % 14);
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
      const float angle =
          6.2831853f * (static_cast<float>(i) + 0.5f * std::uniform_real_distribution<float>(0, 1)(rng)) / n;
      const float r = radius(rng);
      pts.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    SCOPED_TRACE(testing::Message() << "round " << round << " with " << n << " points");
    expectTriangulation(rng() % 2 ? pts : reversed(pts));
  }
}

TEST(Triangulator, UnfinishableOutlinesEndWithWhatWasFound) {
  // All points on one line: no ear at all.
  EXPECT_TRUE(Triangulator({{0, 0}, {1, 0}, {2, 0}, {3, 0}}).Triangulate().empty());
  // A bow tie crossing itself at (1, 1): its signed area is 0, so no orientation fits it. One corner is
  // cut, as a proper clockwise triangle; the corner left has no ear, and the clipping ends there instead
  // of looping or emitting a flat, reversed or out-of-range triangle.
  const std::vector<Vec2> bow = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
  for (const auto& outline : {bow, reversed(bow)}) {
    SCOPED_TRACE(outline == bow ? "bow tie" : "bow tie reversed");
    const std::vector<int> idx = Triangulator(outline).Triangulate();
    ASSERT_EQ(idx.size(), 3u) << "one triangle, then no ear is left";
    std::vector<int> corners = idx;
    std::sort(corners.begin(), corners.end());
    ASSERT_TRUE(corners[0] >= 0 && corners[2] < 4 && corners[0] < corners[1] && corners[1] < corners[2])
        << "three distinct corners of the outline";
    EXPECT_FLOAT_EQ(signedArea(outline[idx[0]], outline[idx[1]], outline[idx[2]]), -2.0f)
        << "a clockwise half of the 2 x 2 square";
  }
  // Two squares meeting at one repeated corner.
  const std::vector<Vec2> touching = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}};
  const std::vector<int> t2 = Triangulator(touching).Triangulate();
  EXPECT_EQ(t2.size() % 3, 0u);
  EXPECT_LE(t2.size(), 3u * 6u);
  for (std::size_t t = 0; t < t2.size(); t += 3) {
    EXPECT_LT(signedArea(touching[t2[t]], touching[t2[t + 1]], touching[t2[t + 2]]), 0.0f);
  }
}

}  // namespace
}  // namespace Quorvel_tangram
