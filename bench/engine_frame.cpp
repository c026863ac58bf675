// Cost of one engine frame, one draw-list walk and one piece copy in a scene the size of a game screen.
#include <benchmark/benchmark.h>

#include "engine/draw_list.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/widgets.h"

namespace {

// A component that does a little work every frame, like a piece or a screen controller.
struct Worker : engine::Cloneable<Worker> {
  float acc = 0;
  void update() override { acc += 0.5f; }
};

engine::Object* makePiece(engine::Object* parent, int i) {
  engine::Object* p = engine::Object::create(std::to_string(i), parent);
  auto& mesh = p->addComponent<engine::MeshFilter>()->mesh();
  mesh.setVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  mesh.setTriangles({0, 1, 2, 0, 2, 3});
  p->addComponent<engine::MeshRenderer>();
  p->addComponent<Worker>();
  engine::Object::create("Colliders", p);
  p->transform().setLocalPosition({i * 0.1f, 0, (i % 3) * -0.01f});
  return p;
}

// pieces pieces under a container on the canvas, plus labels and buttons on an overlay.
void buildScene(int pieces) {
  engine::Object* canvas = engine::Scenes::activeScene()->canvas();
  engine::Object* container = engine::Object::create("crispContainer", canvas);
  for (int i = 0; i < pieces; ++i) makePiece(container, i);
  engine::Object* overlay = engine::Object::create("Overlay");
  overlay->addComponent<engine::Canvas>()->mode = engine::Canvas::Mode::Overlay;
  for (int i = 0; i < 30; ++i) {
    engine::Object* w = engine::Object::create("w" + std::to_string(i), overlay);
    w->addComponent<engine::RectTransform>(engine::Vec2{100, 50});
    if (i % 2)
      w->addComponent<engine::Image>();
    else
      w->addComponent<engine::Text>()->setText("label");
    w->addComponent<Worker>();
  }
}

void BM_FrameStep(benchmark::State& state) {
  engine::Engine eng;
  buildScene(static_cast<int>(state.range(0)));
  eng.step(1.0f / 60);
  for (auto _ : state) eng.step(1.0f / 60);
  state.SetLabel(std::to_string(state.range(0)) + " pieces + 30 widgets");
}
BENCHMARK(BM_FrameStep)->Arg(40)->Arg(200);

void BM_FrameStepWithTweens(benchmark::State& state) {
  engine::Engine eng;
  buildScene(40);
  engine::Object* container = engine::find("crispContainer");
  for (size_t i = 0; i < container->childCount(); ++i)
    engine::Tweens::scale(container->child(i), {0, 0, 0}, 1e9f);  // never ends during the run
  eng.step(1.0f / 60);
  for (auto _ : state) {
    eng.step(1.0f / 60);
    eng.clearRedraw();  // as a backend does after drawing, so each frame judges visibility again
  }
}
BENCHMARK(BM_FrameStepWithTweens);

// Pieces moved far off screen every frame: no redraw is asked for, each move checks visibility.
void BM_OffScreenMoves(benchmark::State& state) {
  engine::Engine eng;
  buildScene(40);
  engine::Object* container = engine::find("crispContainer");
  container->transform().setLocalPosition({100000, 0, 0});
  eng.step(1.0f / 60);
  float x = 0;
  for (auto _ : state) {
    x += 1;
    for (size_t i = 0; i < container->childCount(); ++i) container->child(i)->transform().setLocalPosition({x, 0, 0});
    eng.clearRedraw();
  }
  state.SetLabel("40 moves per iteration");
}
BENCHMARK(BM_OffScreenMoves);

void BM_DrawList(benchmark::State& state) {
  engine::Engine eng;
  buildScene(static_cast<int>(state.range(0)));
  std::vector<engine::DrawItem> items;
  for (auto _ : state) {
    engine::collectDrawList(items);
    benchmark::DoNotOptimize(items.data());
  }
  state.SetLabel(std::to_string(items.size()) + " items");
}
BENCHMARK(BM_DrawList)->Arg(40)->Arg(200);

void BM_InstantiatePiece(benchmark::State& state) {
  engine::Engine eng;
  engine::Object* tmpl = makePiece(nullptr, 0);
  engine::Object* container = engine::Object::create("crispContainer");
  for (auto _ : state) {
    engine::Object* copy = engine::Object::instantiate(*tmpl, container);
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    engine::destroy(copy);
    eng.step(0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstantiatePiece);

}  // namespace
