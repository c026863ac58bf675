// The single game-state object: current level, parsed level geometry, per-level play state, progress.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/rules/vec.h"
#include "engine/handle.h"
#include "engine/process_reset.h"

namespace engine {
class Prefs;
class Resources;
}  // namespace engine

namespace Quorvel_tangram {

class GameScreen;

/// Values of GameData::currentScene, the screen in front. Stored and dumped as these integers.
namespace sceneIndex {
inline constexpr std::int32_t kMainMenu = 0;        ///< the main menu
inline constexpr std::int32_t kLevelSelection = 1;  ///< the difficulty chooser and level grid
inline constexpr std::int32_t kGame = 2;            ///< the game screen
}  // namespace sceneIndex

/// Bounds of a level that the game accepts: a level past them is refused as unplayable. They sit far
/// above the shipped content (at most 10 x 10 cells, 14 pieces, 8 points a piece, 80 in all) and
/// bound the work that one level line can cause: the board's cells, the meshes, colliders and tray
/// slots (one per piece), and the overlap test of every drop (points of the dropped piece times those
/// of every piece on the board).
inline constexpr std::int32_t kMaxLevelGridSize = 32;  ///< columns and rows of the board
inline constexpr std::int32_t kMaxLevelPieces = 48;
inline constexpr std::int32_t kMaxPiecePoints = 64;   ///< entries of one piece's "v"
inline constexpr std::int32_t kMaxLevelPoints = 512;  ///< entries of "v" over all pieces
/// A piece of less area (in cells) has no body to draw, pick or place.
inline constexpr double kMinPieceArea = 1.0 / 64;

/// Game state shared by every screen, the board and the pieces. Created on first use and kept for the
/// whole process. Main thread only. Fields are in their declared order; class-wide ones are static.
class GameData {
 public:
  /// Number of difficulties.
  static constexpr int kDifficulties = 5;

  std::int32_t nLink = 0;                ///< not used
  std::int32_t levelPassed = 0;          ///< never assigned; read by level selection's continue
  std::int32_t cLevel = 0;               ///< current level within the difficulty: the line of the level resource
  std::int32_t bestScore = 0;            ///< number of solved levels over all difficulties
  std::int32_t isSoundOn = 0;            ///< music switch: 0 = music plays, non-zero = music off
  std::int32_t isSfxOn = 0;              ///< effects switch: 0 = effects play, non-zero = effects off
  static inline std::string lastWindow;  ///< not used
  std::int32_t currentScene = sceneIndex::kMainMenu;  ///< the screen in front, one of sceneIndex
  std::int32_t tipRemain = 0;    ///< hints the player holds; "tipRemain" (default 3) on every reset
  engine::Ref<GameScreen> main;  ///< the registered game screen; gone when its scene is unloaded
  static inline std::array<std::int32_t, kDifficulties> totalLevel{88, 72, 64, 48, 48};  ///< levels per difficulty
  std::vector<std::vector<std::int32_t>> levelStates;  ///< [d][l] = 1 when solved; empty until loaded
  static inline std::int32_t difficulty = 0;           ///< current difficulty, 0 to 4
  std::int32_t mode = 0;                               ///< play mode; never assigned
  std::vector<std::int32_t> levelPass;                 ///< per difficulty, levels solved in order; empty until loaded
  std::int32_t tipUsed = 0;                            ///< hints used in the current level
  bool isWin = false;                                  ///< the current level is solved
  bool isLock = false;                              ///< a transition or board clear is under way; screen controls wait
  bool isUILock = false;                            ///< a dialog lies over the board; pieces ignore touches
  std::string tickStartTime = "0";                  ///< stored "tipStart"; nothing depends on it
  std::vector<std::int32_t> lvStar;                 ///< not used
  bool isfail = false;                              ///< cleared on reset; not used otherwise
  std::shared_ptr<const nlohmann::json> levelData;  ///< the parsed current level line
  std::int32_t gridSizeX = 10;                      ///< grid columns of the current level
  std::int32_t gridSizeY = 10;                      ///< grid rows of the current level
  std::vector<std::vector<Vec2>> tangramPoints;     ///< per piece, closed outline in grid units
  std::vector<Vec2> tangramPositions;               ///< per piece, target cell
  Vec2 cheesBoardSize;                              ///< board width and height in world units
  std::vector<Vec3> cheesBoardCorners;              ///< corner array of the board set-up; not read
  float frameWidth = 0.0f;                          ///< board width in the board rectangle's local units
  float frameHeight = 0.0f;                         ///< board height in the board rectangle's local units
  std::vector<Vec2> polyPosArr;                     ///< one (-1, -1) per piece, appended by init; not read
  std::int32_t uvZoom = 1;                          ///< texture coordinate multiplier
  std::vector<Vec2> polyBounds;                     ///< per piece, cell box width and height
  std::vector<Vec2> currentStartPoses;              ///< per piece, grid point on the board, or (-1, -1)
  std::vector<std::vector<std::int32_t>> occupyiedGrids;  ///< gridSizeX x gridSizeY zeros; not used
  static inline float shrink = 0.15f;                     ///< tray scale of the pieces

  /// The single object, created on first use.
  static GameData* getInstance();

  /// Drops the object and restores every class-wide field to its first-use value: a fresh process
  /// state for tests. Handles to the old object must not be used afterwards.
  static void resetForTests();
  /// A fresh process state for tests runs resetForTests (a new class-wide field is reset there).
  static inline const bool resetRegistered = engine::ProcessReset::add("GameData", &GameData::resetForTests);

  /// Resets the per-level play state: locks and flags off, hints from storage, per-piece lists dropped.
  void resetData();

  /// Loads line cLevel of resource "Tangram/" + difficulty into the level fields. A level that cannot
  /// be played (missing resource, no such line, not JSON, a missing member, an outline of fewer than
  /// three distinct points or without area, a target off the board's grid points, a piece reaching
  /// outside the board on its target, pieces larger in all than the board, or past the bounds above)
  /// gets one warning naming the file, the line and the reason, leaves every field as it was, and
  /// returns false.
  bool init();

  /// The language index to use: 0 on every device.
  std::int32_t GetSystemLaguage() const;

  /// Start-up load of the stored progress and the sound switches.
  void loadProgress(engine::Prefs& prefs);
  void loadProgress();
  /// Records a win of level cLevel of difficulty in memory and storage, and recounts bestScore.
  /// False, with a log line, when the progress is not loaded or the level is out of range.
  bool recordWin(engine::Prefs& prefs);
  bool recordWin();
  /// Whether level l of difficulty d is open when levels are locked: l <= levelPass[d].
  bool isLevelOpen(std::int32_t d, std::int32_t l) const;
  /// The number of entries of levelStates equal to 1.
  std::int32_t countSolved() const;

  /// Stored preference keys.
  static std::string levelPassedKey(std::int32_t d);
  static std::string levelStateKey(std::int32_t d, std::int32_t l);

 private:
  static inline std::unique_ptr<GameData> instance;
};

/// Loads one difficulty's level resource and cuts it into lines.
class Datas {
 public:
  std::string datas;                                               ///< the text resource last loaded
  std::map<std::string, std::map<std::string, std::string>> data;  ///< created empty on each load
  std::string file;     ///< the file that the last load read, for log lines; empty when none was found
  std::string refused;  ///< why the last load gave no lines although the file exists ("" when it did not)

  /// Loads resource dataName + "/" + difficulty and returns its text cut at every line feed (empty
  /// pieces kept). Returns no lines at all when the resource does not exist.
  std::vector<std::string> getData(std::string_view dataName);
  /// The same from a given loader (tests use one over their own folder).
  std::vector<std::string> getData(std::string_view dataName, const engine::Resources& resources);
};

}  // namespace Quorvel_tangram
