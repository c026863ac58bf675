// The level selection scene: the difficulty chooser over a paged grid of level buttons.
#include <string>

#include "core/game_data.h"
#include "core/scene_names.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "scenes/menu_parts.h"
#include "scenes/menu_scenes.h"
#include "scenes/scene_parts.h"
#include "screens/level_menu.h"
#include "screens/level_menu_swipe.h"

namespace Quorvel_tangram::scenes {

namespace {

constexpr engine::Vec2 kScreen = kDesignFrame;
constexpr float kButtonSide = 150;
constexpr float kButtonScale = 1.42f;  // the button's art is drawn 1.42 times its layout size
constexpr float kNumberScale = 1.6f;

// The template of a level button: a coloured square with the number "Text" and the padlock "lock".
engine::Object* makeLevelButton(engine::Object* parent) {
  engine::Object* b = panel("levelButton", parent, {kButtonSide, kButtonSide}, {0, 0, 0}, LevelMenu::kOpenColor);
  b->transform().setLocalScale({kButtonScale, kButtonScale, 1});
  b->addComponent<engine::Button>()->minTouchSize = {kMinTouchSide, kMinTouchSide};
  // The number keeps the screen's font size (33, or 25 from three digits) and is drawn larger.
  engine::Object* text = label("Text", b, {kButtonSide / kNumberScale, kButtonSide / kNumberScale}, {0, 0, 0}, 33, "0");
  text->transform().setLocalScale({kNumberScale, kNumberScale, 1});
  engine::Object* lock = rect("lock", b, {64, 64}, {0, 0, 0});
  auto* image = lock->addComponent<engine::Image>();
  image->setTexture(padlockTexture());
  image->raycastTarget = false;
  b->setActive(false);
  return b;
}

// The template of a page dot: a holder named "dot_" + page (named when copied) with the dot image. The
// dot stays a small dot; a finger presses it through a finger-sized area around it, and the dots stand
// that far apart so that their areas never overlap.
engine::Object* makeDot(engine::Object* parent) {
  engine::Object* holder = rect("dot_", parent, {60, 60}, {0, 0, 0});
  engine::Object* image = panel("dotImage", holder, {34, 34}, {0, 0, 0}, {1, 1, 1, 0.5f});
  image->addComponent<engine::Button>()->minTouchSize = {kMinTouchSide, kMinTouchSide};
  holder->setActive(false);
  return holder;
}

void buildLevelMenu(engine::Scene& scene) {
  makeCamera();
  makeLocalization();
  engine::Object* canvas = scene.canvas();
  engine::Object* screen = rect("levelScreen", canvas, kScreen, {0, 0, 0});
  stretchOver(screen);
  auto* menu = screen->addComponent<LevelMenu>();
  engine::Ref<LevelMenu> m = menu;
  menu->enableLock = true;
  menu->perpage = levelLayout::kPerPage;
  menu->columns = levelLayout::kColumns;
  menu->cellSize = {levelLayout::kCell, levelLayout::kCell};

  // The panel's background fills the window; its controls sit centred in the safe area, the header at
  // its top and Continue at its bottom.
  engine::Object* panelAll = panel(sceneNames::kLevelPanel, screen, kScreen, {0, 0, 0}, palette::kBackground);
  panelAll->getComponent<engine::Image>()->raycastTarget = false;
  stretchOver(panelAll);
  engine::Object* all = safeFrame("levelFrame", panelAll);

  // Header: back to the menu, the heading, and the difficulty (which reopens the chooser).
  // The two buttons stand as far from either edge, the heading between them; both captions a size
  // smaller than a button's own, so that the heading keeps its room.
  constexpr engine::Vec2 kHeaderButton{260, 120};
  constexpr float kHeaderButtonX = kScreen.x / 2 - 30 - kHeaderButton.x / 2;
  engine::Object* back =
      button("btnLevelBack", all, kHeaderButton, {-kHeaderButtonX, 840, 0}, palette::kButtonQuiet, "back", [m] {
        if (m) m->backMain();
      });
  label("chooseLevel", all, {500, 90}, {0, 840, 0}, 46, "", "chooseLevel");
  engine::Object* diff =
      button("btnDiff", all, kHeaderButton, {kHeaderButtonX, 840, 0}, palette::kButtonQuiet, "btneasy", [m] {
        if (m) m->chooseDiff();
      });
  for (engine::Object* b : {back, diff})
    if (engine::Object* caption = b->findChild(b->name() + "Text"))
      caption->getComponent<engine::Text>()->setFontSize(kMinFontSize);
  menu->btnDiff = diff;
  engine::Object* range = label("pageRange", all, {400, 60}, {0, 755, 0}, kMinFontSize, "");
  menu->pageLabel = range->getComponent<engine::Text>();
  // On a landscape screen the header spreads over the width.
  pinTurning(back, 1, {0.5f, 1}, {-780, -80});
  pinTurning(all->findChild("chooseLevel"), 1, {0.5f, 1}, {0, -80});
  pinTurning(diff, 1, {0.5f, 1}, {780, -80});
  pinTurning(range, 1, {0.5f, 1}, {0, -165});

  // The grid: "mainContainer" holds the pages' parent "levelGrid", which holds the buttons.
  menu->landscapeColumns = levelLayout::kColumnsLandscape;
  engine::Object* container = rect(sceneNames::kLevelGrid, all, {1080, 1220}, {0, levelLayout::kGridY, 0});
  pinTurning(container, 0.5f, {0.5f, 0.5f}, {0, levelLayout::kGridYLandscape});
  engine::Object* grid = rect("levelGrid", container, {1080, 1220}, {0, 0, 0});
  menu->levelButton = makeLevelButton(grid);
  menu->gContainer = grid;
  container->addComponent<LevelMenuSwipe>()->menu = menu;

  // Under the grid: page arrows and dots, then Continue.
  engine::Object* bar = rect("controlbar", all, {700, 80}, {0, -640, 0});
  // Landscape: the page row and Continue share the bottom line.
  constexpr float kRowX = -300, kRowY = 95;
  pinTurning(bar, 0.5f, {0.5f, 0}, {kRowX, kRowY});
  menu->controlbar = bar;
  menu->dot = makeDot(bar);
  menu->dotSpacing = kMinTouchSide;
  // The arrows stand outside the widest row of dots' touch areas (five pages: 750 wide), at the edges.
  constexpr float kArrowX = 455;
  engine::Object* left = panel("btnLeft", all, {130, 110}, {-kArrowX, -640, 0}, palette::kButtonQuiet);
  pinTurning(left, 0.5f, {0.5f, 0}, {kRowX - kArrowX, kRowY});
  label("btnLeftText", left, {130, 110}, {0, 0, 0}, 60, "<");
  auto* goLeft = left->addComponent<engine::Button>();
  goLeft->minTouchSize = {kMinTouchSide, kMinTouchSide};
  goLeft->onClick.addListener([m] {
    if (m) m->GoLeft();
  });
  menu->arrowLeft = left;
  engine::Object* right = panel("btnRight", all, {130, 110}, {kArrowX, -640, 0}, palette::kButtonQuiet);
  pinTurning(right, 0.5f, {0.5f, 0}, {kRowX + kArrowX, kRowY});
  label("btnRightText", right, {130, 110}, {0, 0, 0}, 60, ">");
  auto* goRight = right->addComponent<engine::Button>();
  goRight->minTouchSize = {kMinTouchSide, kMinTouchSide};
  goRight->onClick.addListener([m] {
    if (m) m->GoRight();
  });
  menu->arrowRight = right;
  pinTurning(button(sceneNames::kContinueButton, all, {600, 150}, {0, -810, 0}, palette::kButton, "continue",
                    [m] {
                      if (m) m->continueLevel();
                    }),
             0, {0.5f, 0}, {kRowX + kArrowX + 150 + 300, kRowY});

  // The difficulty chooser, drawn over the grid (later in the tree) and swallowing presses.
  engine::Object* chooser = blocker(sceneNames::kDifficultyChooser, panelAll, kScreen, {0, 0, 0}, palette::kBackground);
  stretchOver(chooser);
  engine::Object* middle = safeFrame("chooserFrame", chooser);
  pinTurning(label("txttitle", middle, {1000, 110}, {0, 640, 0}, 76, "", "levelTitle"), 0.5f, {0.5f, 0.5f}, {0, 420});
  const char* names[] = {"btneasy", "btnmedium", "btnadvanced", "btnhard", "btnexpert"};
  for (int d = 0; d < GameData::kDifficulties; ++d) {
    // Landscape: two columns, three rows.
    const engine::Vec2 turned{d < 3 ? -470.0f : 470.0f, 220.0f - static_cast<float>(d % 3) * 200.0f};
    engine::Object* b =
        button(names[d], middle, {600, 160}, {-80, 380.0f - d * 200.0f, 0}, palette::kButton, names[d], {});
    pinTurning(b, 0.5f, {0.5f, 0.5f}, {turned.x - 80, turned.y});
    // Beside the caption (not a child of the button, whose first text is its caption): levels solved.
    engine::Object* progress =
        label(std::string(names[d]) + "Progress", middle, {200, 70}, {345, 380.0f - d * 200.0f, 0}, kMinFontSize, "");
    pinTurning(progress, 0.5f, {0.5f, 0.5f}, {turned.x + 345, turned.y});
    engine::Ref<engine::Object> self = b;
    b->getComponent<engine::Button>()->onClick.addListener([m, self] {
      if (m && self) m->selectDifficulty(*self);
    });
  }
  engine::Object* middleBack =
      button("btnMiddleBack", middle, {400, 130}, {0, -720, 0}, palette::kButtonQuiet, "back", [m] {
        if (m) m->backMain();
      });
  pinTurning(middleBack, 0.5f, {0.5f, 0.5f}, {470, -180});

  engine::Object* overlay = overlayCanvas("levelOverlay", canvas, 15);
  engine::Object* mask = panel("levelMask", overlay, kScreen, {0, 0, 0}, {0, 0, 0, 0});
  stretchOver(mask);
  menu->mask = mask->getComponent<engine::Image>();
  mask->setActive(false);
}

}  // namespace

void registerLevelMenuScene() { engine::Scenes::registerBuilder(sceneNames::kLevelMenuScene, buildLevelMenu); }

}  // namespace Quorvel_tangram::scenes
