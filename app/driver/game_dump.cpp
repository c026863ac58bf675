// The game's dump section: game state, the board's screen rectangle and every piece as a player sees it.
#include "app/driver/game_dump.h"

#include <nlohmann/json.hpp>

#include "app/driver/dump.h"
#include "app/driver/game_pieces.h"
#include "core/game_data.h"
#include "core/scene_names.h"
#include "engine/camera.h"
#include "engine/object.h"

namespace Quorvel_tangram::app {

namespace {

nlohmann::json rectJson(const engine::Rect& r) { return {{"x", r.x}, {"y", r.y}, {"w", r.width}, {"h", r.height}}; }
nlohmann::json pointJson(engine::Vec2 p) { return {p.x, p.y}; }

}  // namespace

void fillGameDump(nlohmann::json& out) {
  GameData* data = GameData::getInstance();
  out["currentScene"] = data->currentScene;
  out["difficulty"] = GameData::difficulty;
  out["cLevel"] = data->cLevel;
  out["isWin"] = data->isWin;
  out["isLock"] = data->isLock;
  out["isUILock"] = data->isUILock;
  out["tipRemain"] = data->tipRemain;
  out["gridSizeX"] = data->gridSizeX;
  out["gridSizeY"] = data->gridSizeY;
  out["levelPass"] = data->levelPass;
  out["bestScore"] = data->bestScore;
  if (engine::Object* board = engine::find(sceneNames::kBoard))
    if (auto r = rectOnScreen(*board)) out["board"] = rectJson(*r);
  nlohmann::json pieces = nlohmann::json::array();
  const engine::CameraMapping cam = engine::CameraMapping::current();
  for (const PieceView& p : currentPieces()) {
    nlohmann::json j;
    j["id"] = p.id;
    j["cell"] = pointJson(p.cell);
    j["target"] = pointJson(p.target);
    // Where the origin lies on screen once the piece sits on its target (a drag moves it by the finger's way).
    const engine::Vec2 targetWorld = gridPointWorld(p.target);
    const engine::Vec3 targetScreen = cam.worldToScreen({targetWorld.x, targetWorld.y, p.originWorld.z});
    j["targetOrigin"] = pointJson({targetScreen.x, targetScreen.y});
    j["origin"] = pointJson(p.originScreen);
    j["depth"] = p.originWorld.z;
    j["bounds"] = rectJson(p.screenBounds);
    j["pickable"] = p.grab.has_value();
    j["grab"] = p.grab ? pointJson(*p.grab) : nlohmann::json();
    pieces.push_back(j);
  }
  out["pieces"] = pieces;
}

void registerGameDump() { registerDumpSection("game", fillGameDump); }

}  // namespace Quorvel_tangram::app
