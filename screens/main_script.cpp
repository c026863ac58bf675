// The game screen controller's operations: start, labels, restart, win, fades and the way back.
#include "screens/main_script.h"

#include <algorithm>

#include "core/game_data.h"
#include "core/scene_names.h"
#include "engine/ease.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/screen_layout.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "screens/mask_fade.h"
#include "screens/panel_fade.h"
#include "screens/tip_panel.h"
#include "screens/win_panel.h"
#include "services/game_manager.h"
#include "services/localization.h"

namespace Quorvel_tangram {

namespace {

// Searches anew on each call and yields nullptr when the object or its component is absent, so
// callers test the result.
Tangram* board() {
  engine::Object* o = engine::find(sceneNames::kBoardController);
  return o ? o->getComponent<Tangram>() : nullptr;
}

void setLabel(engine::Object* o, const std::string& text) {
  if (!o) return;
  if (auto* label = o->getComponentInChildren<engine::Text>()) label->setText(text);
}

}  // namespace

void MainScript::start() {
  refreshView();
  all_game = engine::find(sceneNames::kGamePanel);
  all_level = engine::find(sceneNames::kLevelPanel);
  // The panel waits one screen width aside, which a resize or a rotation changes.
  auto readWidth = [this] {
    if (all_game && all_game->parent())
      if (auto* rect = all_game->parent()->getComponent<engine::RectTransform>()) {
        corners = rect->localCorners();
        moveX = corners[3].x - corners[0].x;
      }
  };
  readWidth();
  onMessage(std::string(engine::kScreenLayoutMessage), readWidth);
  if (all_level) {
    if (all_game) all_game->transform().setLocalPosition({moveX, all_game->transform().localPosition().y, 0});
  } else {
    init();
  }
  GameData::getInstance()->main = this;
}

void MainScript::init() {
  GameData::getInstance()->currentScene = sceneIndex::kGame;
  buildLevel();
}

void MainScript::buildLevel() {
  if (Tangram* t = board()) t->initGame();
  refreshView();
}

void MainScript::refreshView() {
  GameData* data = GameData::getInstance();
  setLabel(engine::find("btnTip1"), std::to_string(data->tipRemain));
  setLabel(engine::find("lb_level"), std::to_string(data->cLevel + 1));
  // "Expert · Level" over the number: the same number is played on every difficulty.
  if (engine::Object* heading = engine::find(sceneNames::kLevelHeading))
    if (auto* label = heading->getComponent<engine::Text>()) {
      const std::int32_t d = std::clamp(GameData::difficulty, 0, GameData::kDifficulties - 1);
      label->setText(levelHeading(Localization::Get(sceneNames::kDifficultyButtons[d]), Localization::Get("level")));
    }
  engine::Object* time = engine::find("timeTxt");
  timeTxt = time ? time->getComponent<engine::Text>() : nullptr;
  if (engine::Object* ins = engine::find("lb_ins"))
    if (auto* label = ins->getComponent<engine::Text>()) label->setText(Localization::Get("lb_ins"));
}

std::string MainScript::levelHeading(const std::string& difficultyName, const std::string& levelWord) {
  return difficultyName + " \u00b7 " + levelWord;
}

void MainScript::OnRetryClick() {
  // Continue on the grid clears isLock while the board still slides in.
  if (GameData::getInstance()->isLock || PanelFade::transitionRunning()) return;
  GameManager::getInstance()->playSfx("click");
  if (Tangram* t = board()) t->clear(true, false);
}

// The limits are inclusive: timeCount 110 gives e = 10 and grade 3, 108 gives 12 and 2, 95 gives
// 25 and 1, 89 gives 31 and 0.
std::int32_t MainScript::starGrade() const {
  const std::int32_t e = 120 - timeCount;
  if (e <= 10) return 3;
  if (e <= 15) return 2;
  if (e <= 30) return 1;
  return 0;
}

void MainScript::gameWin() {
  GameManager* manager = GameManager::getInstance();
  GameData* data = GameData::getInstance();
  manager->playSfx("win");
  manager->showInterestitial();
  data->isWin = true;
  const std::int32_t grade = starGrade();
  // The panel is optional: without it the win is still recorded and submitted below.
  if (panelWin) {
    panelWin->setActive(true);
    winpanel = panelWin->getComponent<WinPanel>();
    if (winpanel) winpanel->showHidePanel(grade);
  }
  // levelPassed, the solved key and bestScore, with a log line instead of a fault when the stored
  // progress was never loaded.
  data->recordWin();
  manager->submitGameCenter();
}

void MainScript::buttonHandler(engine::Object& control) {
  GameManager::getInstance()->playSfx("click");
  if (control.name() == sceneNames::kToMainMenuButton)
    fadeIn(sceneNames::kMainMenuScene);
  else if (control.name() == sceneNames::kToLevelsButton)
    fadeIn(sceneNames::kLevelMenuScene);
}

void MainScript::loadMainScene() {
  if (engine::Object* particle = engine::find("particle")) particle->setActive(false);
  engine::Scenes::loadScene(sceneNames::kMainMenuScene);
}

void MainScript::loadLevelScene() {
  GameData* data = GameData::getInstance();
  // Continue on the grid clears isLock in the middle of its slide; a way back started then would end
  // after the game's arrival and leave level selection named in front of the game.
  if (data->isLock || PanelFade::transitionRunning()) return;
  GameManager::getInstance()->playSfx("click");
  all_level = engine::find(sceneNames::kLevelPanel);
  if (!all_level) {
    engine::Scenes::loadScene(sceneNames::kLevelMenuScene);
    return;
  }
  data->isLock = true;
  const engine::Vec3 gameEnd{moveX, all_game ? all_game->transform().localPosition().y : 0.0f, 0};
  const engine::Vec3 levelEnd{0, all_level->transform().localPosition().y, 0};
  // The level screen's controller rebuilds its buttons and resets the per-level state (isLock too).
  if (engine::Object* levelParent = all_level->parent()) levelParent->sendMessage(sceneNames::kRefreshViewMessage);
  engine::Ref<engine::Object> level = all_level;
  engine::Ref<MainScript> self = this;
  engine::Tweens::moveLocal(all_level.get(), levelEnd, 1.0f)
      .setDelay(0.4f)
      .setEase(engine::Ease::OutBounce)
      .setOnComplete([self, level, levelEnd, gameEnd] {
        GameData::getInstance()->currentScene = sceneIndex::kLevelSelection;
        if (level) level->transform().setLocalPosition(levelEnd);
        if (self && self->all_game) self->all_game->transform().setLocalPosition(gameEnd);
      });
  all_game = engine::find(sceneNames::kGamePanel);
  if (all_game) {
    data->isLock = true;
    engine::Tweens::moveLocal(all_game.get(), gameEnd, 1.0f)
        .setDelay(0.4f)
        .setEase(engine::Ease::OutBounce)
        .setOnComplete([] { GameData::getInstance()->isLock = false; });
  }
  if (Tangram* t = board()) t->clear(false, false);
}

void MainScript::onBackKey() {
  // An open hint dialog closes, as its "no" would; while it slides or an advertisement is being
  // fetched or shown, the key does nothing.
  if (engine::Object* tip = engine::find(sceneNames::kHintDialog))
    if (auto* dialog = tip->getComponent<TipPanel>(); dialog && dialog->isShowed) {
      if (dialog->canShow && !dialog->isWaitingForAd()) dialog->noHandler();
      return;
    }
  if (GameData::getInstance()->isUILock) return;
  // The level-complete panel, while drawn, takes the key as its Back, which does nothing while the
  // panel pops up or shrinks.
  if (engine::Object* panel = engine::find(sceneNames::kWinPanel))
    if (auto* win = panel->getComponent<WinPanel>()) {
      win->OnBackHandler();
      return;
    }
  loadLevelScene();
}

// The cast yields nullptr both when nothing is registered and when the registered screen is of
// another class.
MainScript* MainScript::registered() { return dynamic_cast<MainScript*>(GameData::getInstance()->main.get()); }

void MainScript::fadeIn(const std::string& sceneName) {
  // An active mask stands for a running fade: startMaskFade activates it and hideMask deactivates
  // it after a fade from black. After a fade to black it stays active, covering the screen until
  // the new scene replaces it.
  if (!mask || mask->object().activeSelf()) return;
  // sceneName is captured by value because the fade ends long after the caller's string may be
  // gone.
  fadeScreenMask<MainScript>(*this, *mask, MaskFade::ToBlack, false,
                             [sceneName](MainScript& screen) { screen.fadeInOver(sceneName); });
}

void MainScript::fadeInOver(const std::string& sceneName) { engine::Scenes::loadScene(sceneName); }

void MainScript::fadeOut() {
  if (!mask) return;
  fadeScreenMask<MainScript>(*this, *mask, MaskFade::FromBlack, false,
                             [](MainScript& screen) { screen.fadeOutOver(); });
}

// Deactivating the mask is also what lets a later fadeIn pass its check.
void MainScript::fadeOutOver() { hideMask(mask.get()); }

void MainScript::OnUpdateTween(float value) { setMaskOpacity(mask.get(), value); }

}  // namespace Quorvel_tangram
