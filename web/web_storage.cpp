// The game's side of the shared saved data: records in, changes out, other tabs' progress shown.
#include "web/web_storage.h"

#include <emscripten.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/game_data.h"
#include "core/scene_names.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/prefs_database.h"
#include "screens/level_menu.h"
#include "web/web_page.h"

namespace Quorvel_tangram::web {

namespace {

using engine::PrefsChange;

// What the page script handed over for this call (Module.tangramStorageInbox), parsed.
nlohmann::json takeInbox() {
  const int size = EM_ASM_INT({ return lengthBytesUTF8(Module.tangramStorageInbox || "") + 1; });
  std::string text(static_cast<std::size_t>(size), '\0');
  EM_ASM({ stringToUTF8(Module.tangramStorageInbox || "", $0, $1); }, text.data(), size);
  text.resize(static_cast<std::size_t>(size - 1));
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) engine::logError("web: the saved data came in a form the game cannot read; ignored");
  return j;
}

// The progress keys: these only go up, whichever tab or build wrote them.
bool isProgressKey(const std::string& key) {
  static const std::unordered_set<std::string> keys = [] {
    std::unordered_set<std::string> out;
    for (int d = 0; d < GameData::kDifficulties; ++d) {
      out.insert(GameData::levelPassedKey(d));
      for (int l = 0; l < GameData::totalLevel[d]; ++l) out.insert(GameData::levelStateKey(d, l));
    }
    return out;
  }();
  return keys.count(key) != 0;
}

// One record of the shared store, [key, value, raise] or [key] for a key that is gone, as a change; nothing
// (with a log line) for a record the game cannot read, which is left in the store as it is.
std::optional<std::pair<std::string, PrefsChange>> changeOf(const nlohmann::json& r) {
  if (!r.is_array() || r.empty() || !r[0].is_string() || r[0].get<std::string>().empty()) {
    engine::logError("web: a saved record without a key is ignored: " + r.dump());
    return std::nullopt;
  }
  std::string key = r[0].get<std::string>();
  if (r.size() == 1) return std::make_pair(std::move(key), PrefsChange{PrefsChange::Kind::Delete, 0, {}});
  const nlohmann::json& v = r[1];
  const bool raise = r.size() > 2 && r[2].is_boolean() && r[2].get<bool>();
  if (v.is_number_integer())
    return std::make_pair(
        std::move(key),
        PrefsChange{raise ? PrefsChange::Kind::RaiseInt : PrefsChange::Kind::SetInt, v.get<std::int64_t>(), {}});
  if (v.is_string() && !raise)
    return std::make_pair(std::move(key), PrefsChange{PrefsChange::Kind::SetText, 0, v.get<std::string>()});
  engine::logError("web: the saved key \"" + key + "\" holds a value the game cannot read (" + v.dump() +
                   "); left as it is, the game reads its default");
  return std::nullopt;
}

void storeChange(std::string_view key, const PrefsChange& c);

// Adopts records into the game's database; returns how many were taken. A raised number lower than this
// tab's own (another tab raised it from an older view, before it heard of this one's) is raised back in
// the shared store.
int adoptRecords(const nlohmann::json& records) {
  if (!records.is_array()) return 0;
  engine::Prefs& prefs = engine::Prefs::instance();
  int taken = 0;
  for (const nlohmann::json& r : records) {
    auto c = changeOf(r);
    if (!c) continue;
    prefs.adopt(c->first, c->second);
    ++taken;
    if (c->second.kind == PrefsChange::Kind::RaiseInt && prefs.getInt(c->first, 0) > c->second.number) {
      engine::log("web: \"" + c->first + "\" is higher here than another tab stored; stored again");
      storeChange(c->first, c->second);
    }
  }
  return taken;
}

// The earlier page kept the whole database file: its keys join the shared store once, where a key is
// absent, and raised where it is progress. A damaged file is left in the browser untouched.
void carryOverEarlierFile(const std::string& file) {
  engine::SqliteDatabase old;
  if (old.open(file, engine::SqliteDatabase::Access::ReadOnly) != SQLITE_OK) {
    engine::logError("web: the saved data of the earlier page is damaged (" + old.lastError() +
                     "); it stays in the browser as it was, and the game plays on without it");
    // Marked as carried over with nothing: a damaged file does not mend, and is not read at every start.
    EM_ASM({ Module.tangramMigrateStorage("[]"); });
    return;
  }
  engine::SqliteStatement rows = old.prepare("SELECT key, value FROM prefs");
  nlohmann::json items = nlohmann::json::array();
  engine::Prefs& prefs = engine::Prefs::instance();
  while (rows.ok() && rows.step() == SQLITE_ROW) {
    const std::string key = rows.columnText(0);
    const bool number = rows.columnType(1) == SQLITE_INTEGER;
    const bool text = rows.columnType(1) == SQLITE_TEXT;
    if (key.empty() || (!number && !text)) continue;
    const bool raise = number && isProgressKey(key);
    if (raise)
      prefs.adopt(key, {PrefsChange::Kind::RaiseInt, rows.columnInt64(1), {}});
    else if (!prefs.hasKey(key))
      prefs.adopt(key, number ? PrefsChange{PrefsChange::Kind::SetInt, rows.columnInt64(1), {}}
                              : PrefsChange{PrefsChange::Kind::SetText, 0, rows.columnText(1)});
    if (number)
      items.push_back({key, rows.columnInt64(1), raise});
    else
      items.push_back({key, rows.columnText(1), false});
  }
  if (!rows.ok()) {
    engine::logError("web: the saved data of the earlier page holds no settings (" + old.lastError() +
                     "); it stays in the browser as it was");
    EM_ASM({ Module.tangramMigrateStorage("[]"); });
    return;
  }
  EM_ASM({ Module.tangramMigrateStorage(UTF8ToString($0)); }, items.dump().c_str());
}

// Sends one change of the game to the shared store (the prefs' change listener). A raise goes as the value
// this tab holds after it: the store then needs no read before the write.
void storeChange(std::string_view key, const PrefsChange& c) {
  const std::string k(key);
  const double number =
      c.kind == PrefsChange::Kind::RaiseInt ? double(engine::Prefs::instance().getInt(key, 0)) : double(c.number);
  EM_ASM({ Module.tangramStoreChange(UTF8ToString($0), $1, $2, UTF8ToString($3)); }, k.c_str(), int(c.kind), number,
         c.text.c_str());
}

// Progress another tab stored: solved levels and open levels only go up, so this tab's view is raised to
// the store's and the level grid, when it is in front, is drawn again.
void showStoredProgress() {
  GameData* data = GameData::getInstance();
  if (static_cast<int>(data->levelPass.size()) < GameData::kDifficulties ||
      static_cast<int>(data->levelStates.size()) < GameData::kDifficulties)
    return;  // not loaded yet: the start-up load reads it all
  engine::Prefs& prefs = engine::Prefs::instance();
  bool changed = false;
  for (int d = 0; d < GameData::kDifficulties; ++d) {
    const int passed = prefs.getInt(GameData::levelPassedKey(d), 0);
    if (passed > data->levelPass[d]) data->levelPass[d] = passed, changed = true;
    for (int l = 0; l < static_cast<int>(data->levelStates[d].size()); ++l) {
      if (data->levelStates[d][l] != 1 && prefs.getInt(GameData::levelStateKey(d, l), 0) == 1)
        data->levelStates[d][l] = 1, changed = true;
    }
  }
  if (!changed) return;
  data->bestScore = data->countSolved();
  engine::Object* panel = engine::find(sceneNames::kLevelPanel);
  LevelMenu* menu = panel && panel->parent() ? panel->parent()->getComponent<LevelMenu>() : nullptr;
  if (!menu) return;
  menu->showProgress();
  // The grid is rebuilt as a difficulty's button rebuilds it, but only while the level screen is in front
  // and still: a slide or a level on its way keeps the grid it has, and the next return to it rebuilds it.
  if (data->currentScene == sceneIndex::kLevelSelection && !data->isLock && !menu->panelMoving()) menu->refreshView();
}

}  // namespace

void adoptOutsideRecords() {
  if (adoptRecords(takeInbox()) == 0) return;
  showStoredProgress();
  notePageNews();
}

void openStorage() {
  EM_ASM({ Module.tangramOpenStorage(UTF8ToString($0)); }, kDataDir);
}

void joinSharedStorage() {
  const nlohmann::json in = takeInbox();
  if (in.is_object()) {
    const int taken = adoptRecords(in.value("records", nlohmann::json::array()));
    engine::log("web: " + std::to_string(taken) + " saved keys read");
    const std::string legacy = in.value("legacy", std::string());
    if (!legacy.empty()) carryOverEarlierFile(legacy);
  }
  engine::Prefs::setChangeListener(storeChange);
}

}  // namespace Quorvel_tangram::web

extern "C" {

/// Keys another tab stored, or the whole store read again when the tab is shown: the records wait in the
/// page's inbox.
EMSCRIPTEN_KEEPALIVE void tangramStorageOutside() { Quorvel_tangram::web::adoptOutsideRecords(); }

/// The browser will not keep the saved data (IndexedDB does not open, or refuses a write): the player is told
/// that new progress lasts only as long as the page. Called once the game runs, so its store is open.
EMSCRIPTEN_KEEPALIVE void tangramStorageTrouble() {
  engine::Prefs::reportStorageTrouble();
  Quorvel_tangram::web::notePageNews();  // the notice shows on a frame, and the page may be resting
}
}
