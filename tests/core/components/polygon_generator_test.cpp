// Piece meshes: the worked unit square in both turning directions, board scaling, picture coordinates.
#include "core/components/polygon_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/components/new_mesh_collider.h"
#include "core/game_data.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/renderers.h"

namespace Quorvel_tangram {
namespace {

// GameData is shared through getInstance(), so it is reset before and after a test; otherwise a
// frame size or uvZoom set in one test would carry into the next.
class PolygonGeneratorTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::setLogToStderr(false);
    GameData::resetForTests();
  }
  void TearDown() override { GameData::resetForTests(); }

  // Sets the units per cell that genMesh works with, w / gx across and h / gy up: 500 over 10
  // cells gives 50. Call it before genMesh, since a mesh already built keeps its scale.
  void board(float w, float h, int gx, int gy) {
    GameData* g = GameData::getInstance();
    g->frameWidth = w;
    g->frameHeight = h;
    g->gridSizeX = gx;
    g->gridSizeY = gy;
  }
  // The generator is attached but not yet run, so a test can still add components or change the
  // board before calling genMesh.
  engine::Object* makePiece() {
    engine::Object* o = engine::Object::create("0");
    o->addComponent<engine::MeshFilter>();
    o->addComponent<engine::MeshRenderer>();
    return o->addComponent<PolygonGenerator>()->objectPtr();
  }
  engine::Engine eng;
};

// Twice the triangle's area in x and y, with z ignored, positive when a, b, c turn
// counter-clockwise: (0,0), (1,0), (0,1) gives 1, and swapping the last two gives -1.
float signedArea(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The strict comparison also rejects triangles with no area. An empty mesh passes unchecked, so
// callers test the number of indices as well.
void expectClockwise(const engine::Mesh& m) {
  const auto& t = m.triangles();
  for (std::size_t i = 0; i < t.size(); i += 3) {
    EXPECT_LT(signedArea(m.vertices()[t[i]], m.vertices()[t[i + 1]], m.vertices()[t[i + 2]]), 0.0f);
  }
}

// The outline repeats its first point at the end, so five points become four vertices, kept in
// outline order. The triangles must come out clockwise whichever way the outline turns.
TEST_F(PolygonGeneratorTest, WorkedUnitSquareInBothTurningDirections) {
  board(500, 500, 10, 10);
  const struct {
    const char* name;
    std::vector<Vec2> outline;
    std::vector<engine::Vec3> vertices;
    std::vector<engine::Vec2> uv;
  } cases[] = {
      {"counter-clockwise",
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
       {{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}},
       {{0.3f, 0.4f}, {0.4f, 0.4f}, {0.4f, 0.5f}, {0.3f, 0.5f}}},
      {"clockwise",
       {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}},
       {{0, 0, 0}, {0, 50, 0}, {50, 50, 0}, {50, 0, 0}},
       {{0.3f, 0.4f}, {0.3f, 0.5f}, {0.4f, 0.5f}, {0.4f, 0.4f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Object* o = makePiece();
    // The position shifts the texture coordinates and leaves the vertices alone: point (1, 1) at
    // (3, 4) stays at (50, 50) but samples (1 + 3) / 10 = 0.4 and (1 + 4) / 10 = 0.5.
    o->getComponent<PolygonGenerator>()->genMesh(c.outline, {3, 4, 0});
    const engine::MeshPtr& mesh = o->getComponent<engine::MeshFilter>()->sharedMesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertices(), c.vertices);
    ASSERT_EQ(mesh->triangles().size(), 6u);
    expectClockwise(*mesh);
    ASSERT_EQ(mesh->uv().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(mesh->uv()[i].x, c.uv[i].x, 1e-6f);
      EXPECT_NEAR(mesh->uv()[i].y, c.uv[i].y, 1e-6f);
    }
    EXPECT_EQ(mesh->bounds().size(), engine::Vec3(50, 50, 0));
    // The collider builder was added and has run: the piece is touchable through "Colliders".
    EXPECT_NE(o->getComponent<NewMeshCollider>(), nullptr);
    engine::Object* colliders = o->findChild("Colliders");
    ASSERT_NE(colliders, nullptr);
    EXPECT_FALSE(colliders->getComponents<engine::BoxCollider>().empty());
  }
}

TEST_F(PolygonGeneratorTest, BoardScalesAxesApartAndPictureCoordinatesDoNot) {
  const std::vector<Vec2> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2.5f}, {0, 2.5f}, {0, 0}};
  board(400, 300, 8, 6);
  engine::Object* a = makePiece();
  a->getComponent<PolygonGenerator>()->genMesh(l, {1, 2, 0});
  // Same grid, different frame: a cell goes from 50 by 50 to 100 by about 16.67. Vertices follow
  // the frame, while texture coordinates divide by the grid alone and so must match exactly.
  board(800, 100, 8, 6);
  engine::Object* b = makePiece();
  b->getComponent<PolygonGenerator>()->genMesh(l, {1, 2, 0});
  const auto& ma = *a->getComponent<engine::MeshFilter>()->sharedMesh();
  const auto& mb = *b->getComponent<engine::MeshFilter>()->sharedMesh();
  ASSERT_EQ(ma.vertices().size(), 6u);
  EXPECT_EQ(ma.vertices()[4], engine::Vec3(50, 125, 0));                      // fraction 2.5 kept: 2.5 * 300 / 6
  EXPECT_EQ(mb.vertices()[4], engine::Vec3(100, 2.5f * (100.0f / 6.0f), 0));  // the factor is taken once
  EXPECT_EQ(ma.uv(), mb.uv());
  EXPECT_NEAR(ma.uv()[4].x, (1.0f / 8 + 1.0f / 8), 1e-6f);
  EXPECT_NEAR(ma.uv()[4].y, (2.5f / 6 + 2.0f / 6), 1e-6f);
  EXPECT_EQ(ma.triangles().size(), 12u);
  expectClockwise(ma);
}

TEST_F(PolygonGeneratorTest, UvZoomMultipliesTextureCoordinates) {
  board(500, 500, 10, 10);
  GameData::getInstance()->uvZoom = 2;
  engine::Object* o = makePiece();
  o->getComponent<PolygonGenerator>()->genMesh({{0, 0}, {1, 0}, {0, 1}, {0, 0}}, {3, 4, 0});
  const auto& uv = o->getComponent<engine::MeshFilter>()->sharedMesh()->uv();
  ASSERT_EQ(uv.size(), 3u);
  // The zoom applies to outline point and position together: (1 + 3) / 10 * 2 = 0.8. Scaling the
  // point alone would give 0.2 + 0.3 = 0.5.
  EXPECT_NEAR(uv[1].x, 0.8f, 1e-6f);
  EXPECT_NEAR(uv[1].y, 0.8f, 1e-6f);
}

TEST_F(PolygonGeneratorTest, RunsTheObjectsFirstColliderBuilder) {
  board(500, 500, 10, 10);
  engine::Object* o = makePiece();
  auto* own = o->addComponent<NewMeshCollider>();  // a template's own builder, with its own settings
  own->createChildGameObject = false;
  o->getComponent<PolygonGenerator>()->genMesh({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {0, 0, 0});
  // genMesh adds a builder of its own although one is present, yet the settings of the earlier one
  // decide the result: a box on the piece itself and no child.
  EXPECT_EQ(o->getComponents<NewMeshCollider>().size(), 2u);
  eng.step(1.0f / 60);
  EXPECT_EQ(o->findChild("Colliders"), nullptr);
  EXPECT_EQ(o->getComponents<engine::BoxCollider>().size(), 1u);
}

// The colliders are what the player touches: after the piece is moved and shrunk into the tray, a ray
// along +z hits it inside the L and misses it in the L's notch.
TEST_F(PolygonGeneratorTest, CollidersFollowThePieceAndMatchItsShape) {
  board(500, 500, 10, 10);  // 50 local units per cell
  engine::Object* container = engine::Object::create("crispContainer");
  container->transform().setLocalScale({1.0f / 100, 1.0f / 100, 1});
  engine::Object* o = makePiece();
  o->setParent(container, false);
  o->getComponent<PolygonGenerator>()->genMesh({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}}, {0, 0, 0});
  // Scaling and moving come after genMesh, and no frame is stepped before the rays, so boxes built
  // at full size have to follow the transform on their own.
  o->transform().setLocalScale({0.5f, 0.5f, 1});
  o->transform().setPosition({2, 3, 0});
  // World size of a cell: 50 local units * 0.5 * 0.01 = 0.25.
  auto hit = [](float x, float y) {
    auto h = engine::Physics::raycast({x, y, -10}, {0, 0, 1});
    return h ? h->collider->objectPtr() : nullptr;
  };
  engine::Object* colliders = o->findChild("Colliders");
  ASSERT_NE(colliders, nullptr);
  EXPECT_EQ(hit(2 + 0.125f, 3 + 0.125f), colliders);  // first cell
  EXPECT_EQ(hit(2 + 0.375f, 3 + 0.125f), colliders);  // second cell
  EXPECT_EQ(hit(2 + 0.125f, 3 + 0.375f), colliders);  // third cell
  // Both offsets lie 0.15 past the 0.25 cell edge yet inside the 0.5 extent of the whole L, so
  // boxes filling the bounding rectangle would fail here.
  EXPECT_EQ(hit(2 + 0.40f, 3 + 0.40f), nullptr);      // the notch
  EXPECT_EQ(hit(2 - 0.05f, 3 + 0.125f), nullptr);     // left of the piece
}

TEST_F(PolygonGeneratorTest, PieceWithoutMeshFilterIsReported) {
  board(500, 500, 10, 10);
  engine::Object* o = engine::Object::create("9");
  auto* gen = o->addComponent<PolygonGenerator>();
  // The capture has to exist before genMesh runs to see its message. One report and no "Colliders"
  // child show that genMesh stops before the collider step.
  engine::LogCapture log;
  gen->genMesh({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {0, 0, 0});
  EXPECT_EQ(log.count("has no mesh filter"), 1);
  EXPECT_EQ(o->findChild("Colliders"), nullptr);
}

}  // namespace
}  // namespace Quorvel_tangram
