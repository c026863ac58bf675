// The compound collider builder on real scene objects: clamps, coverage of concave pieces, restore on
// every exit, reuse of the collider child, colliders on the object itself, layers, timing lines.
#include "core/components/new_mesh_collider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/rules/position_algorithm_helper.h"
#include "core/rules/triangulator.h"
#include "engine/engine.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics_geometry.h"
#include "engine/renderers.h"
#include "engine/rigidbody.h"

namespace Quorvel_tangram {
namespace {

using engine::BoxCollider;
using engine::Object;

// A flat mesh of a closed outline (last point repeats the first), triangulated by our own ear clipper.
engine::MeshPtr outlineMesh(const std::vector<Vec2>& outline) {
  // The repeated last point is dropped so that no vertex occurs twice. The outline must not be
  // empty, since `end() - 1` needs an element.
  std::vector<Vec2> ring(outline.begin(), outline.end() - 1);
  std::vector<engine::Vec3> v;
  for (Vec2 p : ring) v.push_back({p.x, p.y, 0});
  auto m = std::make_shared<engine::Mesh>();
  m->setVertices(v);
  // The triangle indices refer to positions in `ring`, so the vertices above must be stored in the
  // same order.
  m->setTriangles(Triangulator(ring).Triangulate());
  return m;
}

// Makes a scene object with a mesh and a renderer but no collider, so box colliders found later
// come from the builder or from the test itself.
Object* piece(const char* name, const std::vector<Vec2>& outline) {
  Object* o = Object::create(name);
  o->addComponent<engine::MeshFilter>()->setMesh(outlineMesh(outline));
  o->addComponent<engine::MeshRenderer>();
  return o;
}

// Live (not being removed) box colliders of an object.
std::vector<BoxCollider*> liveBoxes(const Object& o) {
  // Destroyed components stay attached until the next engine step, so a plain `getComponents`
  // straight after `Calculate` could still count the old boxes.
  std::vector<BoxCollider*> out;
  for (auto* b : o.getComponents<BoxCollider>())
    if (!b->destroying()) out.push_back(b);
  return out;
}

// Projects p onto the line through a and b, then clamps t so that the nearest point stays on the
// segment. For p = (2, 1), a = (0, 0), b = (1, 0), t is 2, clamped to 1, and the distance is
// hypot(1, 1), about 1.41. The two ends must differ, or the division is by zero.
double segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Distance from p to the closed polygon (0 inside).
double distanceToPolygon(Vec2 p, const std::vector<Vec2>& outline) {
  if (PositionAlgorithmHelper::IsInPolygon(p, outline)) return 0.0;
  double d = 1e30;
  // Pairs each point with its successor; the closing edge is included because the outline ends
  // with its first point.
  for (std::size_t i = 0; i + 1 < outline.size(); ++i) d = std::min(d, segmentDistance(p, outline[i], outline[i + 1]));
  return d;
}

// Compares x and y only, in the collider's own units. The small margin lets a point on the border
// between two boxes count as covered despite rounding.
bool inBox(const BoxCollider* b, Vec2 p) {
  const Vec3 c = b->center(), s = b->size();
  return p.x >= c.x - s.x / 2 - 1e-5f && p.x <= c.x + s.x / 2 + 1e-5f && p.y >= c.y - s.y / 2 - 1e-5f &&
         p.y <= c.y + s.y / 2 + 1e-5f;
}

class NewMeshColliderTest : public testing::Test {
 protected:
  void SetUp() override { engine::setLogToStderr(false); }
  // Layer names and the fault hook are static and outlive the fixture's engine, so they are reset
  // here even when a test stops early on a failed assertion.
  void TearDown() override {
    engine::Layers::resetNames();
    NewMeshCollider::testFaultHook = nullptr;
  }
  engine::Engine eng;
};

TEST_F(NewMeshColliderTest, BoxesPerEdgeIsClamped) {
  // Values below 1 become 3. The upper limit is 100, or 50 when exceeding the mesh is to be
  // avoided: 80 stays 80 in one mode and becomes 50 in the other, while 1 and 20 pass unchanged.
  const struct {
    int in;
    bool avoidExceeding;
    int out;
  } cases[] = {{0, false, 3},   {-5, false, 3},  {150, false, 100}, {80, true, 50},
               {80, false, 80}, {150, true, 50}, {20, true, 20},    {1, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << (c.avoidExceeding ? " avoiding" : ""));
    // Without a mesh filter nothing is built, but the clamp has already happened.
    Object* o = Object::create("bare");
    auto* m = o->addComponent<NewMeshCollider>();
    m->boxesPerEdge = c.in;
    m->avoidExceedingMesh = c.avoidExceeding;
    engine::LogCapture log;
    m->Calculate();
    // The clamped number is written back to the public field, which is why it can be read here
    // although nothing was built.
    EXPECT_EQ(m->boxesPerEdge, c.out);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(o->findChild("Colliders"), nullptr);
  }
}

TEST_F(NewMeshColliderTest, NoMeshNothingHappens) {
  Object* o = Object::create("empty");
  // Unlike the bare object of the clamp test, this one has a filter, but the filter holds no mesh.
  o->addComponent<engine::MeshFilter>();
  auto* m = o->addComponent<NewMeshCollider>();
  engine::LogCapture log;
  m->Calculate();
  EXPECT_EQ(o->findChild("Colliders"), nullptr);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(NewMeshColliderTest, SquareBecomesOneFlatBox) {
  Object* o = piece("0", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  auto* m = o->addComponent<NewMeshCollider>();
  m->Calculate();
  Object* c = o->findChild("Colliders");
  ASSERT_NE(c, nullptr);
  const auto boxes = liveBoxes(*c);
  // The grid's many equal cells merge into a single box when the piece fills its whole bounding
  // rectangle.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0]->size().x, 1.0f, 1e-5f);
  EXPECT_NEAR(boxes[0]->size().y, 1.0f, 1e-5f);
  // Exact comparison: all vertices have z = 0, so the cells have no depth at all.
  EXPECT_EQ(boxes[0]->size().z, 0.0f);
  EXPECT_NEAR(boxes[0]->center().x, 0.5f, 1e-5f);
  EXPECT_NEAR(boxes[0]->center().y, 0.5f, 1e-5f);
  EXPECT_EQ(liveBoxes(*o).size(), 0u);
  // The mesh filter, mesh collider and body of the child are gone after the frame.
  eng.step(1.0f / 60);
  EXPECT_EQ(c->getComponent<engine::MeshFilter>(), nullptr);
  EXPECT_EQ(c->getComponent<engine::MeshCollider>(), nullptr);
  EXPECT_EQ(c->getComponent<engine::Rigidbody>(), nullptr);
  // The helper object that the build uses as a temporary parent must not survive it.
  EXPECT_EQ(engine::find(NewMeshCollider::kTempParentName), nullptr);
}

// Concave and thin pieces: every point of the polygon lies in some box, and every box stays within
// one cell diagonal of the polygon (no box lies outside the polygon's cells).
TEST_F(NewMeshColliderTest, CompoundBoxesCoverConcavePieces) {
  // The L and the U have notches that must stay open, and the thin triangle crosses the grid at a
  // slant. The U is far larger, so limits that did not grow with the piece would show.
  const struct {
    const char* name;
    std::vector<Vec2> outline;
  } cases[] = {
      {"L of three cells", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}}},
      {"thin diagonal triangle", {{0, 0}, {3, 2.5f}, {2.6f, 2.5f}, {0, 0}}},
      {"U in board units",
       {{0, 0}, {150, 0}, {150, 100}, {100, 100}, {100, 50}, {50, 50}, {50, 100}, {0, 100}, {0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object* o = piece(c.name, c.outline);
    auto* m = o->addComponent<NewMeshCollider>();
    m->Calculate();
    Object* child = o->findChild("Colliders");
    ASSERT_NE(child, nullptr);
    const auto boxes = liveBoxes(*child);
    ASSERT_FALSE(boxes.empty());

    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (Vec2 p : c.outline) {
      minX = std::min(minX, p.x), minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    // The default grid has 20 cells along each edge. For the L a cell is 0.1 x 0.1 with a diagonal
    // of about 0.14; for the U it is 7.5 x 5, with about 9.01.
    const double cellDiagonal = std::hypot((maxX - minX) / 20.0, (maxY - minY) / 20.0);
    for (auto* b : boxes) {
      const Vec3 ctr = b->center(), s = b->size();
      // The box touches the polygon's cells: its centre is within half a box plus one cell of it.
      EXPECT_LE(distanceToPolygon({ctr.x, ctr.y}, c.outline), std::hypot(s.x, s.y) / 2 + 1e-4)
          << "box at " << ctr.x << ", " << ctr.y;
      for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of `corner` picks right or left and bit 1 picks top or bottom, so 0 is the lower
        // left corner and 3 the upper right.
        const Vec2 p(ctr.x + ((corner & 1) ? s.x : -s.x) / 2, ctr.y + ((corner & 2) ? s.y : -s.y) / 2);
        // A kept cell touches the polygon, so no corner of it, nor of a box merged from such
        // cells, may be farther away than one cell diagonal.
        EXPECT_LE(distanceToPolygon(p, c.outline), cellDiagonal + 1e-4) << "corner " << p.x << ", " << p.y;
      }
    }
    // Sample the polygon (interior and outline) on a fine grid.
    int sampled = 0;
    for (int i = 0; i <= 60; ++i) {
      for (int j = 0; j <= 60; ++j) {
        const Vec2 p(minX + (maxX - minX) * i / 60.0f, minY + (maxY - minY) * j / 60.0f);
        // Points in a notch or beside the slanted edge need no cover. The tolerance keeps points
        // lying on the outline itself, which the polygon test alone may not count as inside.
        if (distanceToPolygon(p, c.outline) > 1e-6) continue;
        ++sampled;
        bool covered = false;
        for (auto* b : boxes) covered = covered || inBox(b, p);
        // A fatal assertion, so one hole gives one message and not one for each of the many sample
        // points.
        ASSERT_TRUE(covered) << "uncovered point " << p.x << ", " << p.y;
      }
    }
    // Guards against a pass in which nearly all samples were skipped and nothing was really
    // checked.
    EXPECT_GT(sampled, 100);
  }
}

TEST_F(NewMeshColliderTest, SecondCalculateReusesTheChildAndReplacesItsBoxes) {
  Object* o = piece("1", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}});
  auto* m = o->addComponent<NewMeshCollider>();
  m->Calculate();
  Object* first = o->findChild("Colliders");
  ASSERT_NE(first, nullptr);
  const std::size_t count = liveBoxes(*first).size();
  ASSERT_GT(count, 0u);
  m->Calculate();
  // A count of one together with the same pointer below shows that the second run made no new
  // child.
  EXPECT_EQ(o->childCount(), 1u);
  EXPECT_EQ(o->findChild("Colliders"), first);
  // The first run's boxes are already marked for removal, so the live count must not have doubled.
  EXPECT_EQ(liveBoxes(*first).size(), count);
  eng.step(1.0f / 60);
  // After the step the count includes whatever is attached, which proves that the replaced boxes
  // are really gone.
  EXPECT_EQ(first->getComponents<BoxCollider>().size(), count);
}

TEST_F(NewMeshColliderTest, CollidersOnTheObjectItselfWhenNoChildIsWanted) {
  Object* o = piece("2", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  auto* old = o->addComponent<BoxCollider>();
  // The size of 9 differs clearly from the piece's 1, so the single box left at the end can be
  // told from this old one, which the build must remove.
  old->setSize({9, 9, 9});
  auto* m = o->addComponent<NewMeshCollider>();
  m->createChildGameObject = false;
  m->Calculate();
  eng.step(1.0f / 60);
  EXPECT_EQ(o->findChild("Colliders"), nullptr);
  const auto boxes = o->getComponents<BoxCollider>();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0]->size().x, 1.0f, 1e-5f);
}

TEST_F(NewMeshColliderTest, ChildLandsOnTheObjectsLayerWithTheMaterial) {
  Object* parent = Object::create("crispContainer");
  Object* o = piece("3", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  o->setParent(parent, false);
  o->setLayer(5);
  auto* m = o->addComponent<NewMeshCollider>();
  m->physicsMaterialForColliders = std::make_shared<engine::PhysicsMaterial>();
  m->Calculate();
  Object* c = o->findChild("Colliders");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->layer(), 5);
  // Compares shared pointers, so each box must refer to this very material and not to an equal
  // copy.
  for (auto* b : liveBoxes(*c)) EXPECT_EQ(b->sharedMaterial, m->physicsMaterialForColliders);
}

struct Placement {
  Object* parent;
  Vec3 position;
  float rotation;
  Vec3 scale;
  int layer;
};

// Uses an offset parent, a rotation, an uneven scale and a layer other than the default, so that a
// value the build forgets to put back shows up. The returned record is what `expectPlacement`
// compares with later.
Placement placeUnderParent(Object* o) {
  Object* parent = Object::create("holder");
  parent->transform().setPosition({3, -2, 0});
  o->setParent(parent, false);
  o->transform().setLocalPosition({1.5f, 2.5f, -0.01f});
  o->transform().setLocalRotationZ(30.0f);
  o->transform().setLocalScale({0.25f, 0.5f, 1});
  o->setLayer(4);
  return {parent, o->transform().localPosition(), 30.0f, o->transform().localScale(), 4};
}

void expectPlacement(Object* o, const Placement& p) {
  EXPECT_EQ(o->parent(), p.parent);
  // The comparisons have no tolerance: the build must put back the saved values themselves, as
  // recomputing them through world space could change the last digits.
  EXPECT_EQ(o->transform().localPosition(), p.position);
  EXPECT_EQ(o->transform().localRotationZ(), p.rotation);
  EXPECT_EQ(o->transform().localScale(), p.scale);
  EXPECT_EQ(o->layer(), p.layer);
}

TEST_F(NewMeshColliderTest, ParentTransformLayerAndBodyAreRestored) {
  Object* o = piece("4", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  const Placement before = placeUnderParent(o);
  auto* body = o->addComponent<engine::Rigidbody>();
  auto* m = o->addComponent<NewMeshCollider>();
  m->Calculate();
  expectPlacement(o, before);
  // The test never sets these two flags, so it expects the values a new body starts with.
  EXPECT_FALSE(body->isKinematic);
  EXPECT_TRUE(body->useGravity);
  // The colliders were built in the piece's own units, whatever its placement.
  Object* c = o->findChild("Colliders");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(liveBoxes(*c).size(), 1u);
  // The piece is scaled to a quarter in x; a box measured in world units would be 0.25 wide
  // instead of 1.
  EXPECT_NEAR(liveBoxes(*c)[0]->size().x, 1.0f, 1e-5f);
}

TEST_F(NewMeshColliderTest, RestoredEvenWhenTheBuildFails) {
  // Each name is a point in the build where the hook is called. A fresh piece is made for each, so
  // damage from one failure cannot hide in the next.
  for (const char* phase : {"child", "cells", "merge", "colliders"}) {
    SCOPED_TRACE(phase);
    Object* o = piece("5", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    const Placement before = placeUnderParent(o);
    auto* body = o->addComponent<engine::Rigidbody>();
    auto* m = o->addComponent<NewMeshCollider>();
    const std::string wanted = phase;
    // Throws only at the wanted phase and lets earlier ones finish, so later phases fail with more
    // temporary state to undo.
    NewMeshCollider::testFaultHook = [wanted](std::string_view p) {
      if (p == wanted) throw std::runtime_error("injected");
    };
    EXPECT_THROW(m->Calculate(), std::runtime_error);
    NewMeshCollider::testFaultHook = nullptr;
    expectPlacement(o, before);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(body->useGravity);
    // Removal takes effect in a step, so the temporary parent is looked for only after one.
    eng.step(1.0f / 60);
    EXPECT_EQ(engine::find(NewMeshCollider::kTempParentName), nullptr);
    o->destroy();
    before.parent->destroy();
    // Carries out both removals before the next phase creates its own piece and holder.
    eng.step(1.0f / 60);
  }
}

TEST_F(NewMeshColliderTest, NoFreeLayerStopsWithTheErrorAndMovesNothing) {
  // A layer with a name counts as taken, so naming 8 to 31 leaves the builder none to borrow.
  for (int l = 8; l <= 31; ++l) engine::Layers::setName(l, "taken" + std::to_string(l));
  Object* o = piece("6", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  const Placement before = placeUnderParent(o);
  auto* body = o->addComponent<engine::Rigidbody>();
  auto* m = o->addComponent<NewMeshCollider>();
  engine::LogCapture log;
  // Here the failure is a logged error and an ordinary return, unlike the injected faults, which
  // are thrown to the caller.
  m->Calculate();
  EXPECT_TRUE(log.has("Didn't find unused layer for temporary assignment"));
  expectPlacement(o, before);
  EXPECT_FALSE(body->isKinematic);
  EXPECT_TRUE(body->useGravity);
  EXPECT_EQ(o->findChild("Colliders"), nullptr);
  EXPECT_EQ(engine::find(NewMeshCollider::kTempParentName), nullptr);

  // With layer 17 free again the build uses it, and only it, for its query.
  engine::Layers::setName(17, "");
  m->Calculate();
  ASSERT_NE(o->findChild("Colliders"), nullptr);
  // The borrowed layer 17 serves only during the build; the child ends on the piece's own layer 4.
  EXPECT_EQ(o->findChild("Colliders")->layer(), 4);
}

TEST_F(NewMeshColliderTest, OtherCollidersDoNotLeakIntoTheCellTest) {
  // A big box collider around the piece on the usual layer must not make every cell count.
  Object* wall = Object::create("wall");
  auto* big = wall->addComponent<BoxCollider>();
  // Centred on the origin, it reaches 50 units each way and so encloses the whole piece.
  big->setSize({100, 100, 100});
  Object* o = piece("7", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}});
  auto* m = o->addComponent<NewMeshCollider>();
  m->Calculate();
  const auto boxes = liveBoxes(*o->findChild("Colliders"));
  for (auto* b : boxes) {
    // No box reaches deep into the L's notch (1..2, 1..2): at most one cell (0.1) into it.
    const Vec3 c = b->center(), s = b->size();
    // Tests overlap with the square from 1.2 to 1.9 on both axes. A box over the L's foot that
    // reaches up to y = 1.1 fails the third condition and is fine, while one filling the notch
    // meets all four.
    EXPECT_FALSE(c.x - s.x / 2 < 1.9f && c.x + s.x / 2 > 1.2f && c.y - s.y / 2 < 1.9f && c.y + s.y / 2 > 1.2f);
  }
}

TEST_F(NewMeshColliderTest, TimingLinesInTimeSpanForm) {
  Object* o = piece("8", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  auto* m = o->addComponent<NewMeshCollider>();
  m->outputTimeMeasurements = true;
  engine::LogCapture log;
  m->Calculate();
  // The fraction is optional because a duration without a part of a second is printed without one.
  const std::regex form(R"(\d\d:\d\d:\d\d(\.\d{7})?)");
  const char* prefixes[] = {"SpatialTree Built in ", "Boxes analyzed in ", "Merged in ", "Total duration: "};
  const auto lines = log.lines();
  // Exactly four lines, in the order of `prefixes`: the three stages first and the total last.
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(prefixes[i]);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    ASSERT_EQ(lines[i].rfind(prefixes[i], 0), 0u) << lines[i];
    EXPECT_TRUE(std::regex_match(lines[i].substr(std::string(prefixes[i]).size()), form)) << lines[i];
  }
  // Without merging there is no merge line.
  m->mergeBoxesToReduceNumber = false;
  // Clears the first run's lines, which include a merge line and a total that would spoil the
  // counts below.
  log.clear();
  m->Calculate();
  EXPECT_EQ(log.count("Merged in "), 0);
  EXPECT_EQ(log.count("Total duration: "), 1);
  // The first run's merged box is still attached until this step, and the count below includes
  // dying components.
  eng.step(1.0f / 60);
  // Each of the 8000 cells keeps its own box. The square fills its bounds, and the 20 layers in z
  // all lie in its plane because the depth is zero.
  EXPECT_EQ(o->findChild("Colliders")->getComponents<BoxCollider>().size(), 20u * 20u * 20u);
}

TEST(FormatTimeSpan, HoursMinutesSecondsAndSevenDigits) {
  using std::chrono::nanoseconds;
  EXPECT_EQ(NewMeshCollider::formatTimeSpan(nanoseconds(0)), "00:00:00");
  // A tick is 100 nanoseconds: 12,345,600 ns is 123,456 ticks, padded on the left to seven digits.
  EXPECT_EQ(NewMeshCollider::formatTimeSpan(nanoseconds(12'345'600)), "00:00:00.0123456");
  EXPECT_EQ(NewMeshCollider::formatTimeSpan(nanoseconds(99)), "00:00:00");  // below one tick
  // 3723 seconds is 1 hour, 2 minutes and 3 seconds, and half a second is 5,000,000 ticks.
  EXPECT_EQ(NewMeshCollider::formatTimeSpan(std::chrono::seconds(3723) + std::chrono::milliseconds(500)),
            "01:02:03.5000000");
  EXPECT_EQ(NewMeshCollider::formatTimeSpan(std::chrono::seconds(59)), "00:00:59");
}

TEST_F(NewMeshColliderTest, InsideTestsOnAClosedMesh) {
  // A closed box [1,3] x [0.5,2.5] x [1,3], away from the origin, so that no cell centre's ray runs
  // along a face diagonal. The cell grid spans the renderer bounds grown from the origin: [0,3] x
  // [0,2.5] x [0,3], cells of 0.75 x 0.625 x 0.75 with four per edge.
  std::vector<engine::Vec3> v = {{1, 0.5f, 1}, {3, 0.5f, 1}, {3, 2.5f, 1}, {1, 2.5f, 1},
                                 {1, 0.5f, 3}, {3, 0.5f, 3}, {3, 2.5f, 3}, {1, 2.5f, 3}};
  // Two triangles for each of the six faces, which closes the mesh so that inside and outside are
  // defined.
  std::vector<int> t = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                        3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
  for (bool exceeding : {false, true}) {
    SCOPED_TRACE(exceeding ? "avoidExceedingMesh" : "avoidGapsInside");
    Object* o = Object::create("block");
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->setVertices(v);
    mesh->setTriangles(t);
    o->addComponent<engine::MeshFilter>()->setMesh(mesh);
    o->addComponent<engine::MeshRenderer>();
    auto* m = o->addComponent<NewMeshCollider>();
    m->boxesPerEdge = 4;
    m->spatialTreeLevelDepth = 3;
    // Exactly one of the two inside tests is on in each pass: by cell centre first, then by cell
    // corners.
    m->avoidGapsInside = !exceeding;
    m->avoidExceedingMesh = exceeding;
    m->Calculate();
    const auto boxes = liveBoxes(*o->findChild("Colliders"));
    ASSERT_FALSE(boxes.empty());
    for (auto* b : boxes) {
      const Vec3 c = b->center(), s = b->size();
      // Kept cells lie within the cells the block reaches: x and z from 0.75, y from 0.625.
      EXPECT_GE(c.x - s.x / 2, 0.75f - 1e-5f);
      EXPECT_GE(c.y - s.y / 2, 0.625f - 1e-5f);
      EXPECT_GE(c.z - s.z / 2, 0.75f - 1e-5f);
      if (exceeding) {
        // Every corner inside: the box lies within the block itself.
        EXPECT_GE(c.x - s.x / 2, 1.0f - 1e-5f);
        // With cells of 0.75, the one from 0.75 to 1.5 starts outside the block and must be
        // dropped, so kept boxes can begin only at 1.5 in x.
        EXPECT_LE(c.x + s.x / 2, 3.0f + 1e-5f);
        EXPECT_GE(c.y - s.y / 2, 0.5f - 1e-5f);
        EXPECT_LE(c.y + s.y / 2, 2.5f + 1e-5f);
      }
    }
    if (!exceeding) {
      // The 3 x 3 x 3 cells whose centres lie inside make one block.
      ASSERT_EQ(boxes.size(), 1u);
      // Cell centres in x are 0.375, 1.125, 1.875 and 2.625, and the last three lie between 1 and
      // 3. Three cells of 0.75 give 2.25, and three of 0.625 in y give 1.875.
      EXPECT_NEAR(boxes[0]->size().x, 2.25f, 1e-5f);
      EXPECT_NEAR(boxes[0]->size().y, 1.875f, 1e-5f);
      EXPECT_NEAR(boxes[0]->size().z, 2.25f, 1e-5f);
      // The block runs from 0.75 to 3 in x and from 0.625 to 2.5 in y, so its middle is at 1.875
      // and 1.5625.
      EXPECT_NEAR(boxes[0]->center().x, 1.875f, 1e-5f);
      EXPECT_NEAR(boxes[0]->center().y, 1.5625f, 1e-5f);
    }
  }
}

}  // namespace
}  // namespace Quorvel_tangram
