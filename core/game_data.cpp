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

#include "core/rules/board_rules.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"

namespace Quorvel_tangram {

using nlohmann::json;

// Keeps the game's shared state in one object, created on first use, and fills it from level files
// and stored preferences. init gets the lines of the current difficulty from Datas::getData, lets
// parseLevelLine check line cLevel in full, and only then changes its fields, so a bad line leaves
// the previous level's data in place. resetData has to come before init, which appends to
// polyPosArr. loadProgress has to come before recordWin, which stores nothing while the progress
// tables are missing.
GameData* GameData::getInstance() {
  if (!instance) instance = std::make_unique<GameData>();
  return instance.get();
}

void GameData::resetForTests() {
  // Pointers from earlier getInstance calls are invalid after this. The fields below are static
  // and outlive the instance, so they are put back one by one.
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
  // The tip count comes from the preferences, 3 if none is stored, so tips used up earlier stay
  // used across levels only as far as they were saved there.
  tipRemain = prefs.getInt("tipRemain", 3);
  tickStartTime = prefs.getString("tipStart", "0");
  // These three lists are filled again per piece, polyPosArr by init and the other two by the
  // board set-up. The outlines and targets are not touched here; init replaces them.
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
  // Outline i and target i belong to the same piece; the parser adds to both lists together.
  std::vector<std::vector<Vec2>> outlines;
  std::vector<Vec2> targets;
};

// Sixteen times the largest shipped level file (64 KB): a line of a thousand bytes a level, a few hundred
// levels. Larger is no level file, and reading it whole for every level's set-up would stall the game.
constexpr engine::SizeLimit kLevelFileLimit{1u << 20, "a level file"};

std::optional<float> readFloat(const json& obj, const char* key) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return std::nullopt;
  const float v = it->get<float>();
  // JSON can hold numbers too large for a float, such as 1e300, which may arrive here as infinity.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::int32_t> readGridSize(const json& obj, const char* key) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  if (!(v >= 1.0 && v <= kMaxLevelGridSize) || v != std::floor(v)) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

std::string number(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

std::string pointText(Vec2 p) { return "(" + number(p.x) + ", " + number(p.y) + ")"; }

// Twice the signed area of a closed ring (its last point repeats its first).
double doubleArea(const std::vector<Vec2>& ring) {
  double sum = 0;
  for (std::size_t k = 0; k + 1 < ring.size(); ++k)
    sum += static_cast<double>(ring[k].x) * ring[k + 1].y - static_cast<double>(ring[k + 1].x) * ring[k].y;
  return sum;
}

// Whether a piece on its target can be placed and counted by the win test; the reason when not. The
// win test compares the target with a snapped grid point, and the drop accepts a piece only when its
// box lies inside the grid, so a target off the grid points or a piece reaching outside the board can
// never be placed.
std::optional<std::string> pieceFault(const std::vector<Vec2>& outline, Vec2 target, std::int32_t gridX,
                                      std::int32_t gridY) {
  const std::string board = std::to_string(gridX) + " x " + std::to_string(gridY) + " board";
  for (std::size_t j = 0; j < outline.size(); ++j) {
    // Bounded before any sum or cut to an integer: a piece is never larger than the largest board.
    if (std::fabs(outline[j].x) > kMaxLevelGridSize || std::fabs(outline[j].y) > kMaxLevelGridSize)
      return "point " + std::to_string(j) + " " + pointText(outline[j]) + " lies farther than " +
             std::to_string(kMaxLevelGridSize) + " cells from the piece's origin";
  }
  if (std::fabs(doubleArea(outline)) / 2 < kMinPieceArea) return std::string("outline encloses no area");
  const bool onGrid = target.x == std::floor(target.x) && target.y == std::floor(target.y) && target.x >= 0 &&
                      target.y >= 0 && target.x <= gridX && target.y <= gridY;
  if (!onGrid) return "target " + pointText(target) + " is not a grid point of the " + board;
  for (std::size_t j = 0; j < outline.size(); ++j) {
    const Vec2 at(target.x + outline[j].x, target.y + outline[j].y);
    if (at.x < 0 || at.y < 0 || at.x > gridX || at.y > gridY)
      return "point " + std::to_string(j) + " lies at " + pointText(at) + ", outside the " + board +
             ", when the piece is on its target";
  }
  if (!boxInsideGrid(target, gridBoxExtent(outlineGridBox(outline)), gridX, gridY))
    return "its box does not fit the " + board + " at its target";
  return std::nullopt;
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
  if (!gx || !gy) {
    return "\"b\"[2] has no whole \"x\" and \"y\" from 1 to " + std::to_string(kMaxLevelGridSize) +
           " (the board's columns and rows)";
  }
  level.gridX = *gx;
  level.gridY = *gy;

  auto p = root.find("p");
  if (p == root.end() || !p->is_array()) return std::string("member \"p\" is not an array");
  if (p->empty()) return std::string("member \"p\" holds no piece");
  if (p->size() > static_cast<std::size_t>(kMaxLevelPieces))
    return std::to_string(p->size()) + " pieces, more than the " + std::to_string(kMaxLevelPieces) +
           " a level may have";
  std::size_t pointsInAll = 0;
  for (std::size_t i = 0; i < p->size(); ++i) {
    const json& piece = (*p)[i];
    const std::string which = "piece " + std::to_string(i);
    if (!piece.is_object()) return which + " is not an object";
    auto v = piece.find("v");
    if (v == piece.end() || !v->is_array()) return which + " has no \"v\" array";
    if (v->size() > static_cast<std::size_t>(kMaxPiecePoints)) {
      return which + " has " + std::to_string(v->size()) + " outline points, more than the " +
             std::to_string(kMaxPiecePoints) + " a piece may have";
    }
    pointsInAll += v->size();
    if (pointsInAll > static_cast<std::size_t>(kMaxLevelPoints)) {
      return "the pieces up to " + which + " have " + std::to_string(pointsInAll) + " outline points, more than the " +
             std::to_string(kMaxLevelPoints) + " a level may have";
    }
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
    const Vec2 target(*ox, *oy);
    if (auto fault = pieceFault(outline, target, level.gridX, level.gridY)) return which + " " + *fault;
    level.outlines.push_back(std::move(outline));
    level.targets.push_back(target);
  }
  return level;
}

}  // namespace

bool GameData::init() {
  const std::string resource = "Tangram/" + std::to_string(difficulty);
  Datas loader;
  const std::vector<std::string> lines = loader.getData("Tangram");
  // One warning a refused level, naming the level, its file and line (1-based, as an editor counts).
  const auto refuse = [&](const std::string& reason) {
    std::string where = "GameData.init: level " + std::to_string(cLevel) + " of \"" + resource + "\"";
    if (!loader.file.empty() && cLevel >= 0 && static_cast<std::size_t>(cLevel) < lines.size())
      where += " (\"" + loader.file + "\" line " + std::to_string(cLevel + 1) + ")";
    engine::logWarning(where + ": " + reason + "; the level cannot be played");
    return false;
  };
  if (lines.empty()) return refuse(loader.refused.empty() ? "the resource is missing" : loader.refused);
  // The line feed that ends the last level starts no level of its own.
  const std::size_t levels = lines.size() - (lines.size() > 1 && lines.back().empty() ? 1 : 0);
  if (cLevel < 0 || static_cast<std::size_t>(cLevel) >= levels)
    return refuse("no such line (the resource has " + std::to_string(levels) + " levels, 0 to " +
                  std::to_string(levels - 1) + ")");
  auto parsed = parseLevelLine(lines[cLevel]);
  if (auto* reason = std::get_if<std::string>(&parsed)) return refuse(*reason);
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

// Difficulty 2, level 14 gives "Tessivo_2_14". Saved progress is found by this spelling, so
// changing it would lose what players have solved.
std::string GameData::levelStateKey(std::int32_t d, std::int32_t l) {
  return "Tessivo_" + std::to_string(d) + "_" + std::to_string(l);
}

void GameData::loadProgress() { loadProgress(engine::Prefs::instance()); }

void GameData::loadProgress(engine::Prefs& prefs) {
  levelPass.assign(kDifficulties, 0);
  for (int d = 0; d < kDifficulties; ++d) levelPass[d] = prefs.getInt(levelPassedKey(d), 0);
  levelStates.assign(kDifficulties, {});
  for (int d = 0; d < kDifficulties; ++d) {
    // Each row is as long as its difficulty's level count, so totalLevel must have its final
    // values before progress is loaded.
    levelStates[d].assign(totalLevel[d], 0);
    for (int l = 0; l < totalLevel[d]; ++l) levelStates[d][l] = prefs.getInt(levelStateKey(d, l), 0);
  }
  // Counted from levelStates, so it has to follow the loop that fills them.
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
  // Raised, never set: another copy of the game on the same data folder may have stored more meanwhile.
  if (cLevel >= levelPass[d]) {
    prefs.raiseInt(levelPassedKey(d), cLevel + 1);
    levelPass[d] = cLevel + 1;
  }
  levelStates[d][cLevel] = 1;
  prefs.raiseInt(levelStateKey(d, cLevel), 1);
  bestScore = countSolved();
  return true;
}

bool GameData::isLevelOpen(std::int32_t d, std::int32_t l) const {
  // Until progress is loaded, or for an unknown difficulty, only the first level is open.
  if (d < 0 || static_cast<std::size_t>(d) >= levelPass.size()) return l <= 0;
  // A value of 3 opens levels 0 to 3: those passed and the next one to play.
  return l <= levelPass[d];
}

std::int32_t GameData::countSolved() const {
  std::int32_t n = 0;
  for (const auto& row : levelStates) {
    // Only a state of exactly 1 counts as solved; other stored values add nothing.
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
  file.clear();
  refused.clear();
  // Level files carry no extension; a .txt copy from an editor is found as well.
  const auto found = resources.resolve(path, {"", ".txt"});
  if (!found) return {};
  file = found->string();
  // One read of the whole file: the set-up of every level reads it again.
  std::optional<std::string> text = engine::readBoundedFile(*found, kLevelFileLimit, refused);
  if (!text) {
    refused = file + " " + refused;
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
