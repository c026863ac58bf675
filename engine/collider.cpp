// Box and mesh colliders: world placement, exact overlap with a box, and ray distance.
#include "engine/collider.h"

#include "engine/object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace engine {

// Answers box-overlap and ray queries for boxes and triangle meshes at their object's current
// world placement. Colliders enter the Physics registry on construction and leave it on
// destruction. A box works out its placement afresh for each query, while a mesh keeps world-space
// triangles and a tree of boxes in a mutable cache that its const queries refresh on demand.
// Overlap tests go from the cheap bounds to the exact shape. Either kind can take its shape from
// the object's MeshFilter when it wakes.
Collider::Collider() { Physics::registerCollider(this); }

// registryIndex and creationSerial are left at their defaults instead of being copied, because the
// copy registers as a collider of its own.
Collider::Collider(const Collider& other)
    : Component(other), sharedMaterial(other.sharedMaterial), isTrigger(other.isTrigger) {
  Physics::registerCollider(this);
}

Collider::~Collider() { Physics::unregisterCollider(this); }

// ---- BoxCollider

void BoxCollider::setCenter(Vec3 c) {
  center_ = c;
  shapeSet_ = true;
}

void BoxCollider::setSize(Vec3 s) {
  size_ = s;
  shapeSet_ = true;
}

bool BoxCollider::fitToMesh() {
  auto* filter = objectPtr() ? object().getComponent<MeshFilter>() : nullptr;
  if (!filter || !filter->sharedMesh()) return false;
  const Bounds b = filter->sharedMesh()->bounds();
  center_ = b.center;
  size_ = b.size();
  shapeSet_ = true;
  return true;
}

// A shape set before waking is kept; only an untouched box is fitted to the mesh.
void BoxCollider::awake() {
  if (!shapeSet_) fitToMesh();
}

void BoxCollider::worldBox(Vec3& center, Vec3& half, float& degrees) const {
  const Transform& t = object().transform();
  center = t.transformPoint(center_);
  const Vec3 s = t.lossyScale();
  // The absolute value keeps half extents non-negative under a mirroring scale: size 2 at scale -3
  // gives 3.
  half = {std::fabs(size_.x * s.x) * 0.5f, std::fabs(size_.y * s.y) * 0.5f, std::fabs(size_.z * s.z) * 0.5f};
  degrees = t.rotationZ();
}

Aabb BoxCollider::worldAabb() const {
  Vec3 c, h;
  float deg;
  worldBox(c, h, deg);
  double s, co;
  sinCosDegrees(deg, s, co);
  // A zero sine means no turn or a half turn, and both leave the extents as they are.
  if (s == 0) return Aabb::fromCenterHalf(c, h);
  // Projects the turned box onto the world axes: half extents (2, 1) at 90 degrees become (1, 2).
  // Depth is unaffected because the turn is about z.
  const float hx = float(std::fabs(co) * h.x + std::fabs(s) * h.y);
  const float hy = float(std::fabs(s) * h.x + std::fabs(co) * h.y);
  return Aabb::fromCenterHalf(c, {hx, hy, h.z});
}

bool BoxCollider::overlaps(const QueryBox& query) const {
  const Aabb& box = query.aabb;
  Vec3 c, h;
  float deg;
  worldBox(c, h, deg);
  double s, co;
  sinCosDegrees(deg, s, co);
  if (s == 0) return aabbOverlap(Aabb::fromCenterHalf(c, h), box);
  return rotatedBoxAabbOverlap(c, h, deg, box);
}

std::optional<float> BoxCollider::raycast(Vec3 origin, Vec3 dir, float maxDistance) const {
  Vec3 c, h;
  float deg;
  worldBox(c, h, deg);
  double s, co;
  sinCosDegrees(deg, s, co);
  // Into the box's own frame: rotate the ray by -deg about the box centre (distances are unchanged).
  const Vec3 rel = origin - c;
  const Vec3 o{float(co * rel.x + s * rel.y), float(-s * rel.x + co * rel.y), rel.z};
  // The direction is only rotated, never shifted by the centre: at 90 degrees, (1, 0) becomes (0,
  // -1).
  const Vec3 d{float(co * dir.x + s * dir.y), float(-s * dir.x + co * dir.y), dir.z};
  return rayAabb(o, d, Aabb{{-h.x, -h.y, -h.z}, h}, maxDistance);
}

// ---- MeshCollider

MeshCollider::MeshCollider(const MeshCollider& other)
    : Cloneable<MeshCollider, Collider>(other), convex(other.convex), mesh_(other.mesh_) {}

void MeshCollider::setSharedMesh(MeshPtr mesh) {
  mesh_ = std::move(mesh);
  // Clearing the cached pointer makes the next query rebuild, whichever mesh was set.
  cache_.mesh = nullptr;
}

void MeshCollider::awake() {
  if (mesh_) return;
  if (auto* filter = object().getComponent<MeshFilter>()) setSharedMesh(filter->sharedMesh());
}

MeshCollider::Cache& MeshCollider::cache() const {
  const Mesh* mesh = mesh_.get();
  const Affine& m = object().transform().localToWorld();
  // Mesh identity, mesh version and the exact matrix bytes must all match for the cache to be
  // reused. Without a mesh it rebuilds every time, which costs little since build() then returns
  // early.
  if (cache_.mesh != mesh || !mesh || cache_.meshVersion != mesh->version() ||
      std::memcmp(cache_.matrix, m.m, sizeof cache_.matrix) != 0) {
    cache_.mesh = mesh;
    cache_.meshVersion = mesh ? mesh->version() : ~0ull;
    std::memcpy(cache_.matrix, m.m, sizeof cache_.matrix);
    build(cache_);
  }
  return cache_;
}

void MeshCollider::build(Cache& c) const {
  // The remembered answer belongs to the old triangles or placement, so it must go with them.
  c.hasLast = false;
  c.tris.clear();
  c.triBoxes.clear();
  c.nodes.clear();
  c.bounds = Aabb::empty();
  if (!c.mesh) return;
  const Affine& m = object().transform().localToWorld();
  const auto& verts = c.mesh->vertices();
  const auto& idx = c.mesh->triangles();
  const size_t triCount = idx.size() / 3;
  std::vector<Vec3> world;
  world.reserve(triCount * 3);
  std::vector<Aabb> boxes;
  boxes.reserve(triCount);
  for (size_t t = 0; t < triCount; ++t) {
    Aabb b = Aabb::empty();
    bool valid = true;
    for (int k = 0; k < 3; ++k) {
      const int i = idx[t * 3 + size_t(k)];
      if (i < 0 || size_t(i) >= verts.size()) valid = false;
    }
    // One bad index drops the whole triangle. Ids from here on count only the kept triangles, so
    // world and boxes stay in step.
    if (!valid) continue;
    for (int k = 0; k < 3; ++k) {
      const Vec3 p = m.point(verts[size_t(idx[t * 3 + size_t(k)])]);
      world.push_back(p);
      b.include(p);
    }
    boxes.push_back(b);
    c.bounds.include(b.min);
    c.bounds.include(b.max);
  }
  // An empty node list is how worldAabb() and overlaps() recognise a collider with nothing to hit.
  if (boxes.empty()) return;
  std::vector<int> order(boxes.size());
  std::iota(order.begin(), order.end(), 0);
  c.nodes.reserve(boxes.size() * 2);
  c.nodes.emplace_back();
  // Fill the tree, then lay the triangles out in tree order so a leaf's triangles are contiguous.
  c.triBoxes = boxes;
  // buildTree() looks boxes up by triangle id, so triBoxes must stay in id order until it returns.
  // The reordering then reads from boxes, since permuting triBoxes in place would overwrite
  // entries still needed.
  buildTree(c, order);
  c.tris.resize(order.size() * 3);
  for (size_t i = 0; i < order.size(); ++i) {
    for (int k = 0; k < 3; ++k) c.tris[i * 3 + size_t(k)] = world[size_t(order[i]) * 3 + size_t(k)];
    c.triBoxes[i] = boxes[size_t(order[i])];
  }
}

// Splits the triangles (order holds their ids) into a tree of boxes, depth first with an explicit
// stack; nodes[0], already made, is the root, and every split appends its two children side by side.
void MeshCollider::buildTree(Cache& c, std::vector<int>& order) {
  std::vector<Node>& nodes = c.nodes;
  struct Work {
    int slot, begin, end;
  };
  Work stack[128];
  int top = 0;
  stack[top++] = {0, 0, int(order.size())};
  while (top > 0) {
    const Work w = stack[--top];
    Aabb box = Aabb::empty();
    for (int i = w.begin; i < w.end; ++i) {
      box.include(c.triBoxes[size_t(order[size_t(i)])].min);
      box.include(c.triBoxes[size_t(order[size_t(i)])].max);
    }
    nodes[size_t(w.slot)].box = box;
    const int n = w.end - w.begin;
    // Small ranges become leaves, as does any range whose two children would not fit on the stack.
    if (n <= 4 || top + 2 > 128) {
      nodes[size_t(w.slot)].first = w.begin;
      nodes[size_t(w.slot)].count = n;
      continue;
    }
    // Split at the median of the triangle centres along the box's longest axis.
    const Vec3 ext = box.max - box.min;
    const int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
    auto key = [&](int t) {
      const Aabb& b = c.triBoxes[size_t(t)];
      // Min plus max is twice the centre, which sorts the same as the centre itself.
      return axis == 0 ? b.min.x + b.max.x : axis == 1 ? b.min.y + b.max.y : b.min.z + b.max.z;
    };
    // Splitting by count rather than position shrinks both halves even when all centres coincide:
    // 10 triangles give 5 and 5, then 2 and 3 each.
    const int mid = w.begin + n / 2;
    std::nth_element(order.begin() + w.begin, order.begin() + mid, order.begin() + w.end,
                     [&](int a, int b) { return key(a) < key(b); });
    // Nodes are addressed by index throughout because appending may move the array and would leave
    // references dangling.
    const int left = int(nodes.size());
    nodes.emplace_back();
    nodes.emplace_back();
    nodes[size_t(w.slot)].first = left;
    nodes[size_t(w.slot)].count = 0;
    stack[top++] = {left, w.begin, mid};
    stack[top++] = {left + 1, mid, w.end};
  }
}

Aabb MeshCollider::worldAabb() const {
  const Cache& c = cache();
  if (c.nodes.empty()) return Aabb::empty();
  return c.bounds;
}

bool MeshCollider::overlaps(const QueryBox& query) const {
  // Fetch the cache before looking at the last answer: a rebuild clears hasLast, so a moved
  // collider is tested anew.
  Cache& c = cache();
  if (c.nodes.empty()) return false;
  // Only centre and half size are compared, so the query's aabb has to agree with them for the
  // remembered answer to hold.
  if (c.hasLast && c.lastCenter == query.center && c.lastHalf == query.half) return c.lastResult;
  const bool result = aabbOverlap(c.bounds, query.aabb) && overlapsTree(c, query);
  c.hasLast = true;
  c.lastCenter = query.center;
  c.lastHalf = query.half;
  c.lastResult = result;
  return result;
}

bool MeshCollider::overlapsTree(const Cache& c, const QueryBox& query) {
  const Aabb& box = query.aabb;
  const Vec3 center = query.center, half = query.half;
  // Median splits keep the tree shallow, about 18 levels for a million triangles, and the walk
  // holds at most one waiting sibling per level, so 64 slots suffice.
  int stack[64];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = c.nodes[size_t(stack[--top])];
    if (!aabbOverlap(n.box, box)) continue;
    if (n.count == 0) {
      stack[top++] = n.first;
      stack[top++] = n.first + 1;
      continue;
    }
    for (int i = n.first; i < n.first + n.count; ++i) {
      if (!aabbOverlap(c.triBoxes[size_t(i)], box)) continue;
      const Vec3* t = &c.tris[size_t(i) * 3];
      if (boxTriangleOverlap(center, half, t[0], t[1], t[2])) return true;
    }
  }
  return false;
}

// Checks each triangle in turn without the tree. The best distance so far becomes the limit for
// the rest: after a hit at 5, boxes and triangles are tested only up to 5, so a later hit can
// replace best without a comparison.
std::optional<float> MeshCollider::raycast(Vec3 origin, Vec3 dir, float maxDistance) const {
  const Cache& c = cache();
  std::optional<float> best;
  for (size_t i = 0; i < c.triBoxes.size(); ++i) {
    const float limit = best ? *best : maxDistance;
    if (!rayAabb(origin, dir, c.triBoxes[i], limit)) continue;
    const Vec3* t = &c.tris[i * 3];
    if (auto d = rayTriangle(origin, dir, t[0], t[1], t[2], limit)) best = d;
  }
  return best;
}

}  // namespace engine
