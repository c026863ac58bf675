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

constexpr engine::Vec2 kScreen = kDesignFrame;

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
  pinTurning(notice, gameLayout::kBoardHeightShare, {0, 0.5f}, {gameLayout::kTurnedBoardX, 0});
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

// The four dims around the board, anchored as the board is, so they frame it on every screen shape.
void makeBoardDims(engine::Object* panelWin) {
  const engine::Color dim = palette::kBackdrop;
  const float ppu = engine::kReferencePixelsPerUnit;
  const float halfW = layout::kBoardWidth * ppu / 2, halfH = layout::kBoardHeight * ppu / 2;
  // The board's top and bottom edges, as offsets from its anchor line.
  const float f = gameLayout::kBoardHeightShare, at = gameLayout::kBoardY - (f - 0.5f) * kScreen.y;
  const float top = at + halfH, bottom = at - halfH;
  auto dimPanel = [&](const char* name, engine::Anchors portrait, engine::Anchors landscape) {
    panel(name, panelWin, {10, 10}, {0, 0, 0}, dim)
        ->getComponent<engine::RectTransform>()
        ->setAnchors(portrait, landscape);
  };
  // Landscape: the board's edges from the frame's left edge and its middle line.
  const float left = gameLayout::kTurnedBoardX - halfW, right = gameLayout::kTurnedBoardX + halfW;
  dimPanel("dimTop", {{0, f}, {1, 1}, {0, top}, {0, 0}}, {{0, 0.5f}, {1, 1}, {0, halfH}, {0, 0}});
  dimPanel("dimBottom", {{0, 0}, {1, f}, {0, 0}, {0, bottom}}, {{0, 0}, {1, 0.5f}, {0, 0}, {0, -halfH}});
  dimPanel("dimLeft", {{0, f}, {0.5f, f}, {0, bottom}, {-halfW, top}},
           {{0, 0.5f}, {0, 0.5f}, {0, -halfH}, {left, halfH}});
  dimPanel("dimRight", {{0.5f, f}, {1, f}, {halfW, bottom}, {0, top}},
           {{0, 0.5f}, {1, 0.5f}, {right, -halfH}, {0, halfH}});
}

engine::Object* makeWinPanel(engine::Object* overlay) {
  engine::Object* panelWin = panel(sceneNames::kWinPanel, overlay, kScreen, {0, 0, 0}, {0, 0, 0, 0});
  stretchOver(panelWin);
  makeBoardDims(panelWin);
  auto* win = panelWin->addComponent<WinPanel>();
  engine::Ref<WinPanel> w = win;
  engine::Object* bg = panel(sceneNames::kDialogBody, panelWin, kWinBody, {0, kWinBodyY, 0}, {0.20f, 0.24f, 0.31f, 1});
  pinTurning(bg, gameLayout::kTrayHeightShare, {1, 0.5f}, {gameLayout::kTurnedColumnX, -35});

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

// Board and tray share the height between the top and the bottom row: on a taller screen the board
// moves down by a fifth of the extra height, the tray grows by three fifths of it (its rows spread out)
// and the gaps take the rest. The piece container moves with the board, so placed pieces keep their
// cells; the board controller puts the tray's pieces into their new slots (OnScreenLayout).
void anchorPlayingField(engine::Object* game) {
  const float ppu = engine::kReferencePixelsPerUnit;
  const engine::Vec2 boardSize{layout::kBoardWidth * ppu, layout::kBoardHeight * ppu};
  const float f = gameLayout::kBoardHeightShare;
  pinTurning(game->findChild(sceneNames::kBoard), f, {0, 0.5f}, {gameLayout::kTurnedBoardX, 0});
  if (engine::Object* container = game->findChild(sceneNames::kPieceContainer)) {
    // Where the board is, less the board's design height above the container's origin.
    container->addComponent<engine::RectTransform>(boardSize);
    container->getComponent<engine::RectTransform>()->setAnchors(
        engine::Anchors::fixed({0.5f, f}, boardSize, {0, -(f - 0.5f) * kScreen.y}),
        engine::Anchors::fixed({0, 0.5f}, boardSize, {gameLayout::kTurnedBoardX, -gameLayout::kBoardY}));
  }
  if (engine::Object* tray = game->findChild(sceneNames::kTray)) {
    const float halfW = layout::kTrayWidth * ppu / 2;
    const float halfH = layout::kTrayHeight * ppu / 2;
    const float lo = gameLayout::kTrayBottomShare, hi = gameLayout::kTrayTopShare;
    const float bottom = gameLayout::kTrayY - halfH - (lo - 0.5f) * kScreen.y;
    const float top = gameLayout::kTrayY + halfH - (hi - 0.5f) * kScreen.y;
    const float x = gameLayout::kTurnedColumnX;
    tray->getComponent<engine::RectTransform>()->setAnchors(
        {{0.5f, lo}, {0.5f, hi}, {-halfW, bottom}, {halfW, top}},
        {{1, 0}, {1, 1}, {x - halfW, gameLayout::kTurnedTrayBottom}, {x + halfW, gameLayout::kTurnedTrayTop}});
  }
}

void buildGame(engine::Scene& scene) {
  makeCamera();
  makeLocalization();
  Tangram* board = makeBoardController();

  engine::Object* canvas = scene.canvas();
  engine::Object* screen = rect("gameScreen", canvas, kScreen, {0, 0, 0});
  stretchOver(screen);
  auto* main = screen->addComponent<MainScript>();
  engine::Ref<MainScript> m = main;
  engine::Object* panelGame = rect(sceneNames::kGamePanel, screen, kScreen, {0, 0, 0});
  stretchOver(panelGame);
  // The controls and the playing field sit in the safe area: the top row at its top, the bottom row at
  // its bottom, and the height between them shared by the board, the tray and the spacing.
  engine::Object* game = safeFrame("gameFrame", panelGame, {gameLayout::kTurnedFrameWidth, kDesignFrameTurned.y});

  makeBoard(game, gameLayout::kBoardY, gameLayout::kTrayY);
  anchorPlayingField(game);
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
  // Two lines of the smallest font, with room for the rounding of small phones (14 px a line at 360 px).
  label("lb_ins", game, {1000, 110}, {0, 725, 0}, kMinFontSize, "");
  // Landscape: the top row over the tray's column.
  const struct {
    const char* name;
    float x, y;
  } topRow[] = {{sceneNames::kToLevelsButton, -385, 0},
                {sceneNames::kToMainMenuButton, 385, 0},
                {sceneNames::kLevelHeading, 0, 32},
                {"lb_level", 0, -40},
                {"timeTxt", 0, -95},
                {"lb_ins", 0, -125}};
  for (const auto& c : topRow)
    pinTurning(game->findChild(c.name), 1, {1, 1},
               {gameLayout::kTurnedColumnX + c.x, gameLayout::kTurnedTopRowY + c.y});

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
  pinTurning(game->findChild(sceneNames::kRetryButton), 0, {1, 0},
             {gameLayout::kTurnedColumnX + tipLayout::kRowRetryX, gameLayout::kTurnedBottomRowY});
  pinTurning(game->findChild(sceneNames::kHintButton), 0, {1, 0},
             {gameLayout::kTurnedColumnX + tipLayout::kRowTipX, gameLayout::kTurnedBottomRowY});

  // Overlay: the level-complete panel and the fade mask, over everything.
  engine::Object* overlay = rect("overlayCanvas", canvas, kScreen, {0, 0, 0});
  stretchOver(overlay);
  auto* overlayCanvas = overlay->addComponent<engine::Canvas>();
  overlayCanvas->mode = engine::Canvas::Mode::Overlay;
  overlayCanvas->sortingOrder = 10;
  // The panels over the board are laid out in the same frame as the board, so they line up with it.
  engine::Object* overlayFrame =
      safeFrame("overlayFrame", overlay, {gameLayout::kTurnedFrameWidth, kDesignFrameTurned.y});
  main->panelWin = makeWinPanel(overlayFrame);
  makeTipDialog(game, overlayFrame);
  engine::Object* maskObject = panel("mask", overlay, kScreen, {0, 0, 0}, {0, 0, 0, 0});
  stretchOver(maskObject);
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
