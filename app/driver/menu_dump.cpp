// The "menus" dump section, read from the live level screen, main menu and back-key receiver.
#include "app/driver/menu_dump.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/driver/dump.h"
#include "app/driver/game_pieces.h"
#include "core/game_data.h"
#include "core/scene_names.h"
#include "engine/object.h"
#include "engine/sound_source.h"
#include "engine/widgets.h"
#include "platform/store_links.h"
#include "screens/level_menu.h"
#include "screens/panel_fade.h"
#include "screens/panel_main.h"
#include "services/game_manager.h"

namespace Quorvel_tangram::app {

namespace {

// An object without a rectangle transform gives JSON null, so the caller's key is still present.
nlohmann::json rectJson(const engine::Object& o) {
  auto r = rectOnScreen(o);
  if (!r) return nullptr;
  return {{"x", r->x}, {"y", r->y}, {"w", r->width}, {"h", r->height}};
}

// Clamps to 0..1 before scaling, then rounds: 0.5 gives 127.5 and so 128, and 1.2 gives 255. NaN
// becomes 0, because fmax returns its other argument.
int byte(float v) { return static_cast<int>(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f)); }

// Every value other than the two named scenes, unknown ones included, reads as the main menu.
const char* frontScreen(int currentScene) {
  switch (currentScene) {
    case sceneIndex::kLevelSelection: return "levelSelection";
    case sceneIndex::kGame: return "game";
    default: return "mainMenu";
  }
}

// Two counters run here: i is the place in buttonArray and gives the number and the solved state,
// while k counts only the buttons on the grid and gives the page. Skipped buttons therefore leave
// gaps in the numbers but not in the pages.
nlohmann::json levelButtons(const LevelMenu& menu) {
  nlohmann::json list = nlohmann::json::array();
  GameData* data = GameData::getInstance();
  const int d = GameData::difficulty;
  int k = 0;
  for (std::size_t i = 0; i < menu.buttonArray.size(); ++i) {
    const engine::Object* b = menu.buttonArray[i].get();
    if (!b || b->parent() != menu.btnParent.get()) continue;  // off the grid for this difficulty
    nlohmann::json j;
    j["number"] = static_cast<int>(i) + 1;
    j["name"] = b->name();
    const engine::Object* text = b->findChild("Text");
    const auto* label = text ? text->getComponent<engine::Text>() : nullptr;
    // A disabled label reads as an empty string, the same as a button without a "Text" child.
    j["text"] = label && label->enabled() ? label->text() : "";
    if (const auto* image = b->getComponent<engine::Image>()) {
      const engine::Color c = image->color();
      j["color"] = {byte(c.r), byte(c.g), byte(c.b)};
    }
    // Both indices are checked before levelStates is read, so a difficulty or level without stored
    // state counts as unsolved. Only the value 1 means solved.
    const bool solved = d >= 0 && d < static_cast<int>(data->levelStates.size()) && i < data->levelStates[d].size() &&
                        data->levelStates[d][i] == 1;
    j["solved"] = solved;
    const engine::Object* lock = b->findChild("lock");
    const auto* lockImage = lock ? lock->getComponent<engine::Image>() : nullptr;
    // Taken from the lock picture being enabled, so it tells what the button displays rather than
    // working out the locking rule again.
    j["locked"] = lockImage && lockImage->enabled();
    // With perpage 20, k = 19 is on page 0 and k = 20 on page 1. The lower limit of 1 prevents a
    // division by zero.
    j["page"] = k / std::max(menu.perpage, 1);
    j["shown"] = b->activeInHierarchy();
    j["rect"] = b->activeInHierarchy() ? rectJson(*b) : nlohmann::json();
    list.push_back(j);
    ++k;
  }
  return list;
}

}  // namespace

// The chooser, page and level keys are written only when the level panel is found and its parent
// carries a LevelMenu; otherwise they are absent, not null.
void fillMenuDump(nlohmann::json& out) {
  GameData* data = GameData::getInstance();
  out["frontScreen"] = frontScreen(data->currentScene);
  out["currentScene"] = data->currentScene;
  out["difficulty"] = GameData::difficulty;
  out["isLock"] = data->isLock;
  if (engine::Object* level = engine::find(sceneNames::kLevelPanel))
    if (LevelMenu* menu = level->parent() ? level->parent()->getComponent<LevelMenu>() : nullptr) {
      const engine::Object* middle = menu->difficultPanel.get();
      // The chooser covers the grid while its centre is on the screen's height.
      out["chooserShown"] =
          middle && middle->activeInHierarchy() && std::fabs(middle->transform().localPosition().y) < 960.0f;
      out["page"] = menu->page;
      out["pages"] = menu->pages;
      out["enableLock"] = menu->enableLock;
      out["levels"] = levelButtons(*menu);
    }
  nlohmann::json toggles = nlohmann::json::object();
  // A switch that is not found is left out of the object. "muted" repeats isOn because a switch
  // that is on means silence.
  for (const char* name : {sceneNames::kMusicToggle, sceneNames::kSfxToggle})
    if (engine::Object* o = engine::find(name))
      if (auto* t = o->getComponent<engine::Toggle>()) toggles[name] = {{"isOn", t->isOn()}, {"muted", t->isOn()}};
  out["toggles"] = toggles;
  // A non-zero isSoundOn is reported as muted, the reverse of what its name suggests; isSfxOn is
  // read the same way below.
  out["musicMuted"] = data->isSoundOn != 0;
  // inited is tested first, so the dump does not ask for the manager before it has been set up.
  const engine::SoundSource* music = GameManager::inited ? GameManager::getInstance()->bgMusic.get() : nullptr;
  out["musicPlaying"] = music && music->isPlaying();
  out["sfxMuted"] = data->isSfxOn != 0;
  engine::Object* fade = engine::find(sceneNames::kBackKeyReceiver);
  PanelFade* receiver = fade ? fade->getComponent<PanelFade>() : nullptr;
  out["quitConfirmation"] = receiver && receiver->asking();
  out["quitRequested"] = PanelFade::quitRequested;
  out["storeRequests"] = platform::UrlOpener::requests();
}

// A second call replaces the entry under the same key, so the section is not written twice.
void registerMenuDump() { registerDumpSection("menus", fillMenuDump); }

}  // namespace Quorvel_tangram::app
