// Every piece of the shipped levels: loads, triangulates into n - 2 clockwise triangles covering its
// area, and gets compound colliders that hold every vertex and every triangle's centroid.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/components/polygon_generator.h"
#include "core/game_data.h"
#include "core/rules/triangulator.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/renderers.h"
#include "engine/resources.h"

namespace Quorvel_tangram {
namespace {

// Tests x and y and ignores z. The margin is a thousandth of the box's longer side, 0.12 for a box
// of 120 by 40, so that rounding does not push a point on an edge outside. An empty list gives
// false.
bool inSomeBox(const std::vector<engine::BoxCollider*>& boxes, float x, float y) {
  for (auto* b : boxes) {
    const engine::Vec3 c = b->center(), s = b->size();
    const float tol = 1e-3f * std::max(s.x, s.y);
    if (x >= c.x - s.x / 2 - tol && x <= c.x + s.x / 2 + tol && y >= c.y - s.y / 2 - tol && y <= c.y + s.y / 2 + tol)
      return true;
  }
  return false;
}

TEST(ShippedPieces, TriangulateAndGetCoveringColliders) {
  engine::setLogToStderr(false);
  engine::Engine eng;
  engine::Resources::instance().setRoots({TANGRAM_CONTENT_DIR});
  GameData::resetForTests();
  GameData* g = GameData::getInstance();
  int pieces = 0;
  for (int d = 0; d < 5; ++d) {
    for (int l = 0; l < GameData::totalLevel[d]; ++l) {
      SCOPED_TRACE(testing::Message() << "Tangram/" << d << " line " << l);
      GameData::difficulty = d;
      g->cLevel = l;
      g->resetData();
      ASSERT_TRUE(g->init());
      g->frameWidth = 960.0f;
      g->frameHeight = 960.0f * static_cast<float>(g->gridSizeY) / static_cast<float>(g->gridSizeX);
      // Units per cell, used just to turn a failing vertex back into grid coordinates in the
      // message.
      const float sx = g->frameWidth / static_cast<float>(g->gridSizeX);
      const float sy = g->frameHeight / static_cast<float>(g->gridSizeY);
      for (std::size_t i = 0; i < g->tangramPoints.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "piece " << i);
        const auto& outline = g->tangramPoints[i];
        engine::Object* o = engine::Object::create(std::to_string(i));
        o->addComponent<engine::MeshFilter>();
        o->addComponent<engine::MeshRenderer>();
        o->addComponent<PolygonGenerator>()->genMesh(outline, {g->tangramPositions[i].x, g->tangramPositions[i].y, 0});
        const auto& mesh = *o->getComponent<engine::MeshFilter>()->sharedMesh();
        const auto& v = mesh.vertices();
        const auto& t = mesh.triangles();
        // The outline repeats its first point, so n points take n + 1 entries and n - 2 is the
        // size minus 3: a square's 5 entries give 2 triangles, or 6 indices.
        ASSERT_EQ(t.size(), 3 * (outline.size() - 3)) << "outline of " << outline.size() - 1 << " points";
        double area = 0, triangles = 0;
        // Sums cross products around the outline, with the modulo closing it from the last vertex
        // to the first. The sum is twice the area, signed by turning direction, hence the fabs: a
        // square of side 50 gives 5000 in size, then 2500.
        for (std::size_t k = 0; k < v.size(); ++k) {
          const auto p = v[k], q = v[(k + 1) % v.size()];
          area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
        }
        area = std::fabs(area) / 2;
        const auto boxes = o->findChild("Colliders")->getComponents<engine::BoxCollider>();
        ASSERT_FALSE(boxes.empty());
        for (std::size_t k = 0; k < t.size(); k += 3) {
          const auto a = v[t[k]], b = v[t[k + 1]], c = v[t[k + 2]];
          // Twice the triangle's signed area, negative when clockwise, so -cross / 2 adds a
          // positive area to the total.
          const double cross =
              (static_cast<double>(b.x) - a.x) * (c.y - a.y) - (static_cast<double>(b.y) - a.y) * (c.x - a.x);
          ASSERT_LT(cross, 0.0) << "triangle " << k / 3 << " is not clockwise";
          triangles += -cross / 2;
          // Centroids probe the inside of the shape, while the vertex check further down covers
          // its corners.
          ASSERT_TRUE(inSomeBox(boxes, (a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3)) << "triangle " << k / 3;
        }
        // A gap or an overlap between triangles shifts the total. The margin is a thousandth of
        // the area, 2.5 for 2500, but not below 0.001.
        ASSERT_NEAR(triangles, area, 1e-3 * std::max(1.0, area));
        for (const auto& p : v) ASSERT_TRUE(inSomeBox(boxes, p.x, p.y)) << "vertex " << p.x / sx << ", " << p.y / sy;
        o->destroy();
        ++pieces;
      }
      eng.step(1.0f / 60);
    }
  }
  EXPECT_GT(pieces, 320 * 3);
  GameData::resetForTests();
}

}  // namespace
}  // namespace Quorvel_tangram
