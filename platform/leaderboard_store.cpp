// Durable storage of the local leaderboard stand-in, in the preference database.
#include "platform/leaderboard_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/prefs.h"

namespace platform {

namespace {

// Keeps best scores and achievement progress in two SQLite tables reached through the preference
// store. Each operation hands withDatabase a callback that ensures the tables, runs one statement
// and returns a SQLite result code, while the values leave through captured locals. Writes are
// upserts that keep the larger value and read it back in the same statement. They succeed only
// when the statement ran to its end; reads return whatever rows they collected.
constexpr const char* kScoresTable =
    "CREATE TABLE IF NOT EXISTS leaderboard_scores ("
    " board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL,"
    " PRIMARY KEY (board, player))";
// Keyed by achievement alone, with no player column, so the database holds one set of progress.
constexpr const char* kProgressTable =
    "CREATE TABLE IF NOT EXISTS leaderboard_achievements ("
    " achievement TEXT NOT NULL PRIMARY KEY, percent REAL NOT NULL)";

// The tables are created again inside each operation: the preference store may have replaced a
// damaged file since, and the statement costs nothing when the table exists.
int ensureTables(engine::SqliteDatabase& db) {
  // The second table is attempted only after the first succeeded, so the code returned belongs to
  // the statement that failed.
  int rc = db.exec(kScoresTable);
  return rc == SQLITE_OK ? db.exec(kProgressTable) : rc;
}

}  // namespace

LeaderboardStore::LeaderboardStore(engine::Prefs& prefs) : prefs_(prefs) {
  // A failure here is only logged and the object stays usable, since each later operation tries to
  // create the tables again.
  int rc = prefs_.withDatabase(ensureTables);
  if (rc != SQLITE_OK)
    engine::logError("leaderboard store: cannot create its tables (code " + std::to_string(rc) + ")");
}

bool LeaderboardStore::durable() const { return !prefs_.file().empty(); }

std::optional<std::int64_t> LeaderboardStore::submitScore(std::string_view board, std::string_view player,
                                                          std::int64_t score) {
  std::optional<std::int64_t> best;
  std::string error;
  int rc = prefs_.withDatabase([&](engine::SqliteDatabase& db) {
    if (int t = ensureTables(db); t != SQLITE_OK) return t;
    // The primary key makes a second report for the same board and player a conflict, which max()
    // settles: with 500 stored, a report of 300 leaves 500 and returns 500.
    engine::SqliteStatement upsert = db.prepare(
        "INSERT INTO leaderboard_scores (board, player, score) VALUES (?1, ?2, ?3)"
        " ON CONFLICT (board, player) DO UPDATE SET score = max(score, excluded.score)"
        " RETURNING score");
    int step = upsert.bind(1, board).bind(2, player).bind(3, score).step();
    if (step == SQLITE_ROW) best = upsert.columnInt64(0);
    // RETURNING delivers its row before the statement has finished, so a second step is needed to
    // reach SQLITE_DONE.
    step = step == SQLITE_ROW ? upsert.step() : step;
    // The message is fetched here because the database is at hand only inside the callback.
    if (step != SQLITE_DONE) error = db.lastError();
    return step;
  });
  // A finished statement yields SQLITE_DONE, not SQLITE_OK. The value in best may have been read
  // before a later step failed, so it is not returned on this path.
  if (rc != SQLITE_DONE) {
    engine::logError("leaderboard store: score for \"" + std::string(board) + "\" not saved: " + error);
    return std::nullopt;
  }
  return best;
}

std::optional<std::int64_t> LeaderboardStore::bestScore(std::string_view board, std::string_view player) const {
  std::optional<std::int64_t> best;
  prefs_.withDatabase([&](engine::SqliteDatabase& db) {
    if (int t = ensureTables(db); t != SQLITE_OK) return t;
    engine::SqliteStatement query = db.prepare("SELECT score FROM leaderboard_scores WHERE board = ?1 AND player = ?2");
    // The primary key allows at most one row, so a single step is enough; without a row best stays
    // empty.
    int step = query.bind(1, board).bind(2, player).step();
    if (step == SQLITE_ROW) best = query.columnInt64(0);
    return step;
  });
  return best;
}

std::vector<StoredScore> LeaderboardStore::scores(std::string_view board) const {
  std::vector<StoredScore> out;
  prefs_.withDatabase([&](engine::SqliteDatabase& db) {
    if (int t = ensureTables(db); t != SQLITE_OK) return t;
    // Starts each run of the callback with an empty list, so a repeated run could not return rows
    // twice.
    out.clear();
    engine::SqliteStatement query =
        db.prepare("SELECT player, score FROM leaderboard_scores WHERE board = ?1 ORDER BY score DESC, player ASC");
    int step = query.bind(1, board).step();
    for (; step == SQLITE_ROW; step = query.step()) out.push_back({query.columnText(0), query.columnInt64(1)});
    return step;
  });
  return out;
}

std::optional<double> LeaderboardStore::reportProgress(std::string_view achievement, double percent) {
  // Must come before the clamp, which would pass NaN through because its comparisons are false.
  // Infinities are not refused here and clamp to 0 or 100.
  if (std::isnan(percent)) {
    engine::logWarning("leaderboard store: progress of \"" + std::string(achievement) + "\" is not a number; ignored");
    return std::nullopt;
  }
  // A report of 150 is stored as 100. One of -5 becomes 0 and still creates a row, so the
  // achievement then appears in progress().
  percent = std::clamp(percent, 0.0, 100.0);
  std::optional<double> stored;
  std::string error;
  int rc = prefs_.withDatabase([&](engine::SqliteDatabase& db) {
    if (int t = ensureTables(db); t != SQLITE_OK) return t;
    // Follows the same rule as the scores: with 60 stored, a report of 40 leaves 60 and returns
    // 60.
    engine::SqliteStatement upsert = db.prepare(
        "INSERT INTO leaderboard_achievements (achievement, percent) VALUES (?1, ?2)"
        " ON CONFLICT (achievement) DO UPDATE SET percent = max(percent, excluded.percent)"
        " RETURNING percent");
    int step = upsert.bind(1, achievement).bind(2, percent).step();
    if (step == SQLITE_ROW) stored = upsert.columnDouble(0);
    step = step == SQLITE_ROW ? upsert.step() : step;
    if (step != SQLITE_DONE) error = db.lastError();
    return step;
  });
  // As in submitScore, only a completed statement counts, even if the percent was already read.
  if (rc != SQLITE_DONE) {
    engine::logError("leaderboard store: progress of \"" + std::string(achievement) + "\" not saved: " + error);
    return std::nullopt;
  }
  return stored;
}

std::vector<StoredProgress> LeaderboardStore::progress() const {
  std::vector<StoredProgress> out;
  prefs_.withDatabase([&](engine::SqliteDatabase& db) {
    if (int t = ensureTables(db); t != SQLITE_OK) return t;
    out.clear();
    // The explicit order keeps the result the same from call to call, whatever order the rows were
    // written in.
    engine::SqliteStatement query =
        db.prepare("SELECT achievement, percent FROM leaderboard_achievements ORDER BY achievement");
    int step = query.step();
    for (; step == SQLITE_ROW; step = query.step()) out.push_back({query.columnText(0), query.columnDouble(1)});
    return step;
  });
  return out;
}

}  // namespace platform
