// Colliders of shipped pieces, bit for bit, against the straightforward build: every cell tested
// against every triangle, every cell box made and merged by walking every covered cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/components/polygon_generator.h"
#include "core/game_data.h"
#include "core/rules/collider_boxes.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics_geometry.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "tests/core/rules/walking_merge.h"

namespace Quorvel_tangram {
namespace {

using compound::Box;
using compound::BoxArray;

struct Shape {
  Vec3 center, size;
};

// The build written out plainly for a piece at the world origin at scale 1, at 20 cells per edge.
std::vector<Shape> straightforwardBuild(engine::Object& piece) {
  const engine::Mesh& mesh = *piece.getComponent<engine::MeshFilter>()->sharedMesh();
  const engine::Bounds b = piece.getComponent<engine::MeshRenderer>()->worldBounds();
  // The grid spans the bounds stretched to take in the origin: bounds from 10 to 60 on an axis
  // give 0 to 60.
  const Vec3 lo{std::min(0.0f, b.min().x), std::min(0.0f, b.min().y), std::min(0.0f, b.min().z)};
  const Vec3 hi{std::max(0.0f, b.max().x), std::max(0.0f, b.max().y), std::max(0.0f, b.max().z)};
  const Vec3 size = hi - lo, center = (lo + hi) * 0.5f;
  const int n = 20;
  const Vec3 s(size.x / n, size.y / n, size.z / n), h(s.x / 2, s.y / 2, s.z / 2);
  const auto& v = mesh.vertices();
  const auto& t = mesh.triangles();
  BoxArray array({n, n, n});
  std::vector<Box*> cells;
  for (int x = 0; x < n; ++x) {
    for (int y = 0; y < n; ++y) {
      for (int z = 0; z < n; ++z) {
        // With size 100 and center 50 the cells are 5 wide and their centers run from 2.5 to 97.5.
        // The result is compared bit for bit, so regrouping these sums could change the last bits
        // and fail the test.
        const Vec3 cc(center.x - size.x / 2 + s.x * x + h.x, center.y - size.y / 2 + s.y * y + h.y,
                      center.z - size.z / 2 + s.z * z + h.z);
        bool touches = false;
        for (std::size_t k = 0; k + 2 < t.size() && !touches; k += 3)
          touches = engine::boxTriangleOverlap(cc, h, v[std::size_t(t[k])], v[std::size_t(t[k + 1])],
                                               v[std::size_t(t[k + 2])]);
        // Cells enter the list with z running fastest, then y, then x. The merge receives them in
        // that order, and its boxes are later compared by index.
        if (touches) cells.push_back(array.makeCell({x, y, z}, cc, s));
      }
    }
  }
  std::vector<Shape> out;
  // Copies plain values out, so the result holds no pointers to boxes made through the local
  // array.
  for (Box* box : compound::walkingMergeBoxes(cells)) out.push_back({box->center(), box->size()});
  return out;
}

// Stricter than comparing floats with ==: 0 and -0 count as different.
bool sameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ShippedColliderBoxes, SameAsTheStraightforwardBuild) {
  engine::setLogToStderr(false);
  engine::Engine eng;
  engine::Resources::instance().setRoots({TANGRAM_CONTENT_DIR});
  GameData::resetForTests();
  GameData* g = GameData::getInstance();
  // The first level of two difficulties and the largest level of the hardest one.
  const std::pair<int, int> levels[] = {{0, 0}, {2, 0}, {4, GameData::totalLevel[4] - 1}};
  int pieces = 0;
  for (auto [d, l] : levels) {
    GameData::difficulty = d;
    g->cLevel = l;
    g->resetData();
    ASSERT_TRUE(g->init());
    g->frameWidth = 960.0f;
    // Height follows the grid's proportions so that cells are square: an 8 by 6 grid gives 960 by
    // 720, or 120 per cell.
    g->frameHeight = 960.0f * static_cast<float>(g->gridSizeY) / static_cast<float>(g->gridSizeX);
    for (std::size_t i = 0; i < g->tangramPoints.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "level " << d << "/" << l << ", piece " << i);
      engine::Object* o = engine::Object::create(std::to_string(i));
      o->addComponent<engine::MeshFilter>();
      o->addComponent<engine::MeshRenderer>();
      o->addComponent<PolygonGenerator>()->genMesh(g->tangramPoints[i],
                                                   {g->tangramPositions[i].x, g->tangramPositions[i].y, 0});
      const auto built = o->findChild("Colliders")->getComponents<engine::BoxCollider>();
      // Starts from the same mesh that genMesh stored, so the comparison is about the collider
      // build and not the triangulation.
      const std::vector<Shape> expected = straightforwardBuild(*o);
      // Two empty lists would match, so the expected one has to hold something first.
      ASSERT_FALSE(expected.empty());
      ASSERT_EQ(built.size(), expected.size());
      for (std::size_t k = 0; k < built.size(); ++k) {
        EXPECT_TRUE(sameBits(built[k]->center(), expected[k].center)) << "box " << k;
        EXPECT_TRUE(sameBits(built[k]->size(), expected[k].size)) << "box " << k;
      }
      o->destroy();
      ++pieces;
    }
    eng.step(1.0f / 60);
  }
  // Guards against levels that load with few pieces, where the loops would pass having compared
  // little.
  EXPECT_GE(pieces, 14 + 2);
  GameData::resetForTests();
}

}  // namespace
}  // namespace Quorvel_tangram
