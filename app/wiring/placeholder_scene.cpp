// The placeholder scene: enough of every drawable kind to see that drawing and input work.
#include "app/wiring/placeholder_scene.h"

#include <cstdint>
#include <string>

#include "app/wiring/game_hooks.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/input.h"
#include "engine/mesh.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/widgets.h"

namespace Quorvel_tangram::app {

namespace {

// Follows the pointer while pressed, keeping the offset of the press.
class Draggable : public engine::Cloneable<Draggable>, public engine::PointerHandler {
 public:
  // Stores the gap between the object and the pointer, so the object doesn't jump to the pointer
  // when a drag starts. Pressed at world x -0.5 with the object at -0.75, the offset is -0.25;
  // dragging to 1.0 then puts it at 0.75.
  void onPointerDown(const engine::PointerEventData& e) override {
    offset_ = transform().position() - atDepth(e.screenPosition);
  }
  void onPointerDrag(const engine::PointerEventData& e) override {
    transform().setPosition(atDepth(e.screenPosition) + offset_);
  }

 private:
  // Converts a screen point to the world at the object's own depth. The z passed in is the
  // distance from the camera: with the camera at -10 and the object at 0 it is 10. The object's z
  // is put back in the result, so a drag moves it in x and y only.
  engine::Vec3 atDepth(engine::Vec2 screen) const {
    engine::Camera* cam = engine::Camera::main();
    // With no main camera a press gets a zero offset, and drags then leave the object where it is.
    if (!cam) return transform().position();
    float depth = transform().position().z - cam->transform().position().z;
    engine::Vec3 w = cam->screenToWorldPoint({screen.x, screen.y, depth});
    return {w.x, w.y, transform().position().z};
  }
  engine::Vec3 offset_;
};

// A two-colour checker so texture orientation and filtering are visible.
engine::TexturePtr checkerTexture() {
  auto t = std::make_shared<engine::Texture>();
  t->name = "placeholder_checker";
  t->width = t->height = 64;
  t->rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Integer division groups the pixels into 8 by 8 squares: x 0 to 7 in the top-level sum
      // gives 0 and x 8 to 15 gives 1, so neighbours alternate.
      bool dark = ((x / 8) + (y / 8)) % 2 == 0;
      // Four bytes a pixel, row after row: pixel (1, 2) starts at byte (2 * 64 + 1) * 4 = 516.
      std::uint8_t* p = &t->rgba[(y * 64 + x) * 4];
      p[0] = dark ? 40 : 240;
      p[1] = dark ? 110 : 200;
      p[2] = dark ? 200 : 60;
      p[3] = 255;
    }
  return t;
}

// The position is relative to the parent, so the caption given {0, 0, 0} follows its button.
engine::Object* rect(const char* name, engine::Object* parent, engine::Vec2 size, engine::Vec3 pos) {
  engine::Object* o = engine::Object::create(name, parent);
  o->addComponent<engine::RectTransform>(size);
  o->transform().setLocalPosition(pos);
  return o;
}

void build(engine::Scene& scene) {
  engine::Object* cam = engine::Object::create("gameCam");
  cam->transform().setPosition({0, 0, -10});
  cam->addComponent<engine::Camera>()->setBackgroundColor({0.12f, 0.14f, 0.18f, 1});

  engine::Object* canvas = scene.canvas();
  engine::Object* board = rect("chessboard", canvas, {960, 960}, {0, 240, 0});
  board->addComponent<engine::Image>()->setColor({0.93f, 0.87f, 0.74f, 1});
  engine::Object* tray = rect("pContainer", canvas, {1036, 420}, {0, -560, 0});
  tray->addComponent<engine::Image>()->setColor({0.30f, 0.34f, 0.40f, 1});

  engine::Object* title = rect("lb_level", canvas, {1000, 120}, {0, 860, 0});
  auto* text = title->addComponent<engine::Text>();
  text->setText("Tangram");
  text->setFontSize(72);
  text->setColor(engine::Color::white());

  engine::Object* button = rect("btnRetry", canvas, {360, 120}, {0, -880, 0});
  button->addComponent<engine::Image>()->setColor({0.85f, 0.35f, 0.25f, 1});
  engine::Object* caption = rect("lb_retry", button, {360, 120}, {0, 0, 0});
  auto* captionText = caption->addComponent<engine::Text>();
  captionText->setText("Taps: 0");
  captionText->setFontSize(48);
  captionText->setColor(engine::Color::white());
  auto* btn = button->addComponent<engine::Button>();
  engine::Ref<engine::Text> label = captionText;
  // The count is shared with the listener because it must outlive this function. It is raised
  // before it is shown, so the first tap reads "Taps: 1".
  auto taps = std::make_shared<int>(0);
  btn->onClick.addListener([label, taps] {
    if (label) label->setText("Taps: " + std::to_string(++*taps));
  });

  // A textured triangle in the world, lying in the tray, that the player can drag.
  engine::Object* tri = engine::Object::create("triangle");
  // This places the right-angled corner, not the centre: with legs of 1.5 the triangle spans x
  // -0.75 to 0.75 and y -3.65 to -2.15.
  tri->transform().setPosition({-0.75f, -3.65f, 0});
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->setVertices({{0, 0, 0}, {0, 1.5f, 0}, {1.5f, 0, 0}});
  // Each leg runs along a full texture edge, so it shows eight checker squares.
  mesh->setUV({{0, 0}, {0, 1}, {1, 0}});
  mesh->setTriangles({0, 1, 2});
  tri->addComponent<engine::MeshFilter>()->setMesh(mesh);
  auto* renderer = tri->addComponent<engine::MeshRenderer>();
  renderer->material().setMainTexture(checkerTexture());
  tri->addComponent<engine::BoxCollider>();  // fits itself to the mesh: what presses hit
  tri->addComponent<Draggable>();
}

}  // namespace

// Only hands over the builder; the objects are made when build is called with a scene.
void registerPlaceholderScene() { engine::Scenes::registerBuilder(kPlaceholderScene, build); }

}  // namespace Quorvel_tangram::app
