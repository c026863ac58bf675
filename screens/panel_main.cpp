// The main menu: start steps, buttons by name, the sound toggles, the slide to level selection, fades.
#include "screens/panel_main.h"

#include "ads/ad_mgr.h"
#include "ads/main_thread_queue.h"
#include "core/game_data.h"
#include "core/scene_names.h"
#include "engine/ease.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/screen_layout.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "platform/store_links.h"
#include "screens/level_menu.h"
#include "screens/mask_fade.h"
#include "screens/panel_fade.h"
#include "services/const.h"
#include "services/game_manager.h"

namespace Quorvel_tangram {

void PanelMain::onEnable() { all_mainMenu = engine::find(sceneNames::kMainMenuPanel); }

void PanelMain::start() {
  GameData* data = GameData::getInstance();
  GameManager::getInstance()->init();
  // The menu starts in front. Loaded again after a fade from the game or level screen, the state
  // would otherwise still name the screen that faded out, and the back key would act for it.
  data->currentScene = sceneIndex::kMainMenu;
  fadeOut();
  // A slide moves by the screen's width, which a resize or a rotation changes.
  auto readWidth = [this] {
    if (all_mainMenu && all_mainMenu->parent())
      if (auto* rect = all_mainMenu->parent()->getComponent<engine::RectTransform>()) {
        corners = rect->localCorners();
        moveX = corners[3].x - corners[0].x;
      }
  };
  readWidth();
  onMessage(std::string(engine::kScreenLayoutMessage), readWidth);
  // Setting a toggle reports to OnToggle like a player's change would.
  if (toggleMusic) toggleMusic->setIsOn(data->isSoundOn == 1);
  if (toggleSFX) toggleSFX->setIsOn(data->isSfxOn == 1);
  // The background music starts with the menu unless the player switched it off (the switch just
  // read); a menu loaded again does not restart music already playing.
  GameManager::getInstance()->startMenuMusic();
  Pellor::MainThreadQueue::Init();
  Pellor::AdMgr::instance()->Init();
  if (!all_level) engine::Scenes::loadScene(sceneNames::kLevelMenuScene, engine::LoadMode::Additive);
}

void PanelMain::OnClick(engine::Object& g) {
  GameData* data = GameData::getInstance();
  if (data->isLock) return;
  GameManager* manager = GameManager::getInstance();
  const std::string& name = g.name();
  if (name == sceneNames::kStartButton) {
    manager->playSfx("click");
    if (data->mode == 1)
      fadeIn("levelMenu");
    else
      goToLevels();
  } else if (name == "btnMore") {
    manager->playSfx("click");
    if (!platform::isWindowsPhone8()) platform::UrlOpener::open(platform::StoreLinks::moreGamesUrl);
  } else if (name == "btnReview") {
    manager->playSfx("click");
    platform::UrlOpener::open(platform::StoreLinks::reviewUrl(Const::appid));
  } else if (name == "btnGC") {
    manager->playSfx("click");
    manager->ShowLeaderboard();
  }
}

void PanelMain::goToLevels() {
  GameData* data = GameData::getInstance();
  all_level = engine::find(sceneNames::kLevelPanel);
  if (!all_level) {
    engine::logWarning("PanelMain: level selection is not loaded yet");
    return;
  }
  engine::Object* root = all_level.get();
  while (root->parent()) root = root->parent();
  root->setActive(true);
  data->isLock = true;
  if (engine::Object* screen = all_level->parent())
    if (auto* levels = screen->getComponent<LevelMenu>()) levels->refreshLevel();
  engine::Tweens::moveLocal(all_level.get(), {0, all_level->transform().localPosition().y, 0}, 1.0f)
      .setEase(engine::Ease::OutBounce)
      .setOnComplete([] { GameData::getInstance()->currentScene = sceneIndex::kLevelSelection; });
  if (all_mainMenu)
    engine::Tweens::moveLocal(all_mainMenu.get(), {-moveX, all_mainMenu->transform().localPosition().y, 0}, 1.0f)
        .setEase(engine::Ease::OutBounce);
}

void PanelMain::OnToggle(engine::Toggle& toggle) {
  GameData* data = GameData::getInstance();
  GameManager* manager = GameManager::getInstance();
  engine::Prefs& prefs = engine::Prefs::instance();
  const std::string& name = toggle.object().name();
  if (name == sceneNames::kMusicToggle) {
    data->isSoundOn = toggle.isOn() ? 1 : 0;
    if (toggle.isOn())
      manager->stopBGMusic();
    else
      manager->playMusic("bgmusic", false);
    prefs.setInt("sound", data->isSoundOn);
  } else if (name == sceneNames::kSfxToggle) {
    data->isSfxOn = toggle.isOn() ? 1 : 0;
    if (toggle.isOn()) manager->stopAllSFX();
    prefs.setInt("sfx", data->isSfxOn);
    if (sfxInited) manager->playSfx("click");
    sfxInited = true;
  }
}

void PanelMain::fadeIn(const std::string& sceneName) {
  if (!mask || mask->object().activeSelf()) return;
  fadeScreenMask<PanelMain>(*this, *mask, MaskFade::ToBlack, false,
                            [sceneName](PanelMain& screen) { screen.fadeInOver(sceneName); });
}

void PanelMain::fadeInOver(const std::string& sceneName) { engine::Scenes::loadScene(sceneName); }

void PanelMain::fadeOut() {
  if (!mask) return;
  fadeScreenMask<PanelMain>(*this, *mask, MaskFade::FromBlack, false, [](PanelMain& screen) { screen.fadeOutOver(); });
}

void PanelMain::fadeOutOver() { hideMask(mask.get()); }

void PanelMain::OnUpdateTween(float value) { setMaskOpacity(mask.get(), value); }

void PanelMain::onBackKey() {
  // The confirmation lives on the back key's receiver, over every screen of the menu scene.
  engine::Object* holder = engine::find(sceneNames::kBackKeyReceiver);
  PanelFade* receiver = holder ? holder->getComponent<PanelFade>() : nullptr;
  if (!receiver) return;
  // Back dismisses a question, as a player expects; quitting stays a deliberate press of "yes".
  if (receiver->asking())
    receiver->cancelQuit();
  else
    receiver->askQuit();
}

}  // namespace Quorvel_tangram
