// The level-complete panel: activation, pop-up and shrink animations, and its three buttons.
#include "screens/win_panel.h"

#include "core/components/tangram.h"
#include "core/game_data.h"
#include "core/scene_names.h"
#include "engine/ease.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "screens/main_script.h"
#include "services/game_manager.h"
#include "services/localization.h"

namespace Quorvel_tangram {

namespace {

engine::Object* bgChild(engine::Object& panel, std::string_view name) {
  engine::Object* bg = panel.findChild(sceneNames::kDialogBody);
  return bg ? bg->findChild(name) : nullptr;
}

}  // namespace

void WinPanel::onEnable() {
  if (engine::Object* title = engine::find("txtComplete"))
    if (auto* label = title->getComponentInChildren<engine::Text>()) label->setText(Localization::Get("levelComplete"));
  GameData* data = GameData::getInstance();
  const std::int32_t last = GameData::totalLevel[GameData::difficulty] - 1;
  btnBack = bgChild(object(), sceneNames::kBackButton);
  if (btnBack) btnBack->setActive(data->cLevel >= last);
  btnConti = bgChild(object(), sceneNames::kNextLevelButton);
  if (btnConti) btnConti->setActive(data->cLevel < last);
  btnRetry = bgChild(object(), sceneNames::kRetryButton);
}

void WinPanel::showHidePanel(std::int32_t) {
  if (!canShow) return;
  engine::Object* bg = object().findChild(sceneNames::kDialogBody);
  if (!bg) return;
  engine::Ref<WinPanel> self = this;
  if (isShowed) {
    engine::Tweens::scale(bg, {0, 0, 0}, kHideSeconds).setEase(engine::Ease::Default).setOnComplete([self] {
      if (self) self->OnHideCompleted();
    });
  } else {
    leaving_ = false;
    bg->transform().setLocalScale({0, 0, 0});
    engine::Tweens::scale(bg, {1, 1, 1}, kShowSeconds)
        .setEase(engine::Ease::OutElastic)
        .setIgnoreTimeScale()
        .setOnComplete([self] {
          if (self) self->OnShowCompleted();
        });
  }
  canShow = false;
}

void WinPanel::OnShowCompleted() {
  isShowed = true;
  canShow = true;
}

void WinPanel::OnHideCompleted() {
  isShowed = false;
  object().setActive(false);
  canShow = true;
  GameData* data = GameData::getInstance();
  if (!data->isWin || leaving_) return;
  if (engine::Object* t = engine::find(sceneNames::kBoardController))
    if (auto* board = t->getComponent<Tangram>()) board->clear(true, false);
  if (engine::Object* game = engine::find(sceneNames::kGamePanel))
    if (engine::Object* parent = game->parent())
      if (auto* screen = parent->getComponent<MainScript>()) screen->refreshView();
}

void WinPanel::OnContinueEventHandler() {
  // A press while the panel shrinks would advance cLevel a second time and skip a level.
  if (!isShowed || !canShow) return;
  GameManager::getInstance()->playSfx("click");
  showHidePanel(0);
  GameData* data = GameData::getInstance();
  if (data->cLevel < GameData::totalLevel[GameData::difficulty] - 1)
    data->cLevel = data->cLevel + 1;
  else
    data->cLevel = 0;
  Tangram::preloadPicture(GameData::difficulty, data->cLevel);
}

void WinPanel::OnRetryEventHandler() {
  GameManager::getInstance()->playSfx("click");
  showHidePanel(0);
}

void WinPanel::OnBackHandler() {
  // Presses during the pop-up or the shrink do nothing. Leaving anyway would slide to level selection
  // with the panel still drawn over it, its dimming swallowing every press on the grid. A way back
  // that loadLevelScene would refuse (isLock) is not started either: the shrink alone would leave the
  // won board with no panel on it.
  GameData* data = GameData::getInstance();
  MainScript* screen = MainScript::registered();
  if (!isShowed || !canShow || data->isLock || !screen) return;
  showHidePanel(0);
  leaving_ = true;
  screen->loadLevelScene();
}

}  // namespace Quorvel_tangram
