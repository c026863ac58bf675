// The back key by active scene: back one screen by a scene load, or the main menu's receiver decides.
#include "services/back_key_route.h"

#include <strings.h>

#include <string>

#include "core/scene_names.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "platform/leaderboard.h"
#include "services/game_manager.h"

namespace Quorvel_tangram {

namespace {

bool sameSceneName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

void routeBackKey() {
  if (!engine::Input::getKeyDown(engine::Key::Back)) return;
  // A platform screen (leaderboard, achievements) over the game takes the back key itself, as the
  // phone's own screens do; the game does not see it.
  if (platform::LeaderboardService::instance().ownsBackKey()) return;
  engine::Time::setTimeScale(1.0f);
  const std::string scene = engine::Scenes::activeSceneName();
  engine::log(scene);
  if (sameSceneName(scene, sceneNames::kGameScene)) {
    GameManager::getInstance()->stopAllSFX();
    engine::Scenes::loadScene(sceneNames::kLevelMenuScene, engine::LoadMode::Single);
  } else if (sameSceneName(scene, sceneNames::kLevelMenuScene)) {
    GameManager::getInstance()->stopAllSFX();
    engine::Scenes::loadScene(sceneNames::kMainMenuScene, engine::LoadMode::Single);
  } else if (sameSceneName(scene, sceneNames::kMainMenuScene)) {
    // With the screens side by side the active scene stays "MainMenu"; its receiver asks the screen in front.
    if (engine::Object* fade = engine::find(sceneNames::kBackKeyReceiver)) fade->sendMessage(sceneNames::kExitMessage);
  }
}

}  // namespace Quorvel_tangram
