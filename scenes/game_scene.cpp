// Builders of the game scene and of the single-mode host scene.
#include "scenes/game_scene.h"

#include <memory>
#include <vector>

#include "ads/ad_mgr.h"
#include "core/components/flash_red.h"
#include "core/components/tangram.h"
#include "core/scene_names.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/mesh.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "scenes/layout.h"
#include "scenes/scene_parts.h"
#include "scenes/tip_dialog.h"
#include "screens/main_script.h"
#include "screens/test_game.h"
#include "screens/win_panel.h"
#include "services/game_manager.h"

namespace Quorvel_tangram::scenes {

namespace {

std::vector<std::function<void(GameSceneObjects&)>>& extensions() {
  static std::vector<std::function<void(GameSceneObjects&)>> list;
  return list;
}

constexpr engine::Vec2 kScreen{1080, 1920};

// The board controller "Tangram", handed what it asks of the layers above the puzzle core.
Tangram* makeBoardController() {
  auto* board = engine::Object::create(sceneNames::kBoardController)->addComponent<Tangram>();
  board->starting.addListener([] { GameManager::getInstance()->init(); });
  board->interstitialRequested.addListener([] { Pellor::AdMgr::instance()->ShowInterstitial(); });
  return board;
}

// What the board shows instead of pieces when the level's content is damaged: an empty board that
// cannot be won would look like a game that hangs. Hidden until a level fails to build.
void makeUnplayableNotice(Tangram* board, engine::Object* parent) {
  constexpr engine::Vec2 kSize{860, 300};
  engine::Object* notice =
      panel("unplayablePanel", parent, kSize, {0, gameLayout::kBoardY, 0}, {0.20f, 0.24f, 0.31f, 0.94f});
  notice->getComponent<engine::Image>()->raycastTarget = false;
  label("lb_unplayable", notice, {kSize.x - 60, kSize.y - 40}, {0, 0, 0}, 44,
        "This level is damaged\nand cannot be played.", "levelUnplayable");
  notice->setActive(false);
  board->unplayableNotice = notice;
}

// The level-complete panel pops with an elastic overshoot of about 1.37 times its size, so its body is
// small enough to stay inside the window at the peak. At rest it covers the tray (empty once the level
// is solved) between the board and the bottom row, clear of both: over the row, the row's own Retry
// showed beside the panel's. The dimming frames the board, so the finished picture stays clear, and
// a clear layer over the board still swallows presses there. Nothing moves once it is up.
constexpr float kWinPeakScale = 1.38f;
constexpr float kBottomRowTop = gameLayout::kBottomRowY + gameLayout::kBottomRowHeight / 2;
constexpr float kBoardBottom = gameLayout::kBoardY - layout::kBoardHeight * engine::kReferencePixelsPerUnit / 2;
constexpr engine::Vec2 kWinBody{760, 440};
constexpr float kWinBodyY = (kBoardBottom + kBottomRowTop) / 2;
static_assert(kWinBodyY - kWinBody.y / 2 >= kBottomRowTop + 20, "the panel at rest covers the bottom row");
static_assert(kWinBodyY + kWinBody.y / 2 <= kBoardBottom - 20, "the panel at rest covers the board");
static_assert(kWinBody.x * kWinPeakScale <= kScreen.x, "the pop's overshoot leaves the window");
static_assert(kWinBodyY - kWinBody.y / 2 * kWinPeakScale >= -kScreen.y / 2, "the pop's overshoot leaves the window");

engine::Object* makeWinPanel(engine::Object* overlay) {
  engine::Object* panelWin = panel(sceneNames::kWinPanel, overlay, kScreen, {0, 0, 0}, {0, 0, 0, 0});
  const engine::Color dim = palette::kBackdrop;
  const float ppu = engine::kReferencePixelsPerUnit;
  const float boardHalfW = layout::kBoardWidth * ppu / 2, boardHalfH = layout::kBoardHeight * ppu / 2;
  const float boardTop = gameLayout::kBoardY + boardHalfH, boardBottom = gameLayout::kBoardY - boardHalfH;
  const float top = kScreen.y / 2, bottom = -kScreen.y / 2, side = (kScreen.x / 2 - boardHalfW);
  panel("dimTop", panelWin, {kScreen.x, top - boardTop}, {0, (top + boardTop) / 2, 0}, dim);
  panel("dimBottom", panelWin, {kScreen.x, boardBottom - bottom}, {0, (boardBottom + bottom) / 2, 0}, dim);
  panel("dimLeft", panelWin, {side, boardTop - boardBottom}, {-(boardHalfW + side / 2), gameLayout::kBoardY, 0}, dim);
  panel("dimRight", panelWin, {side, boardTop - boardBottom}, {boardHalfW + side / 2, gameLayout::kBoardY, 0}, dim);
  auto* win = panelWin->addComponent<WinPanel>();
  engine::Ref<WinPanel> w = win;
  engine::Object* bg = panel(sceneNames::kDialogBody, panelWin, kWinBody, {0, kWinBodyY, 0}, {0.20f, 0.24f, 0.31f, 1});

  label("txtComplete", bg, {700, 100}, {0, 130, 0}, 64, "Level complete!");
  engine::Object* bar = engine::Object::create("particle", bg);
  auto* sprite = bar->addComponent<engine::SpriteRenderer>();
  sprite->setSprite(engine::Sprite{});
  sprite->setColor({1.0f, 0.80f, 0.30f, 0.7f});
  bar->transform().setLocalPosition({0, 65, 0});
  bar->transform().setLocalScale({480, 10, 1});

  const engine::Color go{0.30f, 0.70f, 0.40f, 1};
  const engine::Vec2 size{330, 140};
  button(sceneNames::kRetryButton, bg, size, {-185, -100, 0}, palette::kButton, "btnRetry", [w] {
    if (w) w->OnRetryEventHandler();
  });
  button(sceneNames::kNextLevelButton, bg, size, {185, -100, 0}, go, "btnConti", [w] {
    if (w) w->OnContinueEventHandler();
  });
  button(sceneNames::kBackButton, bg, size, {185, -100, 0}, go, "btnBack", [w] {
    if (w) w->OnBackHandler();
  });
  panelWin->setActive(false);
  return panelWin;
}

void buildGame(engine::Scene& scene) {
  makeCamera();
  makeLocalization();
  Tangram* board = makeBoardController();

  engine::Object* canvas = scene.canvas();
  engine::Object* screen = rect("gameScreen", canvas, kScreen, {0, 0, 0});
  auto* main = screen->addComponent<MainScript>();
  engine::Ref<MainScript> m = main;
  engine::Object* game = rect(sceneNames::kGamePanel, screen, kScreen, {0, 0, 0});

  makeBoard(game, gameLayout::kBoardY, gameLayout::kTrayY);
  makeUnplayableNotice(board, game);
  // The placement highlight pulses while it shows; hidden, its changes cost no frame.
  engine::find(sceneNames::kPlaceRect)->addComponent<tessivo::flashRed>();

  // Top row: back to the levels, the level number, the main menu; then the (idle) clock and the hint.
  const float top = gameLayout::kTopRowY;
  engine::Object* btnMenu =
      button(sceneNames::kToLevelsButton, game, {250, 120}, {-385, top, 0}, palette::kButtonQuiet, "btnMenu", {});
  btnMenu->getComponent<engine::Button>()->onClick.addListener([m] {
    if (m) m->loadLevelScene();
  });
  engine::Object* btnMain =
      button(sceneNames::kToMainMenuButton, game, {250, 120}, {385, top, 0}, palette::kButtonQuiet, "btnMain", {});
  engine::Ref<engine::Object> mainButton = btnMain;
  btnMain->getComponent<engine::Button>()->onClick.addListener([m, mainButton] {
    if (m && mainButton) m->buttonHandler(*mainButton);
  });
  // The difficulty and the word for a level, written by the screen for the level played.
  label(sceneNames::kLevelHeading, game, {500, 70}, {0, top + 32, 0}, kMinFontSize, "Level");
  label("lb_level", game, {300, 90}, {0, top - 40, 0}, 76, "1");
  label("timeTxt", game, {300, 50}, {0, top - 100, 0}, kMinFontSize, "");
  label("lb_ins", game, {1000, 100}, {0, 725, 0}, kMinFontSize, "");

  // Bottom row, under the thumb: restart, hint (with its remaining count on a badge) and, added with the
  // hint dialog, the hint for a video.
  const float bottom = gameLayout::kBottomRowY;
  const float rowWidth = tipLayout::kRowButtonWidth;
  button(sceneNames::kRetryButton, game, {rowWidth, 150}, {tipLayout::kRowRetryX, bottom, 0}, palette::kButton,
         "btnRetry", [m] {
           if (m) m->OnRetryClick();
         });
  engine::Object* btnTip = button(sceneNames::kHintButton, game, {rowWidth, 150}, {tipLayout::kRowTipX, bottom, 0},
                                  palette::kButton, "btnTip", {});
  // The count's badge sits in the button's top-right corner, the caption moves left to make room.
  constexpr float kBadge = 72, kBadgeInset = 10;
  engine::Object* badge =
      panel("btnTip1", btnTip, {kBadge, kBadge},
            {rowWidth / 2 - kBadgeInset - kBadge / 2, 75 - kBadgeInset - kBadge / 2, 0}, {0.98f, 0.82f, 0.25f, 1});
  if (engine::Object* caption = btnTip->findChild("btnTipText")) {
    const float left = -rowWidth / 2 + kBadgeInset, right = rowWidth / 2 - 2 * kBadgeInset - kBadge;
    caption->getComponent<engine::RectTransform>()->setSize({right - left, 150});
    caption->transform().setLocalPosition({(left + right) / 2, 0, 0});
  }
  label("btnTip1Count", badge, {kBadge, kBadge}, {0, 0, 0}, 44, "3")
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
  engine::Object* host = engine::Object::create(sceneNames::kSingleModeHost);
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
  makeBoardController();
  engine::Object* canvas = scene.canvas();
  makeBoard(canvas, gameLayout::kBoardY - 60, gameLayout::kTrayY - 80);
  makeHost();
}

}  // namespace

void addGameSceneExtension(std::function<void(GameSceneObjects&)> extension) {
  extensions().push_back(std::move(extension));
}

void registerGameScenes() {
  engine::Scenes::registerBuilder(sceneNames::kGameScene, buildGame);
  engine::Scenes::registerBuilder(sceneNames::kTestGameScene, buildTestGame);
}

}  // namespace Quorvel_tangram::scenes
