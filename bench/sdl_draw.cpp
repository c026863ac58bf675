// A drag frame on the software renderer: a board picture, a tray, 30 textured L-shaped pieces and
// labels; each iteration moves one piece by one window pixel, steps the engine and draws the frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/mesh.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_display.h"
#include "engine/sdl/sdl_drawer.h"
#include "engine/widgets.h"

namespace {

// Builds an opaque square texture whose red grows with x and green with y, while blue takes the
// low byte of x ^ y, so neighbouring pixels differ.
engine::TexturePtr picture(int size) {
  auto t = std::make_shared<engine::Texture>();
  t->name = "bench_picture";
  t->width = t->height = size;
  t->rgba.resize(std::size_t(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      std::uint8_t* p = &t->rgba[(std::size_t(y) * size + x) * 4];
      // Integer division keeps the ramp below 255: with size 1024, x = 1023 gives 260865 / 1024 =
      // 254.
      p[0] = std::uint8_t(x * 255 / size);
      p[1] = std::uint8_t(y * 255 / size);
      p[2] = std::uint8_t((x ^ y) & 0xFF);
      p[3] = 255;
    }
  return t;
}

// An L of three cells (2 x 2 minus one), six vertices, four triangles, in cell units.
engine::MeshPtr lPiece() {
  auto m = std::make_shared<engine::Mesh>();
  m->setVertices({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
  // Each UV is the vertex divided by 8, so (2, 1) maps to (0.25, 0.125) and one cell spans an
  // eighth of the picture.
  m->setUV({{0, 0}, {0.25f, 0}, {0.25f, 0.125f}, {0.125f, 0.125f}, {0.125f, 0.25f}, {0, 0.25f}});
  // A fan from vertex 0 works although the L is concave, because the whole shape is visible from
  // that corner: the areas 1 + 0.5 + 0.5 + 1 add up to its three cells.
  m->setTriangles({0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5});
  return m;
}

// Members are destroyed in reverse order, so the drawer goes before the display it was built on,
// and the engine goes last. The held pointer owns nothing.
struct Frame {
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::sdl::Display> display;
  std::unique_ptr<engine::sdl::Drawer> drawer;
  engine::Object* held = nullptr;

  Frame(int w, int h) {
    engine::EngineOptions o;
    o.windowWidth = w;
    o.windowHeight = h;
    eng = std::make_unique<engine::Engine>(o);
    display = engine::sdl::Display::createHeadless(w, h);
    drawer = std::make_unique<engine::sdl::Drawer>(*display, TANGRAM_FONT);
    auto tex = picture(1024);
    // The builder captures this to fill in held, so it may run only while this Frame is alive and
    // at the same address.
    engine::Scenes::registerBuilder("Bench", [this, tex](engine::Scene& s) {
      engine::Object* cam = engine::Object::create("gameCam");
      cam->transform().setPosition({0, 0, -10});
      cam->addComponent<engine::Camera>();
      engine::Object* board = engine::Object::create("chessboard", s.canvas());
      board->addComponent<engine::RectTransform>(engine::Vec2{960, 960});
      board->transform().setLocalPosition({0, 240, 1});
      board->addComponent<engine::Image>()->setTexture(tex);
      engine::Object* tray = engine::Object::create("pContainer", s.canvas());
      tray->addComponent<engine::RectTransform>(engine::Vec2{1036, 420});
      tray->transform().setLocalPosition({0, -560, 1});
      tray->addComponent<engine::Image>()->setColor({0.3f, 0.34f, 0.4f, 1});
      for (const char* name : {"lb_level", "timeTxt", "lb_ins"}) {
        engine::Object* l = engine::Object::create(name, s.canvas());
        l->addComponent<engine::RectTransform>(engine::Vec2{600, 80});
        l->transform().setLocalPosition({0, 880, 0});
        l->addComponent<engine::Text>()->setText(name);
      }
      auto mesh = lPiece();
      for (int i = 0; i < 30; ++i) {
        engine::Object* p = engine::Object::create(std::to_string(i));
        p->addComponent<engine::MeshFilter>()->setMesh(mesh);
        auto* r = p->addComponent<engine::MeshRenderer>();
        r->material().setMainTexture(tex);
        r->material().setShader("Ciconia Studio/Double Sided/Emissive/Diffuse");
        const bool onBoard = i < 10;
        float scale = onBoard ? 0.625f : 0.2f;  // an 8 x 8 board of 5 units; tray pieces shrunk
        p->transform().setLocalScale({scale, scale, 1});
        // Board pieces sit 1.25 apart, exactly the width of an L at scale 0.625 (2 x 0.625), so
        // neighbours touch without overlapping. Tray pieces are 0.4 wide at a 0.7 pitch; i = 29
        // lands at (1.0, -3.7).
        p->transform().setPosition(onBoard
                                       ? engine::Vec3{-2.5f + (i % 4) * 1.25f, 0.0f + (i / 4) * 1.25f, -0.01f}
                                       : engine::Vec3{-2.5f + ((i - 10) % 7) * 0.7f, -2.5f - ((i - 10) / 7) * 0.6f, 0});
        if (i == 29) held = p;
      }
    });
    engine::Scenes::loadScene("Bench");
    eng->step(1.0f / 60);
    // The builder must have run by now, since held is null until then. The piece keeps its tray
    // scale of 0.2.
    held->transform().setPosition({0, -1, -0.02f});
    // Drawing once here keeps first-frame work out of the timed loop.
    drawer->draw();
  }
};

void dragFrame(benchmark::State& state) {
  Frame f(int(state.range(0)), int(state.range(1)));
  // The view is taken as 10 world units high, so a 960-pixel window gives about 0.0104 units per
  // pixel.
  const float pixel = 10.0f / float(state.range(1));  // one window pixel in world units
  float dx = pixel;
  for (auto _ : state) {
    engine::Vec3 p = f.held->transform().position();
    f.held->transform().setPosition({p.x + dx, p.y, p.z});
    // Flipping the sign makes the piece alternate between two positions instead of drifting away
    // over many iterations.
    dx = -dx;
    f.eng->step(1.0f / 60);
    f.drawer->draw();
  }
  state.counters["triangles"] = double(f.drawer->lastStats().triangles);
}

}  // namespace

// The second size has four times the pixels of the first with the same scene, which separates
// per-pixel cost from per-item cost.
BENCHMARK(dragFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
