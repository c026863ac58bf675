// GameData: creation, per-level reset, level line loading with checked members, progress rules.
#include "core/game_data.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"

namespace Quorvel_tangram {

using nlohmann::json;

GameData* GameData::getInstance() {
  if (!instance) instance = std::make_unique<GameData>();
  return instance.get();
}

void GameData::resetForTests() {
  instance.reset();
  lastWindow.clear();
  totalLevel = {88, 72, 64, 48, 48};
  difficulty = 0;
  shrink = 0.15f;
}

void GameData::resetData() {
  isLock = false;
  isUILock = false;
  isWin = false;
  isfail = false;
  engine::Prefs& prefs = engine::Prefs::instance();
  tipRemain = prefs.getInt("tipRemain", 3);
  tickStartTime = prefs.getString("tipStart", "0");
  currentStartPoses = {};
  polyBounds = {};
  polyPosArr = {};
  tipUsed = 0;
}

std::int32_t GameData::GetSystemLaguage() const { return 0; }

namespace {

// What one level line holds, read in full before any field of GameData changes.
struct ParsedLevel {
  std::shared_ptr<json> tree;
  std::int32_t gridX = 0;
  std::int32_t gridY = 0;
  std::vector<std::vector<Vec2>> outlines;
  std::vector<Vec2> targets;
};

// Sixteen times the largest shipped level file (64 KB): a line of a thousand bytes a level, a few hundred
// levels. Larger is no level file, and reading it whole for every level's set-up would stall the game.
constexpr engine::SizeLimit kLevelFileLimit{1u << 20, "a level file"};

// Grid sizes beyond this are not a puzzle a phone can show; they would only allocate.
constexpr std::int32_t kMaxGridSize = 1000;

std::optional<float> readFloat(const json& obj, const char* key) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return std::nullopt;
  const float v = it->get<float>();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::int32_t> readGridSize(const json& obj, const char* key) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  if (!(v >= 1.0 && v <= kMaxGridSize) || v != std::floor(v)) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// Parses one level line; on bad content returns the reason.
std::variant<ParsedLevel, std::string> parseLevelLine(const std::string& line) {
  ParsedLevel level;
  level.tree = std::make_shared<json>(json::parse(line, nullptr, /*allow_exceptions=*/false));
  const json& root = *level.tree;
  if (root.is_discarded()) return std::string("the line is not JSON");
  if (!root.is_object()) return std::string("the line is not a JSON object");

  auto b = root.find("b");
  if (b == root.end() || !b->is_array() || b->size() < 3) return std::string("member \"b\" is not an array of three");
  const auto gx = readGridSize((*b)[2], "x");
  const auto gy = readGridSize((*b)[2], "y");
  if (!gx || !gy) return std::string("\"b\"[2] has no whole \"x\" and \"y\" from 1 to 1000");
  level.gridX = *gx;
  level.gridY = *gy;

  auto p = root.find("p");
  if (p == root.end() || !p->is_array()) return std::string("member \"p\" is not an array");
  if (p->empty()) return std::string("member \"p\" holds no piece");
  for (std::size_t i = 0; i < p->size(); ++i) {
    const json& piece = (*p)[i];
    const std::string which = "piece " + std::to_string(i);
    if (!piece.is_object()) return which + " is not an object";
    auto v = piece.find("v");
    if (v == piece.end() || !v->is_array()) return which + " has no \"v\" array";
    std::vector<Vec2> outline;
    for (std::size_t j = 0; j < v->size(); ++j) {
      const auto x = readFloat((*v)[j], "x");
      const auto y = readFloat((*v)[j], "y");
      if (!x || !y) return which + " point " + std::to_string(j) + " has no numeric \"x\" and \"y\"";
      const Vec2 pt(*x, *y);
      // A point repeating the one kept before it is dropped; the closing point repeats the first, not
      // its predecessor, so it stays.
      if (outline.empty() || !(pt == outline.back())) outline.push_back(pt);
    }
    if (outline.size() < 2 || !(outline.front() == outline.back())) {
      return which + " outline is not closed (its last point must repeat its first)";
    }
    std::set<std::pair<float, float>> distinct;
    for (const Vec2& pt : outline) distinct.insert({pt.x, pt.y});
    if (distinct.size() < 3) return which + " outline has fewer than three distinct points";
    const json* o = piece.contains("o") ? &piece["o"] : nullptr;
    const auto ox = o ? readFloat(*o, "x") : std::nullopt;
    const auto oy = o ? readFloat(*o, "y") : std::nullopt;
    if (!ox || !oy) return which + " has no target \"o\" with numeric \"x\" and \"y\"";
    level.outlines.push_back(std::move(outline));
    level.targets.push_back({*ox, *oy});
  }
  return level;
}

}  // namespace

bool GameData::init() {
  const std::string resource = "Tangram/" + std::to_string(difficulty);
  const std::string where = "GameData.init: level " + std::to_string(cLevel) + " of \"" + resource + "\": ";
  Datas loader;
  const std::vector<std::string> lines = loader.getData("Tangram");
  if (lines.empty()) {
    engine::logError(where + (loader.refused.empty() ? "the resource is missing" : loader.refused) +
                     "; level not loaded");
    return false;
  }
  // The line feed that ends the last level starts no level of its own.
  const std::size_t levels = lines.size() - (lines.size() > 1 && lines.back().empty() ? 1 : 0);
  if (cLevel < 0 || static_cast<std::size_t>(cLevel) >= levels) {
    engine::logError(where + "no such line (the resource has " + std::to_string(levels) + " levels, 0 to " +
                     std::to_string(levels - 1) + "); level not loaded");
    return false;
  }
  auto parsed = parseLevelLine(lines[cLevel]);
  if (auto* reason = std::get_if<std::string>(&parsed)) {
    engine::logError(where + *reason + "; level not loaded");
    return false;
  }
  ParsedLevel& level = std::get<ParsedLevel>(parsed);
  levelData = std::move(level.tree);
  gridSizeX = level.gridX;
  gridSizeY = level.gridY;
  occupyiedGrids.assign(gridSizeX, std::vector<std::int32_t>(gridSizeY, 0));
  tangramPoints = std::move(level.outlines);
  tangramPositions = std::move(level.targets);
  for (std::size_t i = 0; i < tangramPoints.size(); ++i) polyPosArr.push_back({-1.0f, -1.0f});
  return true;
}

std::string GameData::levelPassedKey(std::int32_t d) { return "levelPassed" + std::to_string(d); }

std::string GameData::levelStateKey(std::int32_t d, std::int32_t l) {
  return "Tessivo_" + std::to_string(d) + "_" + std::to_string(l);
}

void GameData::loadProgress() { loadProgress(engine::Prefs::instance()); }

void GameData::loadProgress(engine::Prefs& prefs) {
  levelPass.assign(kDifficulties, 0);
  for (int d = 0; d < kDifficulties; ++d) levelPass[d] = prefs.getInt(levelPassedKey(d), 0);
  levelStates.assign(kDifficulties, {});
  for (int d = 0; d < kDifficulties; ++d) {
    levelStates[d].assign(totalLevel[d], 0);
    for (int l = 0; l < totalLevel[d]; ++l) levelStates[d][l] = prefs.getInt(levelStateKey(d, l), 0);
  }
  bestScore = countSolved();
  isSoundOn = prefs.getInt("sound", 0);
  isSfxOn = prefs.getInt("sfx", 0);
}

bool GameData::recordWin() { return recordWin(engine::Prefs::instance()); }

bool GameData::recordWin(engine::Prefs& prefs) {
  const int d = difficulty;
  if (d < 0 || d >= kDifficulties || cLevel < 0 || cLevel >= totalLevel[d]) {
    engine::logError("GameData.recordWin: level " + std::to_string(cLevel) + " of difficulty " + std::to_string(d) +
                     " is out of range; nothing stored");
    return false;
  }
  if (static_cast<int>(levelPass.size()) <= d || static_cast<int>(levelStates.size()) <= d ||
      static_cast<int>(levelStates[d].size()) <= cLevel) {
    engine::logError("GameData.recordWin: progress is not loaded; nothing stored");
    return false;
  }
  if (cLevel >= levelPass[d]) {
    prefs.setInt(levelPassedKey(d), cLevel + 1);
    levelPass[d] = cLevel + 1;
  }
  levelStates[d][cLevel] = 1;
  prefs.setInt(levelStateKey(d, cLevel), 1);
  bestScore = countSolved();
  return true;
}

bool GameData::isLevelOpen(std::int32_t d, std::int32_t l) const {
  if (d < 0 || static_cast<std::size_t>(d) >= levelPass.size()) return l <= 0;
  return l <= levelPass[d];
}

std::int32_t GameData::countSolved() const {
  std::int32_t n = 0;
  for (const auto& row : levelStates) {
    for (std::int32_t s : row) n += s == 1 ? 1 : 0;
  }
  return n;
}

std::vector<std::string> Datas::getData(std::string_view dataName) {
  return getData(dataName, engine::Resources::instance());
}

std::vector<std::string> Datas::getData(std::string_view dataName, const engine::Resources& resources) {
  const std::string path = std::string(dataName) + "/" + std::to_string(GameData::difficulty);
  data.clear();
  datas.clear();
  refused.clear();
  // Level files carry no extension; a .txt copy from an editor is found as well.
  const auto file = resources.resolve(path, {"", ".txt"});
  if (!file) return {};
  // One read of the whole file: the set-up of every level reads it again.
  std::optional<std::string> text = engine::readBoundedFile(*file, kLevelFileLimit, refused);
  if (!text) {
    refused = file->string() + " " + refused;
    return {};
  }
  datas = std::move(*text);
  // A byte-order mark left by an editor is not part of the first level line.
  if (datas.rfind("\xEF\xBB\xBF", 0) == 0) datas.erase(0, 3);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = datas.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(datas.substr(start));
      break;
    }
    lines.push_back(datas.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace Quorvel_tangram
