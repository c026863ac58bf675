// Benchmarks of the puzzle core: NewMeshCollider::Calculate at the default 20 cells per edge for
// pieces of 4, 8 and 12 vertices, and checkIntersection for two 10-vertex pieces side by side.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/components/new_mesh_collider.h"
#include "core/components/polygon_generator.h"
#include "core/game_data.h"
#include "core/overlap_check.h"
#include "core/rules/triangulator.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/renderers.h"
#include "engine/resources.h"

namespace {

using Quorvel_tangram::Vec2;

// Outlines in board-local units (a cell is 96 units, as on a 10-column board 960 units wide).
std::vector<Vec2> outline(int vertices) {
  const float c = 96.0f;
  switch (vertices) {
    case 4:  // a 2 x 1 rectangle
      return {{0, 0}, {2 * c, 0}, {2 * c, c}, {0, c}};
    case 8:  // a U of 3 x 2 cells
      return {{0, 0}, {3 * c, 0}, {3 * c, 2 * c}, {2 * c, 2 * c}, {2 * c, c}, {c, c}, {c, 2 * c}, {0, 2 * c}};
    default:  // a plus of five cells, 12 vertices
      return {{c, 0},         {2 * c, 0}, {2 * c, c}, {3 * c, c}, {3 * c, 2 * c}, {2 * c, 2 * c},
              {2 * c, 3 * c}, {c, 3 * c}, {c, 2 * c}, {0, 2 * c}, {0, c},         {c, c}};
  }
}

engine::MeshPtr meshOf(const std::vector<Vec2>& ring) {
  std::vector<engine::Vec3> v;
  for (Vec2 p : ring) v.push_back({p.x, p.y, 0});
  auto m = std::make_shared<engine::Mesh>();
  m->setVertices(v);
  m->setTriangles(Quorvel_tangram::Triangulator(ring).Triangulate());
  return m;
}

void BM_Calculate(benchmark::State& state) {
  engine::setLogToStderr(false);
  engine::Engine eng;
  const engine::MeshPtr mesh = meshOf(outline(static_cast<int>(state.range(0))));
  // Another piece already on the board, as during a level build.
  engine::Object* other = engine::Object::create("other");
  other->addComponent<engine::MeshFilter>()->setMesh(mesh);
  other->addComponent<engine::MeshRenderer>();
  other->addComponent<Quorvel_tangram::NewMeshCollider>()->Calculate();
  std::size_t colliders = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::Object* piece = engine::Object::create("piece");
    piece->addComponent<engine::MeshFilter>()->setMesh(mesh);
    piece->addComponent<engine::MeshRenderer>();
    auto* builder = piece->addComponent<Quorvel_tangram::NewMeshCollider>();
    state.ResumeTiming();
    builder->Calculate();
    state.PauseTiming();
    colliders = piece->findChild("Colliders")->getComponents<engine::BoxCollider>().size();
    piece->destroy();
    eng.step(1.0f / 60);
    state.ResumeTiming();
  }
  state.counters["colliders"] = static_cast<double>(colliders);
}
BENCHMARK(BM_Calculate)->Arg(4)->Arg(8)->Arg(12)->Unit(benchmark::kMicrosecond);

// A whole shipped level built piece by piece as the board set-up does (mesh, then colliders): the last
// level of the hardest difficulty. The time per piece is the "per_piece" counter.
void BM_GenMeshShippedLevel(benchmark::State& state) {
  engine::setLogToStderr(false);
  engine::Engine eng;
  engine::Resources::instance().setRoots({TANGRAM_CONTENT_DIR});
  using Quorvel_tangram::GameData;
  GameData::resetForTests();
  GameData* g = GameData::getInstance();
  GameData::difficulty = 4;
  g->cLevel = GameData::totalLevel[4] - 1;
  g->resetData();
  if (!g->init()) {
    state.SkipWithError("the shipped level did not load");
    return;
  }
  g->frameWidth = 960.0f;
  g->frameHeight = 960.0f * static_cast<float>(g->gridSizeY) / static_cast<float>(g->gridSizeX);
  const std::size_t pieces = g->tangramPoints.size();
  for (auto _ : state) {
    std::vector<engine::Object*> made;
    for (std::size_t i = 0; i < pieces; ++i) {
      engine::Object* piece = engine::Object::create(std::to_string(i));
      piece->addComponent<engine::MeshFilter>();
      piece->addComponent<engine::MeshRenderer>();
      piece->addComponent<Quorvel_tangram::PolygonGenerator>()->genMesh(
          g->tangramPoints[i], {g->tangramPositions[i].x, g->tangramPositions[i].y, 0});
      made.push_back(piece);
    }
    state.PauseTiming();
    for (engine::Object* piece : made) piece->destroy();
    eng.step(1.0f / 60);
    state.ResumeTiming();
  }
  state.counters["pieces"] = static_cast<double>(pieces);
  state.counters["per_piece"] = benchmark::Counter(
      static_cast<double>(pieces), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  GameData::resetForTests();
}
BENCHMARK(BM_GenMeshShippedLevel)->Unit(benchmark::kMillisecond);

// Two combs of 10 vertices each, the dropped one right of the placed one and sharing its edge: the
// test scans every pair of edges and finds no overlap.
void BM_CheckIntersection(benchmark::State& state) {
  engine::setLogToStderr(false);
  const std::vector<Vec2> comb = {{0, 0}, {3, 0},    {3, 3}, {2, 3}, {2, 1}, {1, 1},
                                  {1, 3}, {0.5f, 3}, {0, 2}, {0, 1}, {0, 0}};
  const std::vector<std::vector<Vec2>> outlines = {comb, comb};
  const std::vector<Vec2> placed = {{2, 2}, {-1, -1}};
  bool overlaps = true;
  for (auto _ : state) {
    overlaps = Quorvel_tangram::checkIntersection(outlines, placed, 1, {5, 2});
    benchmark::DoNotOptimize(overlaps);
  }
  if (overlaps) state.SkipWithError("the side-by-side combs were reported as overlapping");
}
BENCHMARK(BM_CheckIntersection);

}  // namespace
