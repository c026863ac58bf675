// Durable storage of the local leaderboard stand-in: best scores and achievement progress in SQLite.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Prefs;
}

namespace platform {

/// One stored score of one player on one leaderboard.
struct StoredScore {
  std::string player;
  std::int64_t value = 0;
};

/// Stored progress of one achievement, in percent (0 to 100).
struct StoredProgress {
  std::string achievement;
  double percent = 0.0;
};

/// Best scores per (leaderboard, player) and achievement progress, kept in two tables of the
/// game's preference database, so they share its durable commits and its handling of a damaged
/// file. Cheap to create: it holds only the store it works on.
class LeaderboardStore {
 public:
  /// Works on prefs, creating the two tables when they are missing.
  explicit LeaderboardStore(engine::Prefs& prefs);

  /// True when the values reach a file (false on the in-memory fallback).
  bool durable() const;

  /// Records score for player on board; the higher of it and the stored one wins.
  /// Returns the best score after the report, or nothing when the write failed.
  std::optional<std::int64_t> submitScore(std::string_view board, std::string_view player, std::int64_t score);
  /// The best score of player on board, or nothing when none was reported.
  std::optional<std::int64_t> bestScore(std::string_view board, std::string_view player) const;
  /// Every stored score of board, best first (ties by player name).
  std::vector<StoredScore> scores(std::string_view board) const;

  /// Records progress of an achievement (clamped to 0..100); progress never goes back.
  /// Returns the stored percent afterwards, or nothing when the value was refused or not written.
  std::optional<double> reportProgress(std::string_view achievement, double percent);
  /// Every achievement with stored progress, by id.
  std::vector<StoredProgress> progress() const;

 private:
  engine::Prefs& prefs_;
};

}  // namespace platform
