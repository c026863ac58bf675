// The stored preferences on SQLite: one table of key -> integer or text, damaged files set aside.
#include "engine/prefs.h"

#include "engine/log.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <future>

namespace engine {
namespace {

// A file whose "prefs" is something other than a table of key and value (a view, an index, another program's
// table of that name) cannot hold settings: writes to it would fail one by one. It is refused at open, before
// anything is written to it, so that the copy set aside is the file as the player had it.
int checkPrefsTable(SqliteDatabase& db) {
  SqliteStatement kind =
      db.prepare("SELECT type FROM sqlite_master WHERE lower(name) = 'prefs' AND type IN ('table', 'view', 'index')");
  int rc = kind.ok() ? kind.step() : kind.code();
  if (rc == SQLITE_DONE) return SQLITE_OK;  // a fresh file: the table is made once the journal is set up
  if (rc != SQLITE_ROW) return rc;
  if (kind.columnText(0) != "table") return SqliteDatabase::kContentRefused;
  SqliteStatement probe = db.prepare("SELECT key, value FROM prefs LIMIT 1");
  if (!probe.ok()) return probe.code() == SQLITE_ERROR ? SqliteDatabase::kContentRefused : probe.code();
  rc = probe.step();
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A column without a declared type keeps each value's own type, so integers and texts stay apart.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value)";
constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1";
// How often the retry thread tries waiting changes again, and how long it (and the last try at the end)
// waits for another process's lock: it blocks no frame, so it may wait longer than the main thread.
constexpr auto kRetryInterval = std::chrono::seconds(1);
constexpr int kRetryBusyTimeoutMs = 1000;

std::atomic<bool>& retryThreadAvailable() {
  static std::atomic<bool> available{true};
  return available;
}

// 0: nothing to tell; 1: the player is to be told that new progress is not kept; 2: told.
std::atomic<int>& storageNotice() {
  static std::atomic<int> state{0};
  return state;
}

void raiseStorageNotice() {
  int none = 0;
  storageNotice().compare_exchange_strong(none, 1);
}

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

Prefs::ChangeListener& changeListener() {
  static Prefs::ChangeListener listener;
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
  storageNotice() = 0;  // a store just opened has told nothing yet
  {
    std::lock_guard lock(mutex_);
    openLocked();
  }
  wrote();  // a new file, or a damaged one set aside
}

Prefs::~Prefs() {
  stopRetryThread();
  // The last chance for changes that could not be written: wait a little longer for a lock to go.
  std::lock_guard lock(mutex_);
  if (pending_.size() == 0) return;
  PrefsPending::Batch batch = pending_.take();
  std::string error;
  int rc =
      writeOnFreshConnection(db_.file().empty() ? std::filesystem::path() : path_, batch, kRetryBusyTimeoutMs, error);
  if (rc == SQLITE_DONE) {
    pending_.written(batch);
    engine::log("Prefs: the waiting changes are stored in " + path_.string());
    return;
  }
  logError("Prefs: " + std::to_string(pending_.size()) + " changes could not be stored in " + path_.string() + " (" +
           error + ") and are lost: " + pending_.keys());
}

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

std::filesystem::path Prefs::file() const {
  std::lock_guard lock(mutex_);
  return db_.file();
}

bool Prefs::readOnly() const {
  std::lock_guard lock(mutex_);
  return db_.readOnly();
}

void Prefs::setRetryThreadAvailable(bool available) { retryThreadAvailable() = available; }

bool Prefs::storageNoticeDue() { return storageNotice() == 1; }

void Prefs::reportStorageTrouble() { raiseStorageNotice(); }

bool Prefs::takeStorageNotice() {
  int due = 1;
  return storageNotice().compare_exchange_strong(due, 2);
}

void Prefs::setWriteListener(std::function<void()> listener) { writeListener() = std::move(listener); }

void Prefs::setChangeListener(ChangeListener listener) { changeListener() = std::move(listener); }

// Call it after releasing mutex_, so that the listener may read this store. A store under
// construction also gets here, sometimes with globalMutex held, so the listener must not call
// instance().
void Prefs::wrote() {
  if (writeListener()) writeListener()();
}

void Prefs::openLocked() {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) logError("Prefs: cannot create the data directory " + dir_.string() + ": " + ec.message());
  int rc = ec ? SQLITE_CANTOPEN : db_.open(path_, SqliteDatabase::Access::ReadWrite, checkPrefsTable);
  if (SqliteDatabase::isDamage(rc) || rc == SqliteDatabase::kContentRefused) {
    setAsideLocked(rc == SqliteDatabase::kContentRefused ? "unexpected tables: " + db_.lastError() : db_.lastError());
    rc = db_.open(path_, SqliteDatabase::Access::ReadWrite, checkPrefsTable);
  }
  if (rc == SQLITE_OK && !applySchemaLocked()) {
    setAsideLocked("unexpected tables: " + db_.lastError());
    rc = db_.open(path_);
    if (rc == SQLITE_OK && !applySchemaLocked()) rc = SQLITE_ERROR;
  }
  if (rc == SQLITE_OK && db_.readOnly()) {
    readOnlyOpened("the file system refuses writes");
    return;
  }
  const std::string why = rc == SQLITE_OK ? std::string() : db_.lastError();
  if (rc != SQLITE_OK && !SqliteDatabase::isDamage(rc) && openReadOnlyLocked(why)) return;
  if (rc != SQLITE_OK) {
    logError("Prefs: cannot use " + path_.string() + " (" + why + "); settings are kept in memory for this run only");
    db_.openInMemory();
    applySchemaLocked();
    raiseStorageNotice();
  }
}

// A file that cannot be opened for writing (a read-only folder, a full disk) still holds the player's
// progress: read it, and keep new changes in memory.
bool Prefs::openReadOnlyLocked(const std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path_, ec)) return false;
  if (db_.open(path_, SqliteDatabase::Access::ReadOnly) != SQLITE_OK) return false;
  // Nothing may be created in a file that is only read: a missing table is a reason to give up on it.
  SqliteStatement probe = db_.prepare("SELECT key, value FROM prefs LIMIT 1");
  if (!probe.ok() || (probe.step() != SQLITE_ROW && probe.code() != SQLITE_DONE)) {
    probe = SqliteStatement();
    db_.close();
    return false;
  }
  readOnlyOpened(why);
  return true;
}

void Prefs::readOnlyOpened(const std::string& why) {
  logError("Prefs: cannot write to " + path_.string() + " (" + why +
           "); its settings are read, and new ones are kept in memory for this run only");
  raiseStorageNotice();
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

PrefsValue Prefs::readLocked(std::string_view key) {
  PrefsValue stored;
  guardedLocked([&](SqliteDatabase& db) {
    SqliteStatement s = db.prepare(kSelect);
    int rc = s.bind(1, key).step();
    if (rc == SQLITE_ROW && s.columnType(0) == SQLITE_INTEGER) stored = s.columnInt64(0);
    if (rc == SQLITE_ROW && s.columnType(0) == SQLITE_TEXT) stored = s.columnText(0);
    if (rc == SQLITE_ROW && !stored) stored = std::string();  // a value of another type: present, no int or text
    return rc;
  });
  // A change not in the file yet is what the game last stored.
  return pending_.apply(key, std::move(stored));
}

int Prefs::getInt(std::string_view key, int def) {
  std::lock_guard lock(mutex_);
  PrefsValue v = readLocked(key);
  if (v && std::holds_alternative<std::int64_t>(*v)) {
    std::int64_t n = std::get<std::int64_t>(*v);
    if (n >= INT_MIN && n <= INT_MAX) return int(n);
  }
  return def;
}

std::string Prefs::getString(std::string_view key, std::string_view def) {
  std::lock_guard lock(mutex_);
  PrefsValue v = readLocked(key);
  if (v && std::holds_alternative<std::string>(*v)) return std::get<std::string>(*v);
  return std::string(def);
}

bool Prefs::hasKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  return readLocked(key).has_value();
}

void Prefs::setInt(std::string_view key, int value) { change(key, {PrefsChange::Kind::SetInt, value, {}}); }

void Prefs::raiseInt(std::string_view key, int value) { change(key, {PrefsChange::Kind::RaiseInt, value, {}}); }

void Prefs::setString(std::string_view key, std::string_view value) {
  change(key, {PrefsChange::Kind::SetText, 0, std::string(value)});
}

void Prefs::deleteKey(std::string_view key) { change(key, {PrefsChange::Kind::Delete, 0, {}}); }

void Prefs::deleteAll() {
  // Whoever hears of changes hears of each key that goes, including those still waiting for the file.
  const std::vector<std::string> gone = changeListener() ? storedKeys() : std::vector<std::string>();
  pending_.clear();
  int rc = withDatabase([](SqliteDatabase& db) { return db.exec("DELETE FROM prefs"); });
  if (rc != SQLITE_OK) logError("Prefs: cannot delete all keys: " + lastError());
  const PrefsChange removed{PrefsChange::Kind::Delete, 0, {}};
  for (const std::string& key : gone)
    if (changeListener()) changeListener()(key, removed);
}

void Prefs::adopt(std::string_view key, const PrefsChange& change) { this->change(key, change, false); }

// The keys of the file and those waiting for it, each once.
std::vector<std::string> Prefs::storedKeys() {
  std::vector<std::string> keys = pending_.keyList();
  std::lock_guard lock(mutex_);
  SqliteStatement s = db_.prepare("SELECT key FROM prefs");
  while (s.step() == SQLITE_ROW) {
    std::string key = s.columnText(0);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
  }
  return keys;
}

// Every change waits in memory first and is written with whatever else still waits (an earlier change
// that failed is tried again now). The change is reported even when the file refused it: it is what this
// store reads back from now on.
void Prefs::change(std::string_view key, const PrefsChange& c, bool report) {
  pending_.add(key, c);
  {
    std::lock_guard lock(mutex_);
    flushLocked();
  }
  wrote();
  if (report && changeListener()) changeListener()(key, c);
}

bool Prefs::flushLocked() {
  PrefsPending::Batch batch = pending_.take();
  if (batch.empty()) return true;
  std::string error;
  // A store opened read-only (the disk was full, the folder refused writes) tries a new connection: the
  // disk may have room again.
  int rc = db_.readOnly() ? writeOnFreshConnection(path_, batch, SqliteDatabase::kDefaultBusyTimeoutMs, error)
                          : guardedLocked([&](SqliteDatabase& db) { return PrefsPending::write(db, batch, error); });
  if (rc == SQLITE_DONE) {
    pending_.written(batch);
    writeSucceeded(path_);
    return true;
  }
  writeFailed(error);
  return false;
}

int Prefs::writeOnFreshConnection(const std::filesystem::path& file, const PrefsPending::Batch& batch, int busyMs,
                                  std::string& error) {
  if (file.empty()) {
    error = "the store is in memory";
    return SQLITE_CANTOPEN;
  }
  SqliteDatabase db;
  int rc = db.open(file);
  if (rc != SQLITE_OK) {
    error = db.lastError();
    return rc;
  }
  db.setBusyTimeout(busyMs);
  return PrefsPending::write(db, batch, error);
}

void Prefs::writeSucceeded(const std::filesystem::path& file) {
  if (failing_.exchange(false)) engine::log("Prefs: the waiting changes are stored in " + file.string());
}

// One line per run of failures. The player hears of it at once: the main thread's wait for a lock is
// already longer than any write of another copy of the game takes, so what blocks it may stay.
void Prefs::writeFailed(const std::string& error) {
  raiseStorageNotice();
  if (!failing_.exchange(true))
    logError("Prefs: cannot store " + pending_.keys() + " in " + path_.string() + " (" + error +
             "); kept in memory and tried again");
  startRetryThread();
}

void Prefs::startRetryThread() {
  if (!retryThreadAvailable()) return;
  std::lock_guard lock(retryMutex_);
  if (!retryThread_.joinable() && !stopRetry_) retryThread_ = std::thread([this] { retryLoop(); });
}

void Prefs::stopRetryThread() {
  {
    std::lock_guard lock(retryMutex_);
    stopRetry_ = true;
  }
  retryWake_.notify_one();
  if (retryThread_.joinable()) retryThread_.join();
}

// Tries the waiting changes again once a second on a connection of its own, without the store's lock, so
// reads and writes on the main thread go on while this one waits for another process's lock.
void Prefs::retryLoop() {
  for (;;) {
    {
      std::unique_lock lock(retryMutex_);
      retryWake_.wait_for(lock, kRetryInterval, [this] { return stopRetry_; });
      if (stopRetry_) return;
    }
    if (pending_.size() == 0) continue;
    std::filesystem::path file;
    {
      std::lock_guard lock(mutex_);
      if (!db_.file().empty()) file = path_;
    }
    PrefsPending::Batch batch = pending_.take();
    std::string error;
    if (writeOnFreshConnection(file, batch, kRetryBusyTimeoutMs, error) == SQLITE_DONE) {
      pending_.written(batch);
      writeSucceeded(file);
      wrote();
    }
  }
}

// Takes mutex_ itself, so code already holding it reads db_.lastError() directly.
std::string Prefs::lastError() {
  std::lock_guard lock(mutex_);
  return db_.lastError();
}

}  // namespace engine
