// Builders of the game scene and of the single-mode host scene.
#include "scenes/game_scene.h"

#include <memory>
#include <vector>

#include "core/components/flash_red.h"
#include "core/components/tangram.h"
#include "engine/collider.h"
#include "engine/mesh.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "scenes/scene_parts.h"
#include "scenes/tip_dialog.h"
#include "screens/main_script.h"
#include "screens/test_game.h"
#include "screens/win_panel.h"

namespace Quorvel_tangram::scenes {

namespace {

std::vector<std::function<void(GameSceneObjects&)>>& extensions() {
  static std::vector<std::function<void(GameSceneObjects&)>> list;
  return list;
}

constexpr engine::Vec2 kScreen{1080, 1920};

// The level-complete panel: a light dimming layer that swallows presses, and the popping "bg" over the
// tray (empty once the level is solved) so that the finished picture stays in view; a bar ("particle")
// under the title and the three buttons. Nothing on it moves once it is up, so it costs no frames.
engine::Object* makeWinPanel(engine::Object* overlay) {
  engine::Object* panelWin = panel("panelWin", overlay, kScreen, {0, 0, 0}, {0, 0, 0, 0.25f});
  auto* win = panelWin->addComponent<WinPanel>();
  engine::Ref<WinPanel> w = win;
  engine::Object* bg = panel("bg", panelWin, {960, 540}, {0, gameLayout::kTrayY - 15, 0}, {0.20f, 0.24f, 0.31f, 1});

  label("txtComplete", bg, {900, 120}, {0, 165, 0}, 72, "Level complete!");
  engine::Object* bar = engine::Object::create("particle", bg);
  auto* sprite = bar->addComponent<engine::SpriteRenderer>();
  sprite->setSprite(engine::Sprite{});
  sprite->setColor({1.0f, 0.80f, 0.30f, 0.7f});
  bar->transform().setLocalPosition({0, 95, 0});
  bar->transform().setLocalScale({560, 10, 1});

  const engine::Color go{0.30f, 0.70f, 0.40f, 1};
  const engine::Vec2 size{420, 150};
  button("btnRetry", bg, size, {-230, -70, 0}, palette::kButton, "btnRetry", [w] { if (w) w->OnRetryEventHandler(); });
  button("btnConti", bg, size, {230, -70, 0}, go, "btnConti", [w] { if (w) w->OnContinueEventHandler(); });
  button("btnBack", bg, size, {230, -70, 0}, go, "btnBack", [w] { if (w) w->OnBackHandler(); });
  panelWin->setActive(false);
  return panelWin;
}

void buildGame(engine::Scene& scene) {
  makeCamera();
  makeLocalization();
  engine::Object::create("Tangram")->addComponent<Tangram>();

  engine::Object* canvas = scene.canvas();
  engine::Object* screen = rect("gameScreen", canvas, kScreen, {0, 0, 0});
  auto* main = screen->addComponent<MainScript>();
  engine::Ref<MainScript> m = main;
  engine::Object* game = rect("all_game", screen, kScreen, {0, 0, 0});

  makeBoard(game, gameLayout::kBoardY, gameLayout::kTrayY);
  // The placement highlight pulses while it shows; hidden, its changes cost no frame.
  engine::find("placeRect")->addComponent<tessivo::flashRed>();

  // Top row: back to the levels, the level number, the main menu; then the (idle) clock and the hint.
  const float top = gameLayout::kTopRowY;
  engine::Object* btnMenu = button("btnMenu", game, {250, 120}, {-385, top, 0}, palette::kButtonQuiet, "btnMenu", {});
  btnMenu->getComponent<engine::Button>()->onClick.addListener([m] { if (m) m->loadLevelScene(); });
  engine::Object* btnMain = button("btnMain", game, {250, 120}, {385, top, 0}, palette::kButtonQuiet, "btnMain", {});
  engine::Ref<engine::Object> mainButton = btnMain;
  btnMain->getComponent<engine::Button>()->onClick.addListener([m, mainButton] {
    if (m && mainButton) m->buttonHandler(*mainButton);
  });
  label("lb_levelWord", game, {300, 70}, {0, top + 32, 0}, 40, "Level", "level");
  label("lb_level", game, {300, 90}, {0, top - 40, 0}, 76, "1");
  label("timeTxt", game, {300, 50}, {0, top - 100, 0}, 34, "");
  label("lb_ins", game, {1000, 70}, {0, 725, 0}, 38, "");

  // Bottom row, under the thumb: restart, hint (with its remaining count on a badge) and, added with the
  // hint dialog, the hint for a video.
  const float bottom = gameLayout::kBottomRowY;
  const float rowWidth = tipLayout::kRowButtonWidth;
  button("btnRetry", game, {rowWidth, 150}, {tipLayout::kRowRetryX, bottom, 0}, palette::kButton, "btnRetry", [m] {
    if (m) m->OnRetryClick();
  });
  engine::Object* btnTip =
      button("btnTip", game, {rowWidth, 150}, {tipLayout::kRowTipX, bottom, 0}, palette::kButton, "btnTip", {});
  engine::Object* badge = panel("btnTip1", btnTip, {84, 84}, {rowWidth / 2 - 15, 62, 0}, {0.98f, 0.82f, 0.25f, 1});
  label("btnTip1Count", badge, {84, 84}, {0, 0, 0}, 48, "3")
      ->getComponent<engine::Text>()
      ->setColor({0.15f, 0.15f, 0.15f, 1});

  // Overlay: the level-complete panel and the fade mask, over everything.
  engine::Object* overlay = rect("overlayCanvas", canvas, kScreen, {0, 0, 0});
  auto* overlayCanvas = overlay->addComponent<engine::Canvas>();
  overlayCanvas->mode = engine::Canvas::Mode::Overlay;
  overlayCanvas->sortingOrder = 10;
  main->panelWin = makeWinPanel(overlay);
  makeTipDialog(game, overlay);
  engine::Object* maskObject = panel("mask", overlay, kScreen, {0, 0, 0}, {0, 0, 0, 0});
  main->mask = maskObject->getComponent<engine::Image>();
  maskObject->setActive(false);

  GameSceneObjects objects{screen, game, overlay};
  for (auto& extension : extensions()) extension(objects);
}

// A flat square that the player presses to start a random level.
void makeHost() {
  engine::Object* host = engine::Object::create("3Dscene");
  host->transform().setPosition({-0.6f, 4.05f, 0});
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->setVertices({{0, 0, 0}, {0, 0.9f, 0}, {1.2f, 0.9f, 0}, {1.2f, 0, 0}});
  mesh->setUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  mesh->setTriangles({0, 1, 2, 0, 2, 3});
  mesh->recalculateBounds();
  host->addComponent<engine::MeshFilter>()->setMesh(mesh);
  auto* renderer = host->addComponent<engine::MeshRenderer>();
  renderer->material().setColor("_Color", engine::Color::white());
  host->addComponent<engine::BoxCollider>();
  host->addComponent<TestGame>();
}

void buildTestGame(engine::Scene& scene) {
  makeCamera();
  makeLocalization();
  engine::Object::create("Tangram")->addComponent<Tangram>();
  engine::Object* canvas = scene.canvas();
  makeBoard(canvas, gameLayout::kBoardY - 60, gameLayout::kTrayY - 80);
  makeHost();
}

}  // namespace

void addGameSceneExtension(std::function<void(GameSceneObjects&)> extension) {
  extensions().push_back(std::move(extension));
}

void registerGameScenes() {
  engine::Scenes::registerBuilder("Game", buildGame);
  engine::Scenes::registerBuilder("TestGame", buildTestGame);
}

}  // namespace Quorvel_tangram::scenes
