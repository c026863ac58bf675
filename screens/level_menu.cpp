// The level-selection screen: activation, start, the level buttons, the grid refresh and the slides.
#include "screens/level_menu.h"

#include <algorithm>
#include <cstdlib>

#include "core/components/tangram.h"
#include "core/game_data.h"
#include "core/scene_names.h"
#include "engine/camera.h"
#include "engine/ease.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/screen_layout.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "screens/main_script.h"
#include "screens/mask_fade.h"
#include "services/game_manager.h"
#include "services/localization.h"

namespace Quorvel_tangram {

namespace {

// Runs level selection, from choosing a difficulty to sliding or fading into a level and back to
// the main menu. One set of level buttons is made at start, and refreshView repaints it for the
// difficulty chosen. A pressed button or Continue stores the level in GameData::cLevel, then
// either fades to the game scene (mode 1) or slides the panels. Handlers look at GameData's
// isLock, at sliding_ or at a running tween of the level panel before they begin, and the tweens'
// completion callbacks record the screen now in front.
struct DifficultyButton {
  const char* name;
  std::int32_t difficulty;
};
constexpr DifficultyButton kDifficultyButtons[] = {{sceneNames::kDifficultyButtons[0], 0},
                                                   {sceneNames::kDifficultyButtons[1], 1},
                                                   {sceneNames::kDifficultyButtons[2], 2},
                                                   {sceneNames::kDifficultyButtons[3], 3},
                                                   {sceneNames::kDifficultyButtons[4], 4}};

engine::Text* childText(const engine::Object& button) {
  engine::Object* t = button.findChild("Text");
  return t ? t->getComponent<engine::Text>() : nullptr;
}

engine::Image* childLock(const engine::Object& button) {
  engine::Object* l = button.findChild("lock");
  return l ? l->getComponent<engine::Image>() : nullptr;
}

void setChildrenText(engine::Object* o, const std::string& text) {
  if (!o) return;
  if (auto* t = o->getComponentInChildren<engine::Text>()) t->setText(text);
}

// Entry d of a per-difficulty list that may not be loaded yet (a scene started without the manager).
std::int32_t entryOr0(const std::vector<std::int32_t>& list, std::int32_t d) {
  return d >= 0 && d < static_cast<std::int32_t>(list.size()) ? list[d] : 0;
}

// An index outside the loaded lists counts as unsolved, so callers may walk up to totalLevel even
// while levelStates is shorter or empty.
bool solved(const GameData& data, std::int32_t d, std::int32_t l) {
  if (d < 0 || d >= static_cast<std::int32_t>(data.levelStates.size())) return false;
  const auto& states = data.levelStates[d];
  return l >= 0 && l < static_cast<std::int32_t>(states.size()) && states[l] == 1;
}

}  // namespace

void LevelMenu::awake() {
  // The game screen asks for a refresh by message when it slides back.
  engine::Ref<LevelMenu> self = this;
  onMessage(sceneNames::kRefreshViewMessage, [self] {
    if (self) self->refreshView();
  });
  // A resize or a rotation changes the screen's size: the slides' distances and the pages' spacing.
  onMessage(std::string(engine::kScreenLayoutMessage), [self] {
    if (self) self->screenResized();
  });
}

void LevelMenu::readScreenSize() {
  if (all_level && all_level->parent())
    if (auto* rect = all_level->parent()->getComponent<engine::RectTransform>()) {
      corners = rect->localCorners();
      // Corner 3 is bottom right, 0 bottom left and 1 top left. A parent of 1080 x 1920 gives
      // moveX = 1080 and moveY = -1920, so adding moveX goes right and a move to moveY goes down.
      moveX = corners[3].x - corners[0].x;
      moveY = corners[3].y - corners[1].y;
    }
}

float LevelMenu::pageSpacing() const {
  // Pages stand one grid frame apart, so that the neighbours of the page shown stay off screen.
  if (mainContainer && mainContainer->parent())
    if (auto* rect = mainContainer->parent()->getComponent<engine::RectTransform>()) return rect->size().x;
  return engine::kReferenceWidth;
}

void LevelMenu::screenResized() {
  readScreenSize();
  for (std::size_t p = 0; p < groups.size(); ++p)
    if (groups[p]) groups[p]->transform().setLocalPosition({static_cast<float>(p) * pageSpacing(), 0, 0});
  // During a slide the layout is put off: the slide's completion callback calls layoutPages
  // itself, after clearing sliding_.
  if (!sliding_) layoutPages();
}

void LevelMenu::onEnable() {
  if (engine::Object* middle = engine::find(sceneNames::kDifficultyChooser)) {
    difficultPanel = middle;
    // Taken while the chooser stands in its shown place. chooseDiff and refreshLevel bring it back
    // to this height, so it has to be read before selectDifficulty moves the chooser away.
    middlestart = middle->transform().position();
  }
  mainContainer = engine::find(sceneNames::kLevelGrid);
  all_mainMenu = engine::find(sceneNames::kMainMenuPanel);
  all_level = engine::find(sceneNames::kLevelPanel);
  all_game = engine::find(sceneNames::kGamePanel);
  // A main menu panel means both screens are loaded together, and the level panel then waits one
  // width to the right. Without one, this screen runs alone and stays where it is; start and
  // backMain make the same distinction.
  if (all_mainMenu && all_level) {
    readScreenSize();
    all_level->transform().translateSelf({moveX, 0, 0});
  }
  startRoutine(setUp());
}

// Finishes the set-up over two frame ends. The size is read again after the first, and the panel
// gets an absolute x, which replaces the relative shift made in onEnable instead of adding to it.
// After the second, the game scene is added only if its panel is still not found, so that it is
// not loaded twice.
engine::Routine LevelMenu::setUp() {
  co_await engine::endOfFrame();
  readScreenSize();
  if (all_mainMenu && all_level)
    all_level->transform().setLocalPosition({moveX, all_level->transform().localPosition().y, 0});
  co_await engine::endOfFrame();
  all_game = engine::find(sceneNames::kGamePanel);
  if (!all_game) engine::Scenes::loadScene(sceneNames::kGameScene, engine::LoadMode::Additive);
}

void LevelMenu::start() {
  GameData* data = GameData::getInstance();
  GameManager::getInstance()->init();
  data->resetData();
  if (Localization* loc = Localization::Instance()) loc->SetLanguage(data->GetSystemLaguage());
  // The screen in front is this one only when it runs alone; next to the main menu it waits off
  // screen, and the menu stays in front until Start.
  if (!all_mainMenu) data->currentScene = sceneIndex::kLevelSelection;
  for (const DifficultyButton& b : kDifficultyButtons) setChildrenText(engine::find(b.name), Localization::Get(b.name));
  if (engine::Object* title = engine::find("txttitle"))
    if (auto* t = title->getComponent<engine::Text>()) t->setText(Localization::Get("levelTitle"));
  buildButtons();
  if (!all_mainMenu) data->currentScene = sceneIndex::kLevelSelection;
  if (mainContainer) mainContainer->setActive(true);
  layoutPages();
}

void LevelMenu::buildButtons() {
  if (!levelButton) {
    engine::logWarning("LevelMenu: no level button template in the scene");
    return;
  }
  btnParent = levelButton->parent();
  if (btnParent) btnParent->transform().setLocalScale({1, 1, 1});
  // Enough buttons for the difficulty with the most levels; refreshView hides the surplus for the
  // others. With totals of 20 and 60, 60 buttons are made and 40 of them are put away for the
  // smaller difficulty.
  const std::int32_t n = *std::max_element(GameData::totalLevel.begin(), GameData::totalLevel.end());
  buttonArray.clear();
  engine::Ref<LevelMenu> self = this;
  for (std::int32_t i = 1; i <= n; ++i) {
    engine::Object* b = engine::Object::instantiate(*levelButton, btnParent.get());
    b->setActive(true);
    buttonArray.emplace_back(b);
    if (engine::Text* t = childText(*b)) {
      // The caption is more than decoration: clickLevel parses it back to learn which level was
      // pressed, so it has to remain a plain number counted from 1.
      t->setText(std::to_string(i));
      t->setFontSize(i < 100 ? 33 : 25);
    }
    b->setName("level" + std::to_string(i));
    engine::Ref<engine::Object> button = b;
    if (auto* widget = b->getComponent<engine::Button>())
      widget->onClick.addListener([self, button] {
        if (self && button) self->clickLevel(*button);
      });
    if (engine::Image* lock = childLock(*b)) lock->setEnabled(false);
  }
  if (engine::Object* confirm = engine::find(sceneNames::kContinueButton))
    setChildrenText(confirm, Localization::Get("continue"));

  // One page anchor per page of the largest difficulty, and one dot each.
  const std::int32_t most = (n + std::max(perpage, 1) - 1) / std::max(perpage, 1);
  if (!gContainer) gContainer = btnParent;
  groups.clear();
  pageDots.clear();
  for (std::int32_t p = 0; p < most; ++p) {
    engine::Object* anchor = engine::Object::create("group" + std::to_string(p), gContainer.get());
    anchor->transform().setLocalPosition({static_cast<float>(p) * pageSpacing(), 0, 0});
    groups.emplace_back(anchor);
    if (dot && controlbar) {
      engine::Object* holder = engine::Object::instantiate(*dot, controlbar.get());
      // clickDot skips the first four characters of this name to find the page number, so the
      // prefix must keep exactly that length.
      holder->setName("dot_" + std::to_string(p));
      holder->setActive(true);
      engine::Object* image = holder->childCount() ? holder->child(0) : holder;
      pageDots.emplace_back(image);
      engine::Ref<engine::Object> imageRef = image;
      if (auto* widget = image->getComponent<engine::Button>())
        widget->onClick.addListener([self, imageRef] {
          if (self && imageRef) self->clickDot(*imageRef);
        });
    }
  }
}

void LevelMenu::refreshView() {
  GameData* data = GameData::getInstance();
  data->resetData();
  const std::int32_t d = GameData::difficulty;
  const std::int32_t total = GameData::totalLevel[std::clamp(d, 0, GameData::kDifficulties - 1)];
  const std::int32_t passed = entryOr0(data->levelPass, d);
  for (std::size_t k = 0; k < buttonArray.size(); ++k) {
    engine::Object* b = buttonArray[k].get();
    if (!b) continue;
    const auto i = static_cast<std::int32_t>(k);
    engine::Image* lock = childLock(*b);
    engine::Text* text = childText(*b);
    if (enableLock) {
      // levelPass serves as the index of the newest open level. With passed = 3, indices 0 to 3
      // (levels 1 to 4) are open and index 4 is the first one locked. clickLevel applies the same
      // limit and must change together with this.
      const bool locked = i > passed;
      if (lock) lock->setEnabled(locked);
      if (text) text->setEnabled(!locked);
    }
    if (i < total) {
      b->setParent(btnParent.get(), false);
      // Sending each button to the end in turn makes the sibling order follow the level order,
      // also for buttons that come back after being detached for a smaller difficulty.
      b->setAsLastSibling();
      b->setActive(true);
      const bool locked = enableLock && i > passed;
      if (auto* image = b->getComponent<engine::Image>())
        image->setColor(solved(*data, d, i) ? kSolvedColor : locked ? kLockedColor : kOpenColor);
    } else {
      // Off the grid: a root of its scene, hidden, until a difficulty with more levels takes it back.
      b->setParent(nullptr, false);
      b->setActive(false);
    }
  }
  if (btnDiff) setChildrenText(btnDiff.get(), Localization::Get(kDifficultyButtons[std::clamp(d, 0, 4)].name));
  layoutPages();
}

void LevelMenu::selectDifficulty(engine::Object& g) {
  GameData* data = GameData::getInstance();
  if (data->isLock) return;
  GameManager::getInstance()->playSfx("click");
  // The pressed object is recognised by its name alone; a name that is not in the table leaves the
  // difficulty unchanged.
  for (const DifficultyButton& b : kDifficultyButtons)
    if (g.name() == b.name) GameData::difficulty = b.difficulty;
  data->isLock = true;
  if (difficultPanel)
    engine::Tweens::moveLocalY(difficultPanel.get(), moveY, 1.0f).setEase(engine::Ease::Default).setOnComplete([] {
      GameData::getInstance()->isLock = false;
    });
  // Back to the first page before the grid is refreshed, since the new difficulty may have fewer
  // pages than the one shown so far.
  page = 0;
  refreshView();
}

void LevelMenu::chooseDiff() {
  GameData* data = GameData::getInstance();
  GameManager::getInstance()->playSfx("click");
  if (data->isLock || !difficultPanel) return;
  data->isLock = true;
  showProgress();  // levels solved since the chooser was last shown count now
  const engine::Vec3 at = difficultPanel->transform().position();
  // Only the height changes: x and z are the chooser's present ones, and y is the world height
  // saved in onEnable.
  engine::Tweens::move(difficultPanel.get(), {at.x, middlestart.y, at.z}, 0.4f)
      .setEase(engine::Ease::Default)
      .setOnComplete([] { GameData::getInstance()->isLock = false; });
}

void LevelMenu::showProgress() const {
  const GameData* data = GameData::getInstance();
  for (const DifficultyButton& b : kDifficultyButtons) {
    engine::Object* o = engine::find(std::string(b.name) + "Progress");
    auto* t = o ? o->getComponent<engine::Text>() : nullptr;
    if (!t) continue;
    std::int32_t done = 0;
    const std::int32_t total = GameData::totalLevel[b.difficulty];
    for (std::int32_t l = 0; l < total; ++l) done += solved(*data, b.difficulty, l) ? 1 : 0;
    t->setText(std::to_string(done) + " / " + std::to_string(total));
  }
}

void LevelMenu::refreshLevel() {
  GameData* data = GameData::getInstance();
  showProgress();
  data->currentScene = sceneIndex::kLevelSelection;
  if (difficultPanel) {
    // A chooser move still under way would go on writing positions over the one set on the next
    // line, so it is stopped first.
    engine::Tweens::cancel(difficultPanel.get());
    difficultPanel->transform().setPosition({difficultPanel->transform().position().x, middlestart.y, 0});
  }
  // Released here and not left to the chooser's tween, which may just have been cancelled.
  data->isLock = false;
}

// The game's controller sits on the parent of the game panel. The result is null while that panel
// is not there, and slideToGame then skips the build.
MainScript* LevelMenu::gameScreen() const {
  if (!all_game || !all_game->parent()) return nullptr;
  return all_game->parent()->getComponent<MainScript>();
}

std::int32_t LevelMenu::continueTarget(std::int32_t d) const {
  const std::int32_t total = GameData::totalLevel[std::clamp(d, 0, GameData::kDifficulties - 1)];
  // The count of passed levels is also the index of the next one: 5 passed opens index 5, level 6.
  // With all 20 of 20 passed, the upper bound brings 20 down to 19, the last level. The difficulty
  // needs at least one level for the range to be valid.
  return std::clamp(entryOr0(GameData::getInstance()->levelPass, d), 0, total - 1);
}

bool LevelMenu::panelMoving() const {
  // The main menu's Start clears isLock at once, and the slide to or from it ends by writing currentScene:
  // a level opened meanwhile would arrive first and be overwritten, leaving the game in front as screen 1.
  return all_level && engine::Tweens::isTweening(all_level.get());
}

void LevelMenu::clickLevel(engine::Object& tbtn) {
  GameData* data = GameData::getInstance();
  if (data->isLock || isMoving || sliding_ || panelMoving()) return;
  GameManager::getInstance()->playSfx("click");
  engine::Text* text = childText(tbtn);
  const std::int32_t n = text ? std::atoi(text->text().c_str()) : 0;
  // atoi yields 0 for a caption that is not a number, and a missing caption gives 0 too, so
  // neither opens a level.
  if (n < 1) return;
  if (enableLock && n - 1 >= entryOr0(data->levelPass, GameData::difficulty) + 1) return;
  data->cLevel = n - 1;
  if (data->mode == 1) {
    fadeIn("game");
    return;
  }
  // Taken just before the slide; slideToGame gives it back on arrival, or at once when a panel is
  // missing.
  data->isLock = true;
  slideToGame(false);
}

void LevelMenu::continueLevel() {
  GameData* data = GameData::getInstance();
  if (sliding_ || panelMoving()) return;
  GameManager::getInstance()->playSfx("click");
  data->cLevel = continueTarget(GameData::difficulty);
  if (data->mode == 1) {
    fadeIn("game");
    return;
  }
  data->isLock = true;
  slideToGame(true);
  data->isLock = false;  // Continue does not hold the lock during the slide
}

void LevelMenu::slideToGame(bool inWorld) {
  GameData* data = GameData::getInstance();
  // Looked up again because the game scene is added while this screen is already running, so the
  // reference found earlier may be empty.
  all_game = engine::find(sceneNames::kGamePanel);
  if (!all_game || !all_level) {
    engine::logWarning("LevelMenu: no game panel loaded yet; level " + std::to_string(data->cLevel + 1) + " waits");
    data->isLock = false;
    return;
  }
  Tangram::preloadPicture(GameData::difficulty, data->cLevel);
  // For example, level index 17 with 8 buttons per page is on page 17 / 8 = 2, the third page.
  page = data->cLevel / std::max(perpage, 1);  // back from the game, the grid shows this level's page
  sliding_ = true;
  engine::Ref<LevelMenu> self = this;
  engine::Ref<engine::Object> level = all_level, game = all_game;
  const engine::Vec3 gameEnd{0, all_game->transform().localPosition().y, 0};
  const engine::Vec3 levelEnd{-moveX, all_level->transform().localPosition().y, 0};
  // The chosen level is built before the slide, so that the board arrives with its grid and pieces drawn
  // (built on arrival, it popped in after the slide, and the sliding board showed the last level's grid).
  // Its pieces take no press until the board has arrived.
  if (MainScript* screen = gameScreen()) screen->buildLevel();
  data->isUILock = true;
  // Runs about a second later, when the locals of this call are gone, so everything is captured by
  // value and the handles are tested before use. sliding_ is cleared before layoutPages, which
  // applies the new page and any resize that came during the slide.
  auto arrived = [self, level, game, gameEnd, levelEnd, inWorld] {
    if (!self) return;
    self->sliding_ = false;
    GameData* d = GameData::getInstance();
    d->currentScene = sceneIndex::kGame;
    if (!inWorld) {
      if (level) level->transform().setLocalPosition(levelEnd);
      if (game) game->transform().setLocalPosition(gameEnd);
    }
    d->isLock = false;
    d->isUILock = false;
    self->layoutPages();
  };
  if (inWorld) {
    // A screen width in the panels' world units: the canvas maps reference pixels to world units.
    const float screenWorld = moveX * all_level->transform().lossyScale().x;
    const engine::Vec3 lp = all_level->transform().position(), gp = all_game->transform().position();
    engine::Tweens::move(all_level.get(), {lp.x - screenWorld, lp.y, lp.z}, 1.0f)
        .setEase(engine::Ease::OutBounce)
        .setOnComplete(arrived);
    engine::Tweens::move(all_game.get(), {0, gp.y, gp.z}, 1.0f).setEase(engine::Ease::OutBounce);
  } else {
    // The callback hangs on the level panel's tween only, so it runs once per slide. The game
    // panel uses the same duration and easing, which keeps the two moving side by side.
    engine::Tweens::moveLocal(all_level.get(), levelEnd, 1.0f).setEase(engine::Ease::OutBounce).setOnComplete(arrived);
    engine::Tweens::moveLocal(all_game.get(), gameEnd, 1.0f).setEase(engine::Ease::OutBounce);
  }
}

void LevelMenu::backMain() {
  GameData* data = GameData::getInstance();
  if (islock || sliding_ || panelMoving()) return;
  GameManager::getInstance()->playSfx("click");
  if (!all_mainMenu || data->mode == 1) {
    fadeIn(sceneNames::kMainMenuScene);
    return;
  }
  // The reverse of opening: the level panel returns to one width right of centre, the place setUp
  // gave it, while the menu comes back to x = 0.
  const engine::Vec3 levelEnd{moveX, all_level ? all_level->transform().localPosition().y : 0.0f, 0};
  const engine::Vec3 menuEnd{0, all_mainMenu->transform().localPosition().y, 0};
  data->isLock = true;
  engine::Ref<engine::Object> level = all_level, menu = all_mainMenu;
  // Completion is tied to the menu's tween because the menu is known to exist at this point,
  // whereas the level panel may be null and is checked separately.
  engine::Tweens::moveLocal(all_mainMenu.get(), menuEnd, 1.0f)
      .setEase(engine::Ease::OutBounce)
      .setOnComplete([level, menu, levelEnd, menuEnd] {
        GameData* d = GameData::getInstance();
        d->currentScene = sceneIndex::kMainMenu;
        d->isLock = false;
        if (level) level->transform().setLocalPosition(levelEnd);
        if (menu) menu->transform().setLocalPosition(menuEnd);
      });
  if (all_level) engine::Tweens::moveLocal(all_level.get(), levelEnd, 1.0f).setEase(engine::Ease::OutBounce);
}

void LevelMenu::onBackKey() { backMain(); }

void LevelMenu::loadGameScene() { engine::Scenes::loadScene(sceneNames::kGameScene); }
void LevelMenu::loadMainScene() { engine::Scenes::loadScene(sceneNames::kMainMenuScene); }

void LevelMenu::fadeIn(const std::string& sceneName) {
  // An active mask is taken as a fade in progress, so a second request is dropped and cannot load
  // another scene on top of the first.
  if (!mask || mask->object().activeSelf()) return;
  fadeScreenMask<LevelMenu>(*this, *mask, MaskFade::ToBlack, true,
                            [sceneName](LevelMenu& screen) { screen.fadeInOver(sceneName); });
}

void LevelMenu::fadeInOver(const std::string& sceneName) {
  engine::Scenes::loadScene(sceneName);
  GameData::getInstance()->isLock = false;
}

void LevelMenu::fadeOut() {
  if (!mask) return;
  fadeScreenMask<LevelMenu>(*this, *mask, MaskFade::FromBlack, true, [](LevelMenu& screen) { screen.fadeOutOver(); });
}

// fadeIn refuses to start while the mask is active, so the mask has to be hidden once this fade
// ends.
void LevelMenu::fadeOutOver() { hideMask(mask.get()); }

void LevelMenu::OnUpdateTween(float value) { setMaskOpacity(mask.get(), value); }

void LevelMenu::debugtext(const std::string&) {}

}  // namespace Quorvel_tangram
