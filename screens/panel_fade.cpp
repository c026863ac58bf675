// The back key's receiver on the main menu: passes the key to the screen in front; the quit question.
#include "screens/panel_fade.h"

#include "core/game_data.h"
#include "core/scene_names.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "screens/level_menu.h"
#include "screens/main_script.h"
#include "screens/panel_main.h"
#include "services/game_manager.h"
#include "services/localization.h"

namespace Quorvel_tangram {

namespace {

MainScript* gameScreen() {
  if (MainScript* main = MainScript::registered()) return main;
  engine::Object* game = engine::find(sceneNames::kGamePanel);
  return game && game->parent() ? game->parent()->getComponent<MainScript>() : nullptr;
}

LevelMenu* levelScreen() {
  engine::Object* level = engine::find(sceneNames::kLevelPanel);
  return level && level->parent() ? level->parent()->getComponent<LevelMenu>() : nullptr;
}

PanelMain* menuScreen() {
  engine::Object* menu = engine::find(sceneNames::kMainMenuPanel);
  return menu && menu->parent() ? menu->parent()->getComponent<PanelMain>() : nullptr;
}

bool fading(const engine::Ref<engine::Image>& mask) { return mask && engine::Tweens::isTweening(&mask->object()); }

}  // namespace

bool PanelFade::transitionRunning() {
  for (const char* panel : {sceneNames::kMainMenuPanel, sceneNames::kLevelPanel, sceneNames::kGamePanel})
    if (engine::Tweens::isTweening(engine::find(panel))) return true;
  const PanelMain* menu = menuScreen();
  const LevelMenu* levels = levelScreen();
  const MainScript* game = gameScreen();
  return (menu && fading(menu->mask)) || (levels && fading(levels->mask)) || (game && fading(game->mask));
}

void PanelFade::awake() {
  engine::Ref<PanelFade> self = this;
  onMessage(sceneNames::kExitMessage, [self] {
    if (self) self->exit();
  });
}

BackKeyHandler* PanelFade::frontScreen() {
  switch (GameData::getInstance()->currentScene) {
    case sceneIndex::kGame: return gameScreen();
    case sceneIndex::kLevelSelection: return levelScreen();
    default: return menuScreen();
  }
}

void PanelFade::exit() {
  // currentScene changes only when a slide or fade ends, so during one it names the screen being left;
  // isLock cannot tell either, since Continue on the grid clears it mid-slide.
  if (transitionRunning()) return;
  if (BackKeyHandler* screen = frontScreen()) screen->onBackKey();
}

bool PanelFade::asking() const { return quitDialog && quitDialog->activeSelf(); }

void PanelFade::askQuit() {
  if (!quitDialog) {
    confirmQuit();
    return;
  }
  GameManager::getInstance()->playSfx("click");
  // A table without the key answers the key itself; the scene's own wording stays then.
  if (quitText)
    if (const std::string text = Localization::Get("quitTitle"); text != "quitTitle") quitText->setText(text);
  quitDialog->setActive(true);
}

void PanelFade::confirmQuit() {
  if (quitRequested) return;
  quitRequested = true;
  engine::log("quit requested");
  if (quitHandler) quitHandler();
}

void PanelFade::cancelQuit() {
  GameManager::getInstance()->playSfx("click");
  if (quitDialog) quitDialog->setActive(false);
}

}  // namespace Quorvel_tangram
