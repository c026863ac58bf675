// Physics queries over scene objects: touching counts, masks, disabled and inactive colliders, rays.
#include "engine/physics.h"

#include "engine/engine.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/renderers.h"
#include "engine/rigidbody.h"
#include "tests/support/test_seed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::MeshCollider;
using engine::Object;
using engine::Physics;
using engine::Vec3;

// Gives the nearest float below v, the smallest step that can turn touching into being apart.
float down(float v) { return std::nextafter(v, -1e30f); }

// The triangle list holds indices into v, three for each triangle. The mesh is handed out as a
// shared pointer, so a filter and a collider can use the same one.
engine::MeshPtr makeMesh(std::vector<Vec3> v, std::vector<int> t) {
  auto m = std::make_shared<engine::Mesh>();
  m->setVertices(std::move(v));
  m->setTriangles(std::move(t));
  return m;
}

// The unit right triangle (0,0) (1,0) (0,1), flat at z = 0.
engine::MeshPtr unitTriangle() { return makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}); }

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::setLogToStderr(false); }
  // Layer names are static and outlive the engine, so they are put back for the next test.
  void TearDown() override { engine::Layers::resetNames(); }

  // Takes half extents and writes the hits to the front of the shared buffer. Only the first
  // entries, as many as the returned count, belong to this query, and the next query overwrites
  // them.
  int query(Vec3 c, Vec3 h, engine::LayerMask mask = engine::kAllLayers) {
    return Physics::overlapBox(c, h, buffer, mask);
  }
  // n must be the count returned by the query that last filled the buffer; entries past it are not
  // looked at.
  bool found(Collider* c, int n) const {
    return std::find(buffer.begin(), buffer.begin() + n, c) != buffer.begin() + n;
  }

  // The mesh is set after the collider has been added to an active object, so the collider awakes
  // without one and must take it up later.
  MeshCollider* meshObject(const char* name, engine::MeshPtr mesh, int layer = 0) {
    Object* o = Object::create(name);
    o->setLayer(layer);
    auto* mc = o->addComponent<MeshCollider>();
    mc->setSharedMesh(std::move(mesh));
    return mc;
  }
  // size is the full extent, while the queries take half extents: a size of 1 spans 0.5 to each
  // side of pos.
  BoxCollider* boxObject(const char* name, Vec3 pos, Vec3 size, int layer = 0) {
    Object* o = Object::create(name);
    o->setLayer(layer);
    o->transform().setPosition(pos);
    auto* bc = o->addComponent<BoxCollider>();
    bc->setSize(size);
    return bc;
  }

  engine::Engine eng;
  // Its 16 slots are also the most that query() can report.
  std::array<Collider*, 16> buffer{};
};

TEST_F(PhysicsTest, FlatBoxTouchingAFlatTriangleAtOneEdgeCountsAndOneStepAwayDoesNot) {
  MeshCollider* tri = meshObject("tri", unitTriangle());
  // A flat box left of the triangle whose right face lies on the triangle's edge x = 0.
  EXPECT_EQ(query({-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}), 1);
  EXPECT_EQ(buffer[0], tri);
  // The box's right face now lies one float step left of x = 0.
  EXPECT_EQ(query({down(-0.5f), 0.5f, 0}, {0.5f, 0.5f, 0}), 0);
  // Below the edge y = 0, and across the hypotenuse x + y = 1 (a cross axis decides there).
  EXPECT_EQ(query({0.5f, -0.25f, 0}, {0.25f, 0.25f, 0}), 1);
  // The box's top now lies one float step below y = 0.
  EXPECT_EQ(query({0.5f, down(-0.25f), 0}, {0.25f, 0.25f, 0}), 0);
  EXPECT_EQ(query({1.0f, 1.0f, 0}, {0.5f, 0.5f, 0}), 1) << "corner (0.5, 0.5) lies on the hypotenuse";
  EXPECT_EQ(query({1.0f, std::nextafter(1.0f, 2.0f), 0}, {0.5f, 0.5f, 0}), 0) << "corner one step above the line";
  // Flat box in front of the flat mesh, and a solid box around it.
  EXPECT_EQ(query({0.2f, 0.2f, -0.01f}, {0.1f, 0.1f, 0}), 0);
  // A half depth of 0.01 around z = -0.01 reaches up to z = 0 and so touches the mesh's plane.
  EXPECT_EQ(query({0.2f, 0.2f, -0.01f}, {0.1f, 0.1f, 0.01f}), 1);
}

TEST_F(PhysicsTest, BoxCollidersTouchAtFacesInWorldSpace) {
  // Scale 2 on a size-1 box: world x in [2, 4].
  BoxCollider* b = boxObject("b", {3, 0, 0}, {1, 1, 0});
  // The scale changes after the collider was added, so the query has to read the transform as it
  // is now. The query box below spans x in [4, 5] and meets the collider at x = 4.
  b->object().transform().setLocalScale({2, 2, 1});
  EXPECT_EQ(query({4.5f, 0, 0}, {0.5f, 0.5f, 0}), 1);
  EXPECT_EQ(query({std::nextafter(4.5f, 10.0f), 0, 0}, {0.5f, 0.5f, 0}), 0);
  // Through a parent: world position and lossy scale.
  Object* parent = Object::create("parent");
  parent->transform().setLocalScale({0.5f, 0.5f, 1});
  parent->transform().setPosition({10, 0, 0});
  // Passing false keeps the local values, so the parent's move and scale carry over: 10 + 3 * 0.5
  // = 11.5, and the box spans x in [11, 12].
  b->object().setParent(parent, false);  // local (3,0,0) scale 2 -> world (11.5, 0), half 0.5
  // Spans x in [12, 13] and touches the moved box at x = 12.
  EXPECT_EQ(query({12.5f, 0, 0}, {0.5f, 0.5f, 0}), 1);
  EXPECT_EQ(query({12.6f, 0, 0}, {0.5f, 0.5f, 0}), 0);
  EXPECT_EQ(query({4.5f, 0, 0}, {0.5f, 0.5f, 0}), 0) << "the old place is empty";
  // Centre offset in local units.
  b->setCenter({1, 0, 0});  // local x 4 -> world 12
  EXPECT_EQ(query({13.0f, 0, 0}, {0.5f, 0.5f, 0}), 1);
}

TEST_F(PhysicsTest, QuarterTurnedBoxSwapsItsExtents) {
  BoxCollider* b = boxObject("b", {0, 0, 0}, {4, 1, 0});
  // The 4 by 1 box now covers x in [-0.5, 0.5] and y in [-2, 2].
  b->object().transform().setLocalRotationZ(90);
  // The query box starts at y = 2, exactly the turned box's top, so the quarter turn must leave no
  // rounding error.
  EXPECT_EQ(query({0, 2.5f, 0}, {0.1f, 0.5f, 0}), 1);
  EXPECT_EQ(query({2.5f, 0, 0}, {0.5f, 0.1f, 0}), 0);
  b->object().transform().setLocalRotationZ(0);
  // Turned back, the box reaches x = 2, where this query box begins.
  EXPECT_EQ(query({2.5f, 0, 0}, {0.5f, 0.1f, 0}), 1);
}

TEST_F(PhysicsTest, LayerMasksFilter) {
  // All three boxes share one place, so the mask alone decides which are found; layer 31 covers
  // the highest bit of the mask.
  BoxCollider* onDefault = boxObject("d", {0, 0, 0}, {1, 1, 1}, 0);
  BoxCollider* on8 = boxObject("8", {0, 0, 0}, {1, 1, 1}, 8);
  BoxCollider* on31 = boxObject("31", {0, 0, 0}, {1, 1, 1}, 31);
  const Vec3 c{0, 0, 0}, h{0.1f, 0.1f, 0.1f};
  EXPECT_EQ(query(c, h), 3);
  int n = query(c, h, engine::Layers::maskOf(8));
  ASSERT_EQ(n, 1);
  EXPECT_EQ(buffer[0], on8);
  n = query(c, h, engine::Layers::maskOf(0) | engine::Layers::maskOf(31));
  EXPECT_EQ(n, 2);
  // Checked by membership, since the order of hits in the buffer is not part of the test.
  EXPECT_TRUE(found(onDefault, n) && found(on31, n));
  // An empty mask selects no layer and so finds nothing.
  EXPECT_EQ(query(c, h, 0), 0);
  EXPECT_EQ(query(c, h, engine::Layers::maskOf(9)), 0);
}

TEST_F(PhysicsTest, ChangingAnObjectsLayerMovesItsColliders) {
  BoxCollider* b = boxObject("b", {0, 0, 0}, {1, 1, 1}, 0);
  const Vec3 c{0, 0, 0}, h{0.1f, 0.1f, 0.1f};
  EXPECT_EQ(query(c, h, engine::Layers::maskOf(0)), 1);  // index built with b on layer 0
  b->object().setLayer(12);
  // Both sides of the move are checked: the old layer must lose the collider and the new one must
  // gain it.
  EXPECT_EQ(query(c, h, engine::Layers::maskOf(0)), 0);
  EXPECT_EQ(query(c, h, engine::Layers::maskOf(12)), 1);
  b->object().setLayer(0);
  EXPECT_EQ(query(c, h, engine::Layers::maskOf(12)), 0);
  EXPECT_EQ(query(c, h, engine::Layers::maskOf(0)), 1);
  // Straight into a layer that is then asked for, with no query of the old layer in between.
  b->object().setLayer(20);
  EXPECT_EQ(query(c, h, engine::Layers::maskOf(20)), 1);
  // A child object's collider follows its own object's layer, not the parent's.
  BoxCollider* inner = boxObject("inner", {0, 0, 0}, {1, 1, 1}, 0);
  inner->object().setParent(&b->object());
  // inner stays on layer 0 after being put under b, so only b answers for layer 20.
  EXPECT_EQ(query(c, h, engine::Layers::maskOf(20)), 1);
  inner->object().setLayer(21);
  int n = query(c, h, engine::Layers::maskOf(21));
  ASSERT_EQ(n, 1);
  EXPECT_EQ(buffer[0], inner);
}

TEST_F(PhysicsTest, DisabledCollidersAndInactiveObjectsAreSkipped) {
  BoxCollider* a = boxObject("a", {0, 0, 0}, {1, 1, 1});
  Object* parent = Object::create("parent");
  BoxCollider* child = boxObject("child", {0, 0, 0}, {1, 1, 1});
  child->object().setParent(parent);
  const Vec3 c{0, 0, 0}, h{0.1f, 0.1f, 0.1f};
  EXPECT_EQ(query(c, h), 2);
  // Switches off only the component; its object stays active.
  a->setEnabled(false);
  int n = query(c, h);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(buffer[0], child);
  parent->setActive(false);  // the child is inactive in the hierarchy
  EXPECT_EQ(query(c, h), 0);
  a->setEnabled(true);
  // The collider is enabled again but its object is not active; either one alone is enough to hide
  // it.
  a->object().setActive(false);
  EXPECT_EQ(query(c, h), 0);
  parent->setActive(true);
  a->object().setActive(true);
  EXPECT_EQ(query(c, h), 2);
  // Rays follow the same rules as box queries: a hit while both boxes are on, and none once both
  // are disabled below.
  EXPECT_FALSE(Physics::raycast({0, 0, -5}, {0, 0, 1}, 100, engine::kAllLayers) == std::nullopt);
  a->setEnabled(false);
  child->setEnabled(false);
  EXPECT_FALSE(Physics::raycast({0, 0, -5}, {0, 0, 1}, 100, engine::kAllLayers));
}

TEST_F(PhysicsTest, BufferCapacityLimitsTheCountAndDestroyedCollidersLeave) {
  std::vector<BoxCollider*> boxes;
  for (int i = 0; i < 20; ++i) boxes.push_back(boxObject("b", {0, 0, 0}, {1, 1, 1}));
  std::array<Collider*, 5> small{};
  // The buffer's size limits the result: 20 boxes overlap but only 5 fit. A count equal to the
  // capacity may therefore mean that there were more.
  EXPECT_EQ(Physics::overlapBox({0, 0, 0}, {1, 1, 1}, small), 5);
  EXPECT_EQ(query({0, 0, 0}, {1, 1, 1}), 16);
  // Measured before the destroys, so the check below depends only on the difference of 15.
  const std::size_t before = Physics::colliderCount();
  for (int i = 0; i < 15; ++i) engine::destroy(&boxes[size_t(i)]->object());
  // Destroyed objects leave at the end of the frame, so their colliders stay counted until this
  // step.
  eng.step(1.0f / 60);
  EXPECT_EQ(Physics::colliderCount(), before - 15);
  EXPECT_EQ(query({0, 0, 0}, {1, 1, 1}), 5);
  EXPECT_EQ(query({0, 0, 0}, {-1, -1, -1}), 5) << "negative extents read as their size";
  // A size that is not a number finds nothing, even though the box is centred on the colliders.
  EXPECT_EQ(query({0, 0, 0}, {NAN, 1, 1}), 0);
}

TEST_F(PhysicsTest, BoxColliderFitsTheMeshUnlessSizedAndMeshColliderTakesTheFiltersMesh) {
  Object* o = Object::create("piece");
  auto* filter = o->addComponent<engine::MeshFilter>();
  // The vertices span x in [1, 3] and y in [1, 2], which gives the fitted collider centre (2, 1.5)
  // and size (2, 1, 0). The mesh must be in the filter before the collider is added, since the
  // collider looks for it when it awakes.
  filter->setMesh(makeMesh({{1, 1, 0}, {3, 1, 0}, {3, 2, 0}}, {0, 1, 2}));
  auto* fitted = o->addComponent<BoxCollider>();
  EXPECT_EQ(fitted->center(), Vec3(2, 1.5f, 0));
  EXPECT_EQ(fitted->size(), Vec3(2, 1, 0));
  auto* mc = o->addComponent<MeshCollider>();
  // Compares pointers: a later edit of the mesh through the filter reaches the collider too.
  EXPECT_EQ(mc->sharedMesh(), filter->sharedMesh()) << "shared, not copied";

  Object* bare = Object::create("bare");
  // Without a filter there is nothing to fit, so the box stays a unit cube at the object's origin.
  auto* plain = bare->addComponent<BoxCollider>();
  EXPECT_EQ(plain->size(), Vec3(1, 1, 1));
  EXPECT_EQ(plain->center(), Vec3(0, 0, 0));

  // A size given before the object wakes (during a scene build, say) is kept.
  Object* inactive = Object::create("inactive");
  inactive->setActive(false);
  inactive->addComponent<engine::MeshFilter>()->setMesh(unitTriangle());
  auto* sized = inactive->addComponent<BoxCollider>();
  sized->setSize({0.25f, 0.25f, 0});
  // The collider awakes here. Fitting it to the unit triangle would give a size of 1 by 1, so the
  // 0.25 below shows that the size set earlier wins.
  inactive->setActive(true);
  EXPECT_EQ(sized->size(), Vec3(0.25f, 0.25f, 0));
}

TEST_F(PhysicsTest, MeshColliderFollowsItsObjectAndItsMesh) {
  MeshCollider* tri = meshObject("tri", unitTriangle());
  const Vec3 h{0.05f, 0.05f, 0};
  EXPECT_EQ(query({0.2f, 0.2f, 0}, h), 1);
  tri->object().transform().setPosition({5, 0, 0});
  EXPECT_EQ(query({0.2f, 0.2f, 0}, h), 0);
  EXPECT_EQ(query({5.2f, 0.2f, 0}, h), 1);
  tri->object().transform().setLocalScale({2, 2, 1});
  // At position 5 and scale 2 the corners are (5, 0), (7, 0) and (5, 2). The point lies 1.5 right
  // and 0.4 up, a sum of 1.9 and just inside the limit of 2.
  EXPECT_EQ(query({6.5f, 0.4f, 0}, h), 1);
  tri->object().transform().setLocalRotationZ(90);  // (1,0) now points up: the triangle spans x in [3, 5]
  EXPECT_EQ(query({4.5f, 0.4f, 0}, h), 1);
  EXPECT_EQ(query({6.5f, 0.4f, 0}, h), 0);
  tri->object().transform().setLocalRotationZ(0);
  tri->object().transform().setLocalScale({1, 1, 1});
  // The collider is not told about this edit, so the query has to notice that the mesh changed.
  // The triangle now reaches 3 from x = 5, and the point at 2.2 + 0.2 = 2.4 is inside.
  tri->sharedMesh()->setVertices({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}});  // same mesh, edited
  EXPECT_EQ(query({7.2f, 0.2f, 0}, h), 1);
  // The very same query asked again after a change sees the change.
  EXPECT_EQ(query({7.2f, 0.2f, 0}, h), 1);
  // Back to a reach of 1, which leaves the same point at 2.4 outside.
  tri->sharedMesh()->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_EQ(query({7.2f, 0.2f, 0}, h), 0);
  tri->object().transform().setPosition({7, 0, 0});
  // The same query again after the move: the point is now 0.2 + 0.2 = 0.4 from the corner at x =
  // 7, inside the reach of 1.
  EXPECT_EQ(query({7.2f, 0.2f, 0}, h), 1);
  // Replaces the whole mesh instead of editing it; the new triangle lies 5 units right of and
  // above the object's position.
  tri->setSharedMesh(makeMesh({{5, 5, 0}, {6, 5, 0}, {5, 6, 0}}, {0, 1, 2}));
  EXPECT_EQ(query({7.2f, 0.2f, 0}, h), 0);
}

TEST_F(PhysicsTest, RaycastFindsTheNearestHitAlongTheRay) {
  // Three flat shapes are stacked at z = 0, -0.01 and -0.02. Rays come from z = -10, so the most
  // negative z is the nearest, and each ray below is placed to meet a different one first.
  BoxCollider* tray = boxObject("tray", {0, 0, 0}, {2, 2, 0});
  BoxCollider* placed = boxObject("placed", {0.5f, 0, -0.01f}, {1, 1, 0});
  MeshCollider* held = meshObject("held", unitTriangle());
  held->object().transform().setPosition({0, 0, -0.02f});

  auto hit = Physics::raycast({0.2f, 0.2f, -10}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, held);
  // The ray starts at z = -10 and meets the held mesh at z = -0.02, a distance of 9.98.
  EXPECT_NEAR(hit->distance, 9.98f, 1e-5f);
  EXPECT_NEAR(hit->point.z, -0.02f, 1e-6f);
  EXPECT_NEAR(hit->point.x, 0.2f, 1e-6f);

  hit = Physics::raycast({0.9f, -0.3f, -10}, {0, 0, 5});  // outside the triangle, direction not unit
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, placed);
  // The distance is in world units whatever the length of the direction; measured in multiples of
  // (0, 0, 5) it would be about 2.
  EXPECT_NEAR(hit->distance, 9.99f, 1e-5f);

  // This corner is covered by the tray alone, which spans [-1, 1] on both axes.
  hit = Physics::raycast({-0.9f, -0.9f, -10}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, tray);
  EXPECT_FALSE(Physics::raycast({-0.9f, -0.9f, -10}, {0, 0, 1}, 9.5f)) << "max distance";
  EXPECT_FALSE(Physics::raycast({5, 5, -10}, {0, 0, 1}));
  EXPECT_FALSE(Physics::raycast({0, 0, -10}, {0, 0, 0})) << "no direction";

  // Masks: the default skips "Ignore Raycast"; an explicit mask picks the layer.
  held->object().setLayer(2);
  // With the held piece skipped, the ray passes on to the next shape behind it.
  hit = Physics::raycast({0.2f, 0.2f, -10}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, placed);
  hit = Physics::raycast({0.2f, 0.2f, -10}, {0, 0, 1}, 100, engine::Layers::maskOf(2));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, held);
}

TEST_F(PhysicsTest, RaycastSeesTurnedAndScaledBoxes) {
  BoxCollider* b = boxObject("b", {10, 0, 0}, {4, 1, 0});
  b->object().transform().setLocalRotationZ(90);  // now 1 wide, 4 tall
  // Turned, the box spans x in [9.5, 10.5] and y in [-2, 2], so 1.8 up is a hit and 1.8 to the
  // right is a miss.
  EXPECT_TRUE(Physics::raycast({10, 1.8f, -1}, {0, 0, 1}));
  EXPECT_FALSE(Physics::raycast({11.8f, 0, -1}, {0, 0, 1}));
  b->object().transform().setLocalRotationZ(0);
  b->object().transform().setLocalScale({0.5f, 1, 1});  // 2 wide, 1 tall
  // The scaled box spans x in [9, 11] and y in [-0.5, 0.5]; the ray runs exactly through its
  // corner, and touching counts.
  EXPECT_TRUE(Physics::raycast({11, 0.5f, -1}, {0, 0, 1})) << "corner";
  EXPECT_FALSE(Physics::raycast({11.1f, 0, -1}, {0, 0, 1}));
  // Sideways through a solid box: enters at its face.
  b->setSize({4, 1, 2});
  // The x scale of 0.5 still holds, so the box is 2 wide and its near face lies at 10 - 1 = 9.
  auto hit = Physics::raycast({0, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_FLOAT_EQ(hit->distance, 9);
  EXPECT_FLOAT_EQ(hit->point.x, 9);
}

TEST_F(PhysicsTest, RaycastTiesGoToTheOlderCollider) {
  // Both boxes lie at the same distance of 1 from the ray's start. The tie goes by age, so the
  // answer does not depend on how the colliders are stored.
  BoxCollider* first = boxObject("first", {0, 0, 0}, {1, 1, 0});
  boxObject("second", {0, 0, 0}, {1, 1, 0});
  auto hit = Physics::raycast({0, 0, -1}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, first);
}

// Cells on a grid against a mesh made of grid-aligned rectangles (two triangles each): a cell touches
// the mesh exactly when its closed square meets one of the closed rectangles, which is easy to
// compute independently.
TEST_F(PhysicsTest, GridCellsAgainstRectangleMeshesMatchAnIndependentOracle) {
  // The seed is part of the failure message, so a failing run can be repeated with the same
  // rectangles.
  const unsigned seed = test_seed::fromEnvironment("TANGRAM_PHYSICS_SEED", 20261225);
  std::mt19937 rng(seed);
  struct R {
    int x0, y0, x1, y1;
  };
  for (int round = 0; round < 20; ++round) {
    std::vector<R> rects;
    std::vector<Vec3> v;
    std::vector<int> t;
    const int count = 1 + int(rng() % 6);
    for (int i = 0; i < count; ++i) {
      int x0 = int(rng() % 16), y0 = int(rng() % 16);
      // Corners start at 0 to 15 and sides are 1 to 4 steps long, so no rectangle reaches past 19.
      R r{x0, y0, x0 + 1 + int(rng() % 4), y0 + 1 + int(rng() % 4)};
      rects.push_back(r);
      // Index of this rectangle's first corner in the shared vertex list; the triangles below
      // count on from it.
      const int base = int(v.size());
      const float s = 0.25f;  // grid step; multiples of it are exact in float
      v.push_back({r.x0 * s, r.y0 * s, 0});
      v.push_back({r.x1 * s, r.y0 * s, 0});
      v.push_back({r.x1 * s, r.y1 * s, 0});
      v.push_back({r.x0 * s, r.y1 * s, 0});
      // Picks one of the two diagonals at random. Both splits cover the same rectangle, so the
      // expected result is the same, but the inner edge the query must cope with differs.
      if (rng() % 2)
        t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      else
        t.insert(t.end(), {base, base + 1, base + 3, base + 1, base + 2, base + 3});
    }
    Object* o = Object::create("rects");
    o->setLayer(20);
    o->addComponent<MeshCollider>()->setSharedMesh(makeMesh(v, t));
    // From -1 to 20 the cells cover the whole area with a margin, so there are cells that only
    // touch an outer edge and cells that miss.
    for (int cx = -1; cx < 21; ++cx)
      for (int cy = -1; cy < 21; ++cy) {
        // Cell [cx, cx+1] x [cy, cy+1] in grid steps, as centre and half extents.
        const Vec3 centre{(cx + 0.5f) * 0.25f, (cy + 0.5f) * 0.25f, 0};
        bool expected = false;
        // The comparisons include equality because a shared edge or corner counts as touching. For
        // a rectangle from x = 2 to 4, cell 4 passes the x test (4 <= 4 and 2 <= 5), while cell 5
        // fails it (5 <= 4).
        for (const R& r : rects) expected |= cx <= r.x1 && r.x0 <= cx + 1 && cy <= r.y1 && r.y0 <= cy + 1;
        // The whole mesh is one collider, so the count is 0 or 1 however many of its triangles the
        // cell touches.
        const int n = query(centre, {0.125f, 0.125f, 0}, engine::Layers::maskOf(20));
        ASSERT_EQ(n == 1, expected) << "seed " << seed << " round " << round << " cell " << cx << "," << cy;
      }
    engine::destroy(o);
    // The destroy takes effect at the end of a frame; without this step the old mesh would still
    // answer the next round's queries.
    eng.step(1.0f / 60);
  }
}

TEST(Layers, BuiltInNamesMasksAndRenaming) {
  const char* expected[8] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(engine::Layers::nameOf(i), expected[i]) << i;
  for (int i = 8; i < 32; ++i) EXPECT_EQ(engine::Layers::nameOf(i), "") << i;
  EXPECT_EQ(engine::Layers::nameOf(32), "");
  EXPECT_EQ(engine::Layers::nameOf(-1), "");
  EXPECT_EQ(engine::Layers::nameToLayer("UI"), 5);
  EXPECT_EQ(engine::Layers::nameToLayer(""), -1);
  EXPECT_EQ(engine::Layers::nameToLayer("Pieces"), -1);
  engine::Layers::setName(8, "Pieces");
  EXPECT_EQ(engine::Layers::nameToLayer("Pieces"), 8);
  // Layers 0 and 8 give 0x1 | 0x100 = 0x101, and the unknown name adds no bit.
  EXPECT_EQ(engine::Layers::getMask({"Default", "Pieces", "nope"}), 0x101u);
  EXPECT_EQ(engine::Layers::maskOf(31), 0x80000000u);
  // Layer 32 has no bit in the mask and yields 0; shifting a 32-bit value that far would be
  // undefined.
  EXPECT_EQ(engine::Layers::maskOf(32), 0u);
  EXPECT_TRUE(engine::Layers::contains(0x100u, 8));
  EXPECT_FALSE(engine::Layers::contains(0x100u, 9));
  // This test has no fixture to undo the renaming, so it does so itself.
  engine::Layers::resetNames();
  EXPECT_EQ(engine::Layers::nameOf(8), "");
}

TEST(RigidbodyFlags, DefaultsAndCloning) {
  engine::setLogToStderr(false);
  engine::Engine eng;
  Object* o = Object::create("body");
  auto* rb = o->addComponent<engine::Rigidbody>();
  EXPECT_FALSE(rb->isKinematic);
  EXPECT_TRUE(rb->useGravity);
  // Both flags are set to the opposite of their defaults, so a copy that merely started from the
  // defaults would be noticed.
  rb->isKinematic = true;
  rb->useGravity = false;
  auto* bc = o->addComponent<BoxCollider>();
  bc->setSize({2, 3, 0});
  Object* copy = Object::instantiate(*o);
  auto* rb2 = copy->getComponent<engine::Rigidbody>();
  ASSERT_TRUE(rb2);
  EXPECT_TRUE(rb2->isKinematic);
  EXPECT_FALSE(rb2->useGravity);
  auto* bc2 = copy->getComponent<BoxCollider>();
  ASSERT_TRUE(bc2);
  EXPECT_NE(bc2, bc);
  // The copy keeps the size that was set and does not fall back to the unit default.
  EXPECT_EQ(bc2->size(), Vec3(2, 3, 0));
  std::array<Collider*, 4> buf{};
  // Both objects sit at the origin, so one small query there must find the two colliders.
  EXPECT_EQ(Physics::overlapBox({0, 0, 0}, {0.1f, 0.1f, 0}, buf), 2) << "the copy is queryable too";
}

}  // namespace
