// File-level checking: each line through GameData::init, then the level checks, with a summary.
#include "tools/levels/level_files.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "core/game_data.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "scenes/layout.h"
#include "tools/levels/generator.h"

namespace Quorvel_tangram::levels {

// Checks level files by running each line through the game's loader and then through checkLevel.
// checkLevelDirectory resolves the resource root, calls checkLevelFile for difficulties 0 to 4 and
// prints and totals the reports. Lines are loaded through the one shared GameData object, so the
// resource root, difficulty and cLevel must be set before init, and the loaded geometry is copied
// out before the next line replaces it. A line the loader refuses is read again straight from its
// JSON, so that its geometry faults can still be named.
std::filesystem::path resourceRootFor(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  const fs::path d = dir.lexically_normal();
  if (fs::is_directory(d / "Tangram")) return d;
  fs::path name = d.filename();
  // A path with a trailing slash, such as "x/Tangram/", has an empty filename, so the name comes
  // from its parent path "x/Tangram".
  if (name.empty()) name = d.parent_path().filename();
  if (name == "Tangram" && fs::is_directory(d)) {
    // Made absolute first because a bare "Tangram" has an empty parent path, which callers would
    // take for "not a level directory".
    fs::path parent = fs::absolute(d).lexically_normal();
    if (parent.filename().empty()) parent = parent.parent_path();
    return parent.parent_path();
  }
  return {};
}

namespace {

std::optional<Vec2> finitePoint(const nlohmann::json& j) {
  // Types are tested before get, which throws on a mismatch; a malformed point must end as nullopt
  // instead.
  if (!j.is_object() || !j.contains("x") || !j.contains("y") || !j["x"].is_number() || !j["y"].is_number())
    return std::nullopt;
  const Vec2 v(j["x"].get<float>(), j["y"].get<float>());
  // A number beyond float range, such as 1e300, becomes infinite when narrowed.
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return std::nullopt;
  return v;
}

// The geometry of a line as written, read as the game reads it but without the game's checks of whether
// the level can be played: where the game refuses a line, the level checks still say exactly what is
// wrong with it. Nothing when the line lacks the members (then the game's reason is all there is).
std::optional<LoadedLevel> readAsWritten(const nlohmann::json& raw) {
  // A line that failed to parse arrives as a discarded value, which is not an object and stops
  // here.
  if (!raw.is_object() || !raw.contains("b") || !raw.contains("p")) return std::nullopt;
  const nlohmann::json& b = raw["b"];
  const nlohmann::json& p = raw["p"];
  if (!b.is_array() || b.size() < 3 || !b[2].is_object() || !p.is_array() || p.empty()) return std::nullopt;
  const auto grid = [&](const char* key) {
    // A missing or non-integer size becomes 0, which the range test below refuses.
    return b[2].contains(key) && b[2][key].is_number_integer() ? b[2][key].get<int>() : 0;
  };
  LoadedLevel level{grid("x"), grid("y"), {}, {}};
  if (level.gridSizeX < 1 || level.gridSizeY < 1) return std::nullopt;
  for (const nlohmann::json& piece : p) {
    if (!piece.is_object() || !piece.contains("v") || !piece["v"].is_array() || !piece.contains("o"))
      return std::nullopt;
    std::vector<Vec2> outline;
    for (const nlohmann::json& point : piece["v"]) {
      const auto v = finitePoint(point);
      if (!v) return std::nullopt;
      // Only consecutive repeats are dropped, so the closing point survives: (0,0) (2,0) (2,0)
      // (0,2) (0,0) keeps four points.
      if (outline.empty() || !(*v == outline.back())) outline.push_back(*v);
    }
    const auto target = finitePoint(piece["o"]);
    // Four points are the least a closed ring can have: a triangle plus its repeated first point.
    if (!target || outline.size() < 4 || !(outline.front() == outline.back())) return std::nullopt;
    level.tangramPoints.push_back(std::move(outline));
    level.tangramPositions.push_back(*target);
  }
  return level;
}

}  // namespace

// Refused lines add faults but count neither in levels nor in the size ranges, which stay 0 when
// no line loads.
FileReport checkLevelFile(const std::filesystem::path& root, int difficulty, int expectedLevels,
                          const SceneSizes& sizes) {
  FileReport report;
  const std::filesystem::path file = root / "Tangram" / std::to_string(difficulty);
  report.path = file.string();
  engine::Resources::instance().setRoots({root});
  GameData* gd = GameData::getInstance();
  GameData::difficulty = difficulty;
  const std::vector<std::string> lines = Datas().getData("Tangram");
  if (lines.empty()) {
    report.faults.push_back({report.path, 0, -1, "cannot read the level file"});
    return report;
  }
  int count = static_cast<int>(lines.size());
  while (count > 0 && lines[count - 1].empty()) --count;  // a trailing line feed is not a level
  // Blank lines before the last level still count here and go through the loader like any other.
  if (expectedLevels >= 0 && count != expectedLevels)
    report.faults.push_back(
        {report.path, count, -1,
         "holds " + std::to_string(count) + " levels, the game expects " + std::to_string(expectedLevels)});
  bool first = true;
  for (int i = 0; i < count; ++i) {
    const int lineNo = i + 1;
    // The piece count the line itself declares, read independently of the game's loader.
    int declared = -1;
    // With exceptions off, bad JSON leaves declared at -1, and the loop goes on to report the
    // line.
    const auto raw = nlohmann::json::parse(lines[i], nullptr, false);
    if (raw.is_object() && raw.contains("p") && raw["p"].is_array()) declared = static_cast<int>(raw["p"].size());
    // cLevel counts from 0 while reported lines count from 1.
    gd->cLevel = i;
    gd->polyPosArr.clear();
    // A fresh capture for each line, opened before init, so the last message quoted below belongs
    // to this line.
    engine::LogCapture log;
    if (!gd->init()) {
      const auto said = log.lines();
      report.faults.push_back(
          {report.path, lineNo, -1,
           "the game does not load this line" + (said.empty() ? std::string() : ": " + said.back())});
      if (const auto level = readAsWritten(raw))
        for (LevelFault& f : checkLevel(*level, sizes, report.path, lineNo)) report.faults.push_back(std::move(f));
      continue;
    }
    LoadedLevel level{gd->gridSizeX, gd->gridSizeY, gd->tangramPoints, gd->tangramPositions};
    const int k = static_cast<int>(level.tangramPoints.size());
    if (k != declared)
      report.faults.push_back(
          {report.path, lineNo, -1,
           "the game loads " + std::to_string(k) + " pieces, the line holds " + std::to_string(declared)});
    // The tests run from the outside in, since indexing a const JSON object by an absent key is
    // undefined. A line without an integer "pieces" passes unreported.
    if (raw.is_object() && raw.contains("b") && raw["b"].is_array() && raw["b"].size() > 1 && raw["b"][1].is_object() &&
        raw["b"][1].contains("pieces") && raw["b"][1]["pieces"].is_number_integer() &&
        raw["b"][1]["pieces"].get<int>() != k)
      report.faults.push_back(
          {report.path, lineNo, -1,
           "the generator's parameters promise " + std::to_string(raw["b"][1]["pieces"].get<int>()) + " pieces"});
    for (LevelFault& f : checkLevel(level, sizes, report.path, lineNo)) report.faults.push_back(std::move(f));
    ++report.levels;
    // The first loaded level seeds the ranges; otherwise the initial 0 would win each std::min,
    // and boards of 5 and 7 would report 0 to 7 instead of 5 to 7.
    if (first) {
      report.minSide = report.maxSide = level.gridSizeX;
      report.minPieces = report.maxPieces = k;
      first = false;
    }
    report.minSide = std::min(report.minSide, level.gridSizeX);
    report.maxSide = std::max(report.maxSide, level.gridSizeX);
    report.minPieces = std::min(report.minPieces, k);
    report.maxPieces = std::max(report.maxPieces, k);
  }
  return report;
}

int checkLevelDirectory(const std::filesystem::path& dir, std::ostream& out) {
  const std::filesystem::path root = resourceRootFor(dir);
  if (root.empty()) {
    out << dir.string() << ": not a level directory (expected a folder named Tangram, or one holding Tangram/)\n";
    out << "0 levels checked, 1 errors\n";
    // Counts as one error, so a wrong path never looks like a faultless run.
    return 1;
  }
  // The game's layout constants replace the SceneSizes defaults, in member order: board width,
  // tray width, tray height.
  SceneSizes sizes{layout::kBoardWidth, layout::kTrayWidth, layout::kTrayHeight};
  int levels = 0, errors = 0;
  for (int d = 0; d < 5; ++d) {
    const auto start = std::chrono::steady_clock::now();
    const FileReport r = checkLevelFile(root, d, kLevelCounts[d], sizes);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const LevelFault& f : r.faults) out << describe(f) << "\n";
    out << r.path << ": " << r.levels << " levels, boards " << r.minSide << "x" << r.minSide << " to " << r.maxSide
        << "x" << r.maxSide << ", " << r.minPieces << " to " << r.maxPieces << " pieces, " << r.faults.size()
        << " errors (" << static_cast<int>(secs * 1000) << " ms)\n";
    levels += r.levels;
    // Sums faults, not faulty lines: a line with three faults adds three.
    errors += static_cast<int>(r.faults.size());
  }
  out << levels << " levels checked, " << errors << " errors\n";
  return errors;
}

}  // namespace Quorvel_tangram::levels
