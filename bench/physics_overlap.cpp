// Cost of one collider build's worth of overlap queries (20^3 cells) against a flat concave piece,
// with the rest of a level's colliders on other layers of the scene.
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace {

using engine::Vec3;

// A flat star-like polygon of 2 * points corners around the origin, fanned from its centre:
// concave, with long thin triangles, like the pieces the puzzle cuts.
engine::MeshPtr starMesh(int points) {
  auto mesh = std::make_shared<engine::Mesh>();
  std::vector<Vec3> v{{0, 0, 0}};
  std::vector<int> t;
  const int corners = points * 2;
  for (int i = 0; i < corners; ++i) {
    const double a = 2 * 3.14159265358979 * i / corners;
    const double r = i % 2 ? 0.35 : 1.0;
    v.push_back({float(r * std::cos(a)), float(r * std::sin(a)), 0});
  }
  for (int i = 0; i < corners; ++i) t.insert(t.end(), {0, 1 + i, 1 + (i + 1) % corners});
  mesh->setVertices(v);
  mesh->setTriangles(t);
  return mesh;
}

void BM_ColliderBuildQueries(benchmark::State& state) {
  engine::setLogToStderr(false);
  engine::Engine eng;
  // The rest of the level: 40 placed pieces with 30 box colliders each, on the default layer.
  for (int p = 0; p < 40; ++p) {
    engine::Object* piece = engine::Object::create("piece");
    piece->transform().setPosition({float(p % 8), float(p / 8), 0});
    engine::Object* colliders = engine::Object::create("Colliders", piece);
    for (int b = 0; b < 30; ++b) {
      auto* bc = colliders->addComponent<engine::BoxCollider>();
      bc->setCenter({(b % 6) * 0.1f, (b / 6) * 0.1f, 0});
      bc->setSize({0.1f, 0.1f, 0});
    }
  }
  // The piece being built: a mesh collider alone on a temporary layer.
  engine::Object* go = engine::Object::create("go");
  engine::Object* child = engine::Object::create("Colliders", go);
  child->setLayer(8);
  auto mesh = starMesh(int(state.range(0)));
  child->addComponent<engine::MeshCollider>()->setSharedMesh(mesh);

  const engine::Bounds bounds = mesh->bounds();
  const int n = 20;
  const Vec3 size = bounds.size();
  const Vec3 s{size.x / n, size.y / n, size.z / n};
  const Vec3 h = s * 0.5f;
  std::array<engine::Collider*, 1000> buffer{};
  int kept = 0;
  for (auto _ : state) {
    kept = 0;
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y)
        for (int z = 0; z < n; ++z) {
          const Vec3 c{bounds.center.x - size.x / 2 + s.x * x + h.x, bounds.center.y - size.y / 2 + s.y * y + h.y,
                       bounds.center.z - size.z / 2 + s.z * z + h.z};
          kept += engine::Physics::overlapBox(c, h, buffer, engine::Layers::maskOf(8)) > 0;
        }
    benchmark::DoNotOptimize(kept);
  }
  state.counters["kept_cells"] = kept;
  state.counters["triangles"] = double(mesh->triangles().size() / 3);
  state.counters["scene_colliders"] = double(engine::Physics::colliderCount());
}
BENCHMARK(BM_ColliderBuildQueries)->Arg(6)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace
