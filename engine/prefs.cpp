// The stored preferences on SQLite: one table of key -> integer or text, damaged files set aside.
#include "engine/prefs.h"

#include "engine/log.h"

#include <sqlite3.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <future>

namespace engine {
namespace {

// A column without a declared type keeps each value's own type, so integers and texts stay apart.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value)";
constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1";
// The untyped value column lets one key change type: setInt and then setString on the same key
// leave a single row that holds a text.
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

std::mutex& globalMutex() {
  static std::mutex m;
  return m;
}

std::unique_ptr<Prefs>& globalPrefs() {
  static std::unique_ptr<Prefs> p;
  return p;
}

std::function<void()>& writeListener() {
  static std::function<void()> listener;
  return listener;
}

// The open that openInBackground started; empty when none did.
std::shared_future<void>& globalOpening() {
  // A shared future can be copied, so several threads can each wait on their own copy of the same
  // opening.
  static std::shared_future<void> f;
  return f;
}

// Waits (holding no lock) until a background open has put its store in place.
void waitForOpening() {
  std::shared_future<void> opening;
  {
    // Only the copy is made under the lock. The worker needs globalMutex to install its store, so
    // waiting while holding it would deadlock.
    std::lock_guard lock(globalMutex());
    opening = globalOpening();
  }
  if (opening.valid()) opening.wait();
}

// UTC time to the second as 8 digits, a dash and 6 digits: 15 characters plus the terminator, well
// within the buffer.
std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// A name next to the damaged file that no existing file has, so nothing is ever overwritten.
std::filesystem::path asideName(const std::filesystem::path& file) {
  std::string base = file.string() + ".damaged-" + timestamp();
  std::filesystem::path candidate = base;
  std::error_code ec;
  // The timestamp repeats within one second, so the names tried are base, base-1, base-2 and so
  // on. A leftover -wal file also rules a name out, because setAsideLocked moves the journal files
  // to the same stem.
  for (int n = 1; std::filesystem::exists(candidate, ec) || std::filesystem::exists(candidate.string() + "-wal", ec);
       ++n)
    candidate = base + "-" + std::to_string(n);
  return candidate;
}

}  // namespace

Prefs::Prefs(const std::filesystem::path& dir) : dir_(dir), path_(dir / kFileName) {
  {
    std::lock_guard lock(mutex_);
    openLocked();
  }
  wrote();  // a new file, or a damaged one set aside
}

Prefs::~Prefs() = default;

// The reference stays valid until useDirectory() or openInBackground() destroys the store, so
// callers should not keep it across those calls.
Prefs& Prefs::instance() {
  waitForOpening();
  std::lock_guard lock(globalMutex());
  auto& p = globalPrefs();
  if (!p) p = std::make_unique<Prefs>(defaultDataDir());
  return *p;
}

void Prefs::useDirectory(const std::filesystem::path& dir) {
  waitForOpening();
  std::lock_guard lock(globalMutex());
  auto& p = globalPrefs();
  p.reset();  // close the old file before opening the new one (they may be the same file)
  p = std::make_unique<Prefs>(dir);
}

void Prefs::openInBackground(const std::filesystem::path& dir) {
  waitForOpening();
  std::lock_guard lock(globalMutex());
  // The old store closes here, before the worker starts, since both may use the same file.
  globalPrefs().reset();
  // The path is captured by value because the caller's dir may be gone before the worker reads it.
  // The file work runs without globalMutex; only the final hand-over takes it, and that cannot
  // happen before this function has stored the future and released the lock.
  globalOpening() = std::async(std::launch::async, [dir] {
                      auto opened = std::make_unique<Prefs>(dir);
                      std::lock_guard lock(globalMutex());
                      globalPrefs() = std::move(opened);
                    }).share();
}

std::filesystem::path Prefs::defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::filesystem::path(xdg) / "quorvel-tangram";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "quorvel-tangram";
  // Reached only when both variables are unset or empty.
  return std::filesystem::current_path() / "quorvel-tangram";
}

// Asks the connection, not path_, which still names a disk file while the store runs in memory.
std::filesystem::path Prefs::file() const { return db_.file(); }

void Prefs::setWriteListener(std::function<void()> listener) { writeListener() = std::move(listener); }

// Call it after releasing mutex_, so that the listener may read this store. A store under
// construction also gets here, sometimes with globalMutex held, so the listener must not call
// instance().
void Prefs::wrote() {
  if (writeListener()) writeListener()();
}

// The caller holds mutex_. Damage found on opening and a failed schema check each lead to at most
// one replacement, so this cannot loop; whatever still fails ends in the in-memory database.
void Prefs::openLocked() {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) logError("Prefs: cannot create the data directory " + dir_.string() + ": " + ec.message());
  int rc = ec ? SQLITE_CANTOPEN : db_.open(path_);
  if (SqliteDatabase::isDamage(rc)) {
    setAsideLocked(db_.lastError());
    rc = db_.open(path_);
  }
  if (rc == SQLITE_OK && !applySchemaLocked()) {
    setAsideLocked("unexpected tables: " + db_.lastError());
    rc = db_.open(path_);
    if (rc == SQLITE_OK && !applySchemaLocked()) rc = SQLITE_ERROR;
  }
  if (rc != SQLITE_OK) {
    logError("Prefs: cannot use " + path_.string() + " (" + db_.lastError() +
             "); settings are kept in memory for this run only");
    db_.openInMemory();
    applySchemaLocked();
  }
}

// Creates the prefs table and proves that it has the columns this code reads; other stores' schema
// statements run after it, and their failure is only logged (it says nothing about the file's health).
bool Prefs::applySchemaLocked() {
  if (db_.exec(kCreateTable) != SQLITE_OK) return false;
  {
    // CREATE TABLE IF NOT EXISTS accepts any existing prefs table, even one without a value
    // column; preparing this SELECT fails on such a table. An empty table steps to SQLITE_DONE,
    // which passes.
    SqliteStatement probe = db_.prepare("SELECT key, value FROM prefs LIMIT 1");
    if (!probe.ok() || (probe.step() != SQLITE_ROW && probe.code() != SQLITE_DONE)) return false;
  }
  for (const std::string& sql : schema_)
    if (db_.exec(sql) != SQLITE_OK) logError("Prefs: schema statement failed (" + db_.lastError() + "): " + sql);
  return true;
}

// Leaves the connection closed; the caller must open path_ again, whether or not the move worked.
void Prefs::setAsideLocked(const std::string& reason) {
  db_.close();
  std::filesystem::path aside = asideName(path_);
  std::error_code ec;
  std::filesystem::rename(path_, aside, ec);
  if (ec) {
    // Never overwrite what could not be moved: the caller falls back to memory.
    logError("Prefs: the database " + path_.string() + " is damaged (" + reason + ") and could not be moved to " +
             aside.string() + ": " + ec.message());
    // From here path_ names a different file, so the caller's next open leaves the damaged one
    // alone.
    path_ = dir_ / ("prefs-" + timestamp() + ".sqlite");
    return;
  }
  // The journal files belong to the damaged file; a fresh database must not replay them.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::filesystem::path side = path_.string() + suffix;
    if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, aside.string() + suffix, ec);
  }
  logError("Prefs: the database " + path_.string() + " is damaged (" + reason + "); kept it as " + aside.string() +
           " and started a fresh database");
}

// The caller holds mutex_. fn can run twice, the second time on a database without the old rows,
// so it must be repeatable. The in-memory database has no file to set aside and gets no second
// run.
int Prefs::guardedLocked(const std::function<int(SqliteDatabase&)>& fn) {
  int rc = fn(db_);
  if (SqliteDatabase::isDamage(rc) && !db_.file().empty()) {
    setAsideLocked(db_.lastError());
    openLocked();
    rc = fn(db_);
  }
  return rc;
}

// fn must use only the connection it is given: mutex_ is not recursive, so calling this store's
// other methods from fn would deadlock.
int Prefs::withDatabase(const std::function<int(SqliteDatabase&)>& fn) {
  int rc;
  {
    std::lock_guard lock(mutex_);
    rc = guardedLocked(fn);
  }
  wrote();
  return rc;
}

void Prefs::ensureSchema(std::string sql) {
  {
    std::lock_guard lock(mutex_);
    int rc = guardedLocked([&](SqliteDatabase& db) { return db.exec(sql); });
    if (rc != SQLITE_OK) logError("Prefs: schema statement failed (" + db_.lastError() + "): " + sql);
    // Added last, so a reopening inside guardedLocked does not run it twice, and kept even after a
    // failure, so it is tried again on a replacement file.
    schema_.push_back(std::move(sql));
  }
  wrote();
}

int Prefs::getInt(std::string_view key, int def) {
  std::lock_guard lock(mutex_);
  int result = def;
  guardedLocked([&](SqliteDatabase& db) {
    // The statement is local to the lambda, so it is gone before guardedLocked closes the
    // connection of a damaged file.
    SqliteStatement s = db.prepare(kSelect);
    int rc = s.bind(1, key).step();
    if (rc == SQLITE_ROW && s.columnType(0) == SQLITE_INTEGER) {
      std::int64_t v = s.columnInt64(0);
      // SQLite integers have 64 bits: a stored 3000000000 gives def instead of a truncated number.
      if (v >= INT_MIN && v <= INT_MAX) result = int(v);
    }
    return rc;
  });
  return result;
}

std::string Prefs::getString(std::string_view key, std::string_view def) {
  std::lock_guard lock(mutex_);
  std::string result(def);
  guardedLocked([&](SqliteDatabase& db) {
    SqliteStatement s = db.prepare(kSelect);
    int rc = s.bind(1, key).step();
    if (rc == SQLITE_ROW && s.columnType(0) == SQLITE_TEXT) result = s.columnText(0);
    return rc;
  });
  return result;
}

bool Prefs::hasKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  bool found = false;
  guardedLocked([&](SqliteDatabase& db) {
    SqliteStatement s = db.prepare(kSelect);
    int rc = s.bind(1, key).step();
    // Assigned on each run, so a repeat on a fresh database replaces the first answer.
    found = rc == SQLITE_ROW;
    return rc;
  });
  return found;
}

void Prefs::setInt(std::string_view key, int value) {
  int rc = withDatabase([&](SqliteDatabase& db) {
    SqliteStatement s = db.prepare(kUpsert);
    return s.bind(1, key).bind(2, value).run();
  });
  if (rc != SQLITE_DONE) logError("Prefs: cannot store key \"" + std::string(key) + "\": " + lastError());
}

void Prefs::setString(std::string_view key, std::string_view value) {
  int rc = withDatabase([&](SqliteDatabase& db) {
    SqliteStatement s = db.prepare(kUpsert);
    return s.bind(1, key).bind(2, value).run();
  });
  if (rc != SQLITE_DONE) logError("Prefs: cannot store key \"" + std::string(key) + "\": " + lastError());
}

void Prefs::deleteKey(std::string_view key) {
  int rc = withDatabase([&](SqliteDatabase& db) {
    SqliteStatement s = db.prepare("DELETE FROM prefs WHERE key = ?1");
    return s.bind(1, key).run();
  });
  // Deleting an absent key also ends in SQLITE_DONE, so it logs nothing.
  if (rc != SQLITE_DONE) logError("Prefs: cannot delete key \"" + std::string(key) + "\": " + lastError());
}

void Prefs::deleteAll() {
  // Empties only the prefs table; tables added through ensureSchema keep their rows. exec reports
  // success as SQLITE_OK, unlike the SQLITE_DONE of run().
  int rc = withDatabase([](SqliteDatabase& db) { return db.exec("DELETE FROM prefs"); });
  if (rc != SQLITE_OK) logError("Prefs: cannot delete all keys: " + lastError());
}

// Takes mutex_ itself, so code already holding it reads db_.lastError() directly.
std::string Prefs::lastError() {
  std::lock_guard lock(mutex_);
  return db_.lastError();
}

}  // namespace engine
