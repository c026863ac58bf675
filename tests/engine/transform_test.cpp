// Transforms, rect corners and handles: world values through parents, re-parenting, corner order.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"

namespace {

using engine::Object;
using engine::Vec3;

// Compares each component on its own with an absolute tolerance. Callers working with values in
// the hundreds pass a larger eps, since float rounding grows with magnitude.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Each test gets its own engine, built before the body runs, so objects can be created straight
// away without loading a scene.
class TransformTest : public ::testing::Test {
 protected:
  engine::Engine eng;
};

TEST_F(TransformTest, WorldPositionAndLossyScaleThroughParents) {
  Object* canvas = Object::create("Canvas");
  // With this scale 192 local units make one world unit, so the board's (192, 384) lands at world
  // (1, 2).
  canvas->transform().setLocalScale({1.0f / 192, 1.0f / 192, 1});
  Object* board = Object::create("chessboard", canvas);
  board->transform().setLocalPosition({192, 384, 0});
  board->transform().setLocalScale({2, 2, 1});
  Object* piece = Object::create("0", board);
  piece->transform().setLocalPosition({96, 0, -0.01f});
  expectNear(board->transform().position(), {1, 2, 0});
  // The board's scale applies to the piece's offset as well: 96 * 2 / 192 = 1, added to the
  // board's x of 1, gives 2. The z offset passes through unchanged because both parents have z
  // scale 1.
  expectNear(piece->transform().position(), {2, 2, -0.01f});
  expectNear(piece->transform().lossyScale(), {2.0f / 192, 2.0f / 192, 1});
  // Setting a world position has to be solved back through both parents. World 0 is canvas 0,
  // which is (-192, -384) from the board, and dividing by the board's scale of 2 gives (-96,
  // -192).
  piece->transform().setPosition({0, 0, 0});
  expectNear(piece->transform().position(), {0, 0, 0});
  expectNear(piece->transform().localPosition(), {-96, -192, 0}, 1e-3f);  // reference-pixel magnitudes
  // Moving a parent moves the cached world position of its children.
  board->transform().setLocalPosition({0, 0, 0});
  // The piece keeps its local (-96, -192), so its world position becomes -96 * 2 / 192 = -1 and
  // -192 * 2 / 192 = -2.
  expectNear(piece->transform().position(), {-1, -2, 0});
}

TEST_F(TransformTest, RotationAboutZ) {
  Object* p = Object::create("p");
  p->transform().setLocalRotationZ(90);
  Object* c = Object::create("c", p);
  c->transform().setLocalPosition({1, 0, 0});
  // A turn of 90 degrees about z carries +x onto +y, so positive angles run counter-clockwise with
  // y up.
  expectNear(c->transform().position(), {0, 1, 0});
  EXPECT_FLOAT_EQ(c->transform().rotationZ(), 90);
  // The child has no rotation of its own, so a step along its own x axis is a step along the
  // parent's rotated x. Its local x grows to 2 while its world position becomes (0, 2).
  c->transform().translateSelf({1, 0, 0});
  expectNear(c->transform().localPosition(), {2, 0, 0});
  expectNear(p->transform().inverseTransformPoint(c->transform().position()), {2, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldValuesOrLocalOnesAndRefusesCycles) {
  Object* a = Object::create("a");
  a->transform().setLocalPosition({10, 0, 0});
  a->transform().setLocalScale({2, 2, 2});
  Object* b = Object::create("b");
  b->transform().setLocalPosition({12, 4, 0});
  // By default the world values are kept and the local ones recomputed: (12 - 10) / 2 = 1 and 4 /
  // 2 = 2. The world scale stays 1, which takes a local scale of one half under a parent scaled by
  // 2.
  b->setParent(a);
  expectNear(b->transform().position(), {12, 4, 0});
  expectNear(b->transform().localPosition(), {1, 2, 0});
  expectNear(b->transform().lossyScale(), {1, 1, 1});
  Object* c = Object::create("c");
  c->transform().setLocalPosition({1, 1, 0});
  // Passing false keeps the local values instead, so the object jumps in the world: 10 + 1 * 2 =
  // 12 and 1 * 2 = 2.
  c->setParent(a, false);
  expectNear(c->transform().position(), {12, 2, 0});
  EXPECT_EQ(a->childCount(), 2u);
  EXPECT_EQ(c->siblingIndex(), 1);
  c->setAsFirstSibling();
  EXPECT_EQ(a->child(0), c);
  c->setSiblingIndex(5);  // clamped to the end
  EXPECT_EQ(a->child(1), c);
  engine::LogCapture cap;
  // c is already a child of a, so this would close a loop. The call is refused with one logged
  // message and a keeps its place at the root. The capture has to be open before the call to count
  // it.
  a->setParent(c);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(cap.count("cannot become a child"), 1);
  // Detaching also keeps the world position, and the object stays in the scene it was in.
  b->setParent(nullptr);
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(b->scene(), a->scene());
  expectNear(b->transform().position(), {12, 4, 0});
}

TEST_F(TransformTest, RectCornersInOrderBottomLeftTopLeftTopRightBottomRight) {
  Object* o = Object::create("pContainer");
  o->transform().setLocalPosition({0, -3, 0});
  o->transform().setLocalScale({0.5f, 0.5f, 1});
  // The second argument is the pivot as a fraction of the size. At the centre, a 10 x 4 rect spans
  // -5..5 by -2..2 around the object's position.
  auto* rt = o->addComponent<engine::RectTransform>(engine::Vec2{10, 4}, engine::Vec2{0.5f, 0.5f});
  auto local = rt->localCorners();
  expectNear(local[0], {-5, -2, 0});
  expectNear(local[1], {-5, 2, 0});
  expectNear(local[2], {5, 2, 0});
  expectNear(local[3], {5, -2, 0});
  auto world = rt->worldCorners();
  // Scale comes first, then position: -5 * 0.5 = -2.5 and -3 + -2 * 0.5 = -4.
  expectNear(world[0], {-2.5f, -4, 0});
  expectNear(world[1], {-2.5f, -2, 0});
  expectNear(world[2], {2.5f, -2, 0});
  expectNear(world[3], {2.5f, -4, 0});
  // The pivot now sits on the bottom-left corner, so the object stays at (0, -3) while the rect
  // extends up and right from it, to 10 * 0.5 = 5 and -3 + 4 * 0.5 = -1.
  rt->setPivot({0, 0});
  expectNear(rt->worldCorners()[0], {0, -3, 0});
  expectNear(rt->worldCorners()[2], {5, -1, 0});
}

TEST_F(TransformTest, HandlesReadGoneAfterDestroyAndCompareByTarget) {
  Object* a = Object::create("a");
  engine::ObjectRef r1 = a, r2 = a, empty;
  EXPECT_TRUE(r1 == r2);
  EXPECT_FALSE(empty);
  EXPECT_EQ(r1->name(), "a");
  // Destruction is deferred: the object remains usable for the rest of the frame, and the step
  // below removes it. From then on a handle to it reads as null and equals one that was never set.
  a->destroy();
  EXPECT_TRUE(r1) << "gone only at the end of the frame";
  eng.step(0.01f);
  EXPECT_FALSE(r1);
  EXPECT_EQ(r1.get(), nullptr);
  EXPECT_TRUE(r1 == empty);
}

TEST_F(TransformTest, RendererWorldBoundsFollowScaleAndPosition) {
  Object* o = Object::create("piece");
  auto& mesh = o->addComponent<engine::MeshFilter>()->mesh();
  mesh.setVertices({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}});
  mesh.setTriangles({0, 1, 2});
  auto* r = o->addComponent<engine::MeshRenderer>();
  o->transform().setLocalScale({0.5f, 0.5f, 1});
  o->transform().setPosition({1, 1, 0});
  // The mesh spans 2 x 1, scaled to 1 x 0.5 and moved by (1, 1), which gives (1, 1) to (2, 1.5).
  const engine::Bounds b = r->worldBounds();
  expectNear(b.min(), {1, 1, 0});
  expectNear(b.max(), {2, 1.5f, 0});
  engine::LogCapture cap;
  // Three vertices allow indices 0 to 2, so the 7 makes setTriangles log one message.
  mesh.setTriangles({0, 1, 7});
  EXPECT_EQ(mesh.triangles().size(), 3u) << "a bad index is refused";
  EXPECT_EQ(cap.count("outside the 3 vertices"), 1);
}

TEST_F(TransformTest, ClonesShareMeshUntilEditedAndGetTheirOwnMaterial) {
  Object* tmpl = Object::create("crisp");
  auto* mf = tmpl->addComponent<engine::MeshFilter>();
  mf->mesh().setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  auto shared = std::make_shared<engine::Material>("tex0_0");
  tmpl->addComponent<engine::MeshRenderer>()->setMaterial(shared);
  Object* copy = Object::instantiate(*tmpl);
  auto* cmf = copy->getComponent<engine::MeshFilter>();
  EXPECT_EQ(cmf->sharedMesh(), mf->sharedMesh());
  // mesh() is the editing access: as the mesh is shared with the template, the clone gets its own
  // before the vertices change. sharedMesh() hands out the current mesh without splitting it,
  // which is why the checks use it.
  cmf->mesh().setVertices({{5, 5, 0}});
  EXPECT_NE(cmf->sharedMesh(), mf->sharedMesh());
  EXPECT_EQ(mf->sharedMesh()->vertices().size(), 3u);
  auto* cr = copy->getComponent<engine::MeshRenderer>();
  // material() likewise gives this renderer a material of its own, with the name carried over. The
  // shared one must stay white, or a tint on one clone would colour the others.
  cr->material().setColor("_Color", engine::Color::red());
  EXPECT_EQ(shared->color(), engine::Color::white()) << "editing one renderer's material leaves the shared one";
  EXPECT_EQ(cr->material().color(), engine::Color::red());
  EXPECT_EQ(cr->material().name(), "tex0_0");
}

}  // namespace
