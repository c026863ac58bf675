// The back key's receiver on the main menu: acts for the screen in front, or asks before quitting.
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
#include "screens/tip_panel.h"
#include "screens/win_panel.h"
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

void PanelFade::exit() {
  // currentScene changes only when a slide or fade ends, so during one it names the screen being left;
  // isLock cannot tell either, since Continue on the grid clears it mid-slide.
  if (transitionRunning()) return;
  GameData* data = GameData::getInstance();
  switch (data->currentScene) {
    case sceneIndex::kGame: {
      // An open hint dialog closes, as its "no" would; while it slides or an advertisement is being
      // fetched or shown, the key does nothing.
      if (engine::Object* tip = engine::find(sceneNames::kHintDialog))
        if (auto* dialog = tip->getComponent<TipPanel>(); dialog && dialog->isShowed) {
          if (dialog->canShow && !dialog->isWaitingForAd()) dialog->noHandler();
          return;
        }
      if (data->isUILock) return;
      // The level-complete panel, while drawn, takes the key as its Back, which does nothing while
      // the panel pops up or shrinks.
      if (engine::Object* panel = engine::find(sceneNames::kWinPanel))
        if (auto* win = panel->getComponent<WinPanel>()) {
          win->OnBackHandler();
          return;
        }
      if (MainScript* screen = gameScreen()) screen->loadLevelScene();
      return;
    }
    case sceneIndex::kLevelSelection:
      if (LevelMenu* levels = levelScreen()) levels->backMain();
      return;
    default:
      if (asking())
        confirmQuit();
      else
        askQuit();
  }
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
