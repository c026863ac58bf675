// The compound collider build: temporary layer and parent, cell tests, merging, box colliders, restore.
#include "core/components/new_mesh_collider.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "core/rules/collider_boxes.h"
#include "core/rules/collider_boxes_layered.h"
#include "core/rules/triangle_tree.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/rigidbody.h"

namespace Quorvel_tangram {

using Clock = std::chrono::steady_clock;
using compound::Box;
using compound::BoxArray;
using compound::Vector3Int;

std::string NewMeshCollider::formatTimeSpan(std::chrono::nanoseconds elapsed) {
  const long long ticks = elapsed.count() / 100;  // 100 ns units
  const long long totalSeconds = ticks / 10'000'000;
  const long long fraction = ticks % 10'000'000;
  char text[64];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", totalSeconds / 3600, totalSeconds / 60 % 60,
                totalSeconds % 60);
  std::string out = text;
  if (fraction != 0) {
    std::snprintf(text, sizeof text, ".%07lld", fraction);
    out += text;
  }
  return out;
}

namespace {

void fault(std::string_view phase) {
  if (NewMeshCollider::testFaultHook) NewMeshCollider::testFaultHook(phase);
}

// Takes a component out of play at once (queries stop seeing it) and removes it at the frame's end.
void removeNow(engine::Component* c) {
  c->setEnabled(false);
  c->object().removeComponent(c);
}

template <class T>
void removeAll(engine::Object& o) {
  for (T* c : o.getComponents<T>()) {
    if (!c->destroying()) removeNow(c);
  }
}

template <class T>
T* liveComponent(engine::Object& o) {
  for (T* c : o.getComponents<T>()) {
    if (!c->destroying()) return c;
  }
  return nullptr;
}

// Finds or makes the collider child: on the object's (temporary) layer, holding the only collider
// there, a non-convex mesh collider of the object's mesh, with a kinematic body.
engine::Object* prepareColliderChild(engine::Object& go, const engine::MeshPtr& mesh) {
  engine::Object* c = go.findChild(NewMeshCollider::kCollidersName);
  if (!c) {
    c = engine::Object::create(NewMeshCollider::kCollidersName, &go);
    c->transform().setLocalRotationZ(0.0f);
    c->transform().setLocalPosition({0, 0, 0});
  }
  c->setLayer(go.layer());
  removeAll<engine::BoxCollider>(*c);
  removeAll<engine::MeshFilter>(*c);
  removeAll<engine::MeshCollider>(*c);
  removeAll<engine::Rigidbody>(*c);
  auto* body = c->addComponent<engine::Rigidbody>();
  body->isKinematic = true;
  body->useGravity = false;
  c->addComponent<engine::MeshFilter>()->setMesh(mesh);
  auto* collider = c->addComponent<engine::MeshCollider>();
  collider->convex = false;
  collider->setSharedMesh(mesh);
  return c;
}

// One build runs at a time (main thread only), so every build reuses one box storage. Storage beyond
// what the default 20 cells per edge needs is given back after the build.
std::vector<Box>& boxStorage() {
  static std::vector<Box> storage;
  return storage;
}
constexpr std::size_t kKeptBoxStorage = 2 * 20 * 20 * 20;

void trimBoxStorage() {
  std::vector<Box>& storage = boxStorage();
  storage.clear();
  if (storage.capacity() > kKeptBoxStorage) std::vector<Box>().swap(storage);
}

// The n^3 cell test: which cells are kept, with the per-axis cell centres and the cell size.
struct CellTest {
  std::vector<char> kept;  // [(x * n + y) * n + z]
  compound::KeptGrid grid;
};

CellTest testCells(NewMeshCollider& self, engine::Object& go, engine::Object& c, const engine::Mesh& mesh) {
  // Bounds of every renderer of the object and its descendants, grown from the object's origin.
  const engine::Vec3 origin = go.transform().position();
  engine::Vec3 lo = origin, hi = origin;
  for (engine::Renderer* r : go.getComponentsInChildren<engine::Renderer>()) {
    const engine::Bounds b = r->worldBounds();
    const engine::Vec3 bmin = b.min(), bmax = b.max();
    lo = {std::min(lo.x, bmin.x), std::min(lo.y, bmin.y), std::min(lo.z, bmin.z)};
    hi = {std::max(hi.x, bmax.x), std::max(hi.y, bmax.y), std::max(hi.z, bmax.z)};
  }
  const Vec3 size = hi - lo;
  const Vec3 center = (lo + hi) * 0.5f - origin;

  const engine::LayerMask mask = engine::Layers::maskOf(c.layer());

  const auto treeStart = Clock::now();
  compound::SpatialBinaryTree tree(mesh.vertices(), mesh.triangles(), self.spatialTreeLevelDepth);
  if (self.outputTimeMeasurements) {
    engine::log("SpatialTree Built in " + NewMeshCollider::formatTimeSpan(Clock::now() - treeStart));
  }

  const int n = self.boxesPerEdge;
  const Vec3 s(size.x / n, size.y / n, size.z / n);
  const Vec3 h(s.x / 2, s.y / 2, s.z / 2);
  // A cell centre is computed per axis (centre - size / 2 + s * index + h), so one table per axis holds
  // every coordinate a centre can have.
  CellTest out;
  out.grid.n = n;
  out.grid.cellSize = s;
  const float centreOf[3] = {center.x, center.y, center.z};
  const float sizeOf[3] = {size.x, size.y, size.z};
  const float stepOf[3] = {s.x, s.y, s.z};
  const float halfOf[3] = {h.x, h.y, h.z};
  for (int a = 0; a < 3; ++a) {
    auto& axis = out.grid.axisCentres[std::size_t(a)];
    axis.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) axis[std::size_t(i)] = centreOf[a] - sizeOf[a] / 2 + stepOf[a] * i + halfOf[a];
  }
  const auto& cx = out.grid.axisCentres[0];
  const auto& cy = out.grid.axisCentres[1];
  const auto& cz = out.grid.axisCentres[2];

  compound::InsideTester inside(tree);
  std::array<engine::Collider*, 1000> buffer{};
  out.kept.assign(static_cast<std::size_t>(n) * n * n, 0);

  // A mesh flat in z gives every cell of a column the same centre; the query then runs once per column.
  const bool flatColumns = !self.avoidExceedingMesh && !self.avoidGapsInside &&
                           std::all_of(cz.begin(), cz.end(), [&](float z) { return z == cz[0]; });

  const auto cellsStart = Clock::now();
  for (int x = 0; x < n; ++x) {
    for (int y = 0; y < n; ++y) {
      if (flatColumns && cx[std::size_t(x)] == cx[std::size_t(x)] && cy[std::size_t(y)] == cy[std::size_t(y)]) {
        const Vec3 cc(cx[std::size_t(x)], cy[std::size_t(y)], cz[0]);
        const char keep = engine::Physics::overlapBox(cc, h, buffer, mask) > 0 ? 1 : 0;
        std::fill_n(out.kept.begin() + std::ptrdiff_t((static_cast<std::size_t>(x) * n + y) * n), n, keep);
        continue;
      }
      // Cells of one column that share a centre (a mesh flat in z) ask the same query: ask it once.
      bool haveLast = false;
      Vec3 lastCenter;
      bool lastHit = false;
      for (int z = 0; z < n; ++z) {
        const Vec3 cc(cx[std::size_t(x)], cy[std::size_t(y)], cz[std::size_t(z)]);
        bool keep = false;
        if (self.avoidExceedingMesh) {
          keep = true;
          for (int corner = 0; corner < 8 && keep; ++corner) {
            const float sx = (corner & 4) ? -1.0f : 1.0f;
            const float sy = (corner & 2) ? -1.0f : 1.0f;
            const float sz = (corner & 1) ? -1.0f : 1.0f;
            keep = inside.inside({cc.x + sx * h.x, cc.y + sy * h.y, cc.z + sz * h.z});
          }
        } else if (self.avoidGapsInside) {
          keep = inside.inside(cc);
        } else if (haveLast && cc == lastCenter) {
          keep = lastHit;
        } else {
          keep = engine::Physics::overlapBox(cc, h, buffer, mask) > 0;
          haveLast = true;
          lastCenter = cc;
          lastHit = keep;
        }
        out.kept[(static_cast<std::size_t>(x) * n + y) * n + z] = keep ? 1 : 0;
      }
    }
  }
  if (self.outputTimeMeasurements) {
    engine::log("Boxes analyzed in " + NewMeshCollider::formatTimeSpan(Clock::now() - cellsStart));
  }
  out.grid.kept = &out.kept;
  return out;
}

// The cell boxes of the kept cells in grid order, merged when asked, as centre and size. A grid whose z
// columns are all full or all empty (every piece: its mesh is flat) takes the column-wise merge, which
// gives the same boxes without making one box per cell.
std::vector<compound::BoxShape> boxShapes(const compound::KeptGrid& grid, bool merge, bool timed) {
  const auto mergeStart = Clock::now();
  auto merged = [&](std::vector<compound::BoxShape> shapes) {
    if (timed) engine::log("Merged in " + NewMeshCollider::formatTimeSpan(Clock::now() - mergeStart));
    return shapes;
  };
  if (merge && compound::columnsAreUniform(grid)) return merged(compound::mergeUniformColumns(grid));

  const int n = grid.n;
  const std::vector<char>& kept = *grid.kept;
  struct Trim {
    ~Trim() { trimBoxStorage(); }
  } trim;
  const std::size_t keptCount = static_cast<std::size_t>(std::count(kept.begin(), kept.end(), 1));
  BoxArray array(Vector3Int{n, n, n}, 2 * keptCount, &boxStorage());
  std::vector<Box*> boxes;
  boxes.reserve(keptCount);
  for (int x = 0; x < n; ++x) {
    for (int y = 0; y < n; ++y) {
      for (int z = 0; z < n; ++z) {
        if (!kept[(static_cast<std::size_t>(x) * n + y) * n + z]) continue;
        const Vec3 cc(grid.axisCentres[0][std::size_t(x)], grid.axisCentres[1][std::size_t(y)],
                      grid.axisCentres[2][std::size_t(z)]);
        boxes.push_back(array.makeCell({x, y, z}, cc, grid.cellSize));
      }
    }
  }
  if (merge) boxes = compound::mergeBoxes(std::move(boxes));
  std::vector<compound::BoxShape> shapes;
  shapes.reserve(boxes.size());
  for (Box* b : boxes) shapes.push_back({b->center(), b->size()});
  return merge ? merged(std::move(shapes)) : shapes;
}

// Puts the object back as it was when the build began, whatever way the build ends.
struct Restore {
  engine::Object& go;
  engine::ObjectRef parent;
  bool hadParent;
  Vec3 localPosition;
  float localRotation;
  Vec3 localScale;
  int layer;
  engine::Object* tempParent;
  ~Restore() {
    go.setParent(hadParent ? parent.get() : nullptr, false);
    go.transform().setLocalPosition(localPosition);
    go.transform().setLocalRotationZ(localRotation);
    go.transform().setLocalScale(localScale);
    go.setLayer(layer);
    if (tempParent) engine::destroy(tempParent);
  }
};

}  // namespace

void NewMeshCollider::Calculate() {
  const auto start = Clock::now();
  if (boxesPerEdge > 100) boxesPerEdge = 100;
  if (avoidExceedingMesh && boxesPerEdge > 50) {
    boxesPerEdge = 50;
  } else if (boxesPerEdge <= 0) {
    boxesPerEdge = 3;
  }

  engine::Object& go = object();
  auto* filter = go.getComponent<engine::MeshFilter>();
  if (!filter || !filter->sharedMesh()) return;
  const engine::MeshPtr mesh = filter->sharedMesh();

  // The body must not move or fall while the object is moved about; put back on every exit.
  bool madeKinematic = false, switchedGravityOff = false;
  engine::Ref<engine::Rigidbody> body = go.getComponent<engine::Rigidbody>();
  if (body) {
    if (!body->isKinematic) {
      body->isKinematic = true;
      madeKinematic = true;
    }
    if (body->useGravity) {
      body->useGravity = false;
      switchedGravityOff = true;
    }
  }
  struct BodyRestore {
    engine::Ref<engine::Rigidbody>& body;
    bool& kinematic;
    bool& gravity;
    ~BodyRestore() {
      if (!body) return;
      if (kinematic) body->isKinematic = false;
      if (gravity) body->useGravity = true;
    }
  } bodyRestore{body, madeKinematic, switchedGravityOff};

  if (!createChildGameObject) removeAll<engine::BoxCollider>(go);

  int freeLayer = -1;
  for (int l = 8; l <= 31; ++l) {
    if (engine::Layers::nameOf(l).empty()) {
      freeLayer = l;
      break;
    }
  }
  if (freeLayer < 0) {
    engine::logError("Didn't find unused layer for temporary assignment");
    return;
  }

  {
    engine::Object* parent = go.parent();
    Restore restore{go,
                    parent,
                    parent != nullptr,
                    go.transform().localPosition(),
                    go.transform().localRotationZ(),
                    go.transform().localScale(),
                    go.layer(),
                    nullptr};
    go.setLayer(freeLayer);
    restore.tempParent = engine::Object::create(kTempParentName);
    go.setParent(restore.tempParent, false);
    go.transform().setLocalPosition({0, 0, 0});
    go.transform().setLocalRotationZ(0.0f);
    go.transform().setLocalScale({1, 1, 1});

    fault("child");
    engine::Object* c = prepareColliderChild(go, mesh);
    fault("cells");
    const CellTest cells = testCells(*this, go, *c, *mesh);
    fault("merge");
    const std::vector<compound::BoxShape> boxes =
        boxShapes(cells.grid, mergeBoxesToReduceNumber, outputTimeMeasurements);
    fault("colliders");
    engine::Object& target = createChildGameObject ? *c : go;
    for (const compound::BoxShape& b : boxes) {
      auto* box = target.addComponent<engine::BoxCollider>();
      box->setCenter(b.center);
      box->setSize(b.size);
      if (physicsMaterialForColliders) box->sharedMaterial = physicsMaterialForColliders;
    }
    if (auto* f = liveComponent<engine::MeshFilter>(*c)) removeNow(f);
    if (auto* m = liveComponent<engine::MeshCollider>(*c)) removeNow(m);
    if (auto* r = liveComponent<engine::Rigidbody>(*c)) removeNow(r);
    if (createChildGameObject) {
      c->setLayer(restore.layer);
    } else {
      engine::destroy(c);
    }
  }

  if (outputTimeMeasurements) engine::log("Total duration: " + formatTimeSpan(Clock::now() - start));
}

}  // namespace Quorvel_tangram
