// The single-mode host's press and win handling.
#include "screens/test_game.h"

#include "core/components/tangram.h"
#include "core/game_data.h"
#include "core/scene_names.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/renderers.h"
#include "services/game_manager.h"

namespace Quorvel_tangram {

void TestGame::awake() {
  // Nothing in this class turns the host white again until the next press.
  onMessage(sceneNames::kWinMessage, [this] { setColour(engine::Color::red()); });
}

void TestGame::start() { GameManager::getInstance()->init(); }

void TestGame::setColour(engine::Color c) {
  if (auto* renderer = object().getComponent<engine::MeshRenderer>()) renderer->material().setColor("_Color", c);
}

// The colour is reset before the board is looked up, so with no board in the scene a press still
// turns the host white but leaves difficulty and cLevel as they were.
void TestGame::press() {
  setColour(engine::Color::white());
  engine::Object* host = engine::find(sceneNames::kBoardController);
  Tangram* board = host ? host->getComponent<Tangram>() : nullptr;
  if (!board) return;
  board->onlyClear();
  // initSingleMode takes no arguments, so the chosen level is put in GameData first; the picture
  // is preloaded for the same cLevel.
  GameData::difficulty = 0;
  GameData::getInstance()->cLevel = engine::Random::global().range(0, GameData::totalLevel[0]);
  Tangram::preloadPicture(0, GameData::getInstance()->cLevel);
  board->initSingleMode();
}

}  // namespace Quorvel_tangram
