// The level generator: which board and piece count each level gets, and one level from its seed.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/levels/grid.h"

namespace Quorvel_tangram::levels {

/// Levels per difficulty file, in file order.
inline constexpr int kLevelCounts[5] = {88, 72, 64, 48, 48};
/// Version of the level line written into "b"[0].
inline constexpr int kFormatVersion = 1;
/// The seed the shipped files were generated from.
inline constexpr std::uint64_t kShippedSeed = 20261223;

/// How one level is to be made.
struct LevelPlan {
  int difficulty = 0;
  int index = 0;
  int n = 5;                  ///< board side in cells
  int k = 4;                  ///< piece count
  bool cut = false;           ///< straight cuts allowed (else region growing only)
  double diagonalBias = 0.5;  ///< share of 45-degree cuts
};

/// One piece of a generated level: outline relative to its origin, and its target cell.
struct GeneratedPiece {
  std::vector<IPoint> outline;  ///< counter-clockwise ring without the closing point
  IPoint origin;                ///< lower-left corner of the bounding box on the board
};

/// A finished, proven level.
struct GeneratedLevel {
  LevelPlan plan;
  std::uint64_t seed = 0;  ///< the seed of the successful attempt
  int attempt = 0;
  bool cut = false;  ///< made by straight cuts (else by growing regions)
  std::vector<GeneratedPiece> pieces;
};

/// The schedule: board side, piece count and method of level index of a difficulty; sizes grow
/// across the files and within each.
LevelPlan levelPlan(int difficulty, int index);

/// Largest bounding-box side, in cells, of a piece that fits its tray slot on an n-cell board with k pieces.
int maxPieceSide(int n, int k);

/// A level's pieces up to the board's rotations and reflections, to keep a file free of look-alikes.
using LevelLook = std::vector<std::vector<int>>;

/// The look of a level made of the given pieces (outlines at their origins) on an n x n board.
LevelLook levelLook(int n, const std::vector<Shape>& piecesOnBoard);

/// Uniquely solvable levels made per shipped level; the most tangram-like of them is kept.
inline constexpr int kCandidates = 6;

/// How far a level is from the tangram look: inward corners, extra corners and unequal sizes (lower is better).
double lookScore(const GeneratedLevel& level);

/// Generates one level deterministically from the master seed: the first `candidates` attempts that give
/// a uniquely solvable level with a new look, and of those the one of lowest lookScore. Empty when every
/// attempt failed. A look in seen is refused; the chosen level's look is added to it.
std::optional<GeneratedLevel> generateLevel(const LevelPlan& plan, std::uint64_t masterSeed, std::set<LevelLook>* seen,
                                            int candidates = 1, int maxAttempts = 400);

/// All levels of one difficulty's file (the first limit of them when limit >= 0), one line each,
/// each ending in a line feed; empty with error set when some level cannot be made.
std::optional<std::string> generateFile(int difficulty, std::uint64_t masterSeed, int limit = -1,
                                        std::string* error = nullptr);

/// The level as one JSON line (no line feed).
std::string levelLine(const GeneratedLevel& level, std::uint64_t masterSeed);

}  // namespace Quorvel_tangram::levels
