// SQLite connection and statement wrappers: durable settings, damage detection, bound parameters.
#include "engine/prefs_database.h"

#include "engine/process_reset.h"

#include <sqlite3.h>

#include <string>
#include <utility>

namespace engine {

SqliteStatement::~SqliteStatement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), code_(other.code_) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
    code_ = other.code_;
  }
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
  if (stmt_) code_ = sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value) {
  if (stmt_) code_ = sqlite3_bind_double(stmt_, index, value);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT: SQLite copies the bytes, so the caller's buffer may go away before step().
  if (stmt_) code_ = sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
  return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
  if (stmt_) code_ = sqlite3_bind_null(stmt_, index);
  return *this;
}

int SqliteStatement::step() {
  if (!stmt_) return code_ != SQLITE_OK ? code_ : SQLITE_MISUSE;
  code_ = sqlite3_step(stmt_);
  return code_;
}

int SqliteStatement::run() {
  int rc;
  while ((rc = step()) == SQLITE_ROW) {
  }
  return rc;
}

void SqliteStatement::reset() {
  if (stmt_) sqlite3_reset(stmt_);
}

int SqliteStatement::columnType(int column) const { return stmt_ ? sqlite3_column_type(stmt_, column) : SQLITE_NULL; }

std::int64_t SqliteStatement::columnInt64(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

double SqliteStatement::columnDouble(int column) const { return stmt_ ? sqlite3_column_double(stmt_, column) : 0.0; }

std::string SqliteStatement::columnText(int column) const {
  if (!stmt_) return {};
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt_, column)));
}

SqliteDatabase::~SqliteDatabase() { close(); }

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      readOnly_(other.readOnly_),
      file_(std::move(other.file_)),
      openError_(std::move(other.openError_)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    readOnly_ = other.readOnly_;
    file_ = std::move(other.file_);
    openError_ = std::move(other.openError_);
  }
  return *this;
}

namespace {

// The file as a URI that opens it immutable: no locks, no shared memory, no journal replay. Only a reader
// in a folder where SQLite can create nothing uses it; characters with a meaning in URIs are escaped.
std::string immutableUri(const std::filesystem::path& file) {
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      static const char* hex = "0123456789ABCDEF";
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    } else {
      uri += char(c);
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

static_assert(SqliteDatabase::kContentRefused == SQLITE_FORMAT);

int SqliteDatabase::open(const std::filesystem::path& file, Access access, const ContentCheck& check) {
  close();
  file_ = file;
  openError_.clear();
  readOnly_ = access == Access::ReadOnly;
  const int flags = readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) rc = configureConnection();
  if (rc == SQLITE_OK) rc = verify();
  if (rc == SQLITE_OK && !readOnly_ && check) {
    rc = check(*this);
    if (rc == kContentRefused) openError_ = "its tables are not the ones this program keeps";
  }
  if (rc == SQLITE_OK && !readOnly_) rc = configureJournal();
  if (rc != SQLITE_OK && readOnly_ && !isDamage(rc)) {
    // A WAL database in a folder that refuses writes: SQLite cannot create the -shm index a reader needs.
    // Nobody can write there either, so the file read as it stands is the whole truth.
    close();
    openError_.clear();
    const std::string uri = immutableUri(file);
    rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) rc = configureConnection();
    if (rc == SQLITE_OK) rc = verify();
  }
  if (rc != SQLITE_OK) {
    if (openError_.empty()) openError_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    close();
    return rc;
  }
  // SQLite opens a file the system will not let it write (a read-only mount) for reading without a word.
  if (sqlite3_db_readonly(db_, "main") == 1) readOnly_ = true;
  return rc;
}

// quick_check reads every page, so a file with a sound header but broken pages is found now, not in the
// middle of a later write.
int SqliteDatabase::verify() {
  SqliteStatement check = prepare("PRAGMA quick_check");
  int rc = check.ok() ? check.step() : check.code();
  if (rc == SQLITE_ROW) {
    std::string verdict = check.columnText(0);
    rc = verdict == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
    if (rc != SQLITE_OK) openError_ = "quick_check: " + verdict;
  }
  return rc;
}

int SqliteDatabase::openInMemory() {
  close();
  readOnly_ = false;
  file_.clear();
  openError_.clear();
  int rc = sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    openError_ = sqlite3_errstr(rc);
    close();
  }
  return rc;
}

// Every connection of a fresh process journals to a write-ahead log until its host says otherwise.
const bool kJournalResetRegistered =
    ProcessReset::add("engine::SqliteDatabase journal", [] { SqliteDatabase::setJournalMode(JournalMode::Wal); });

void SqliteDatabase::setJournalMode(JournalMode mode) { journalMode_ = mode; }

int SqliteDatabase::configureConnection() {
  sqlite3_extended_result_codes(db_, 0);
  // Another process (a second game window, a backup tool) may hold the write lock for a moment.
  sqlite3_busy_timeout(db_, kDefaultBusyTimeoutMs);
  // The first statement that reads the header, and only reads it: a file that is not a database fails
  // here with SQLITE_NOTADB, before anything is written to it.
  return exec("PRAGMA schema_version");
}

// A reader leaves the journal as the writer set it.
int SqliteDatabase::configureJournal() {
  int rc = exec(journalMode_ == JournalMode::Rollback ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL");
  if (rc == SQLITE_OK) rc = exec("PRAGMA synchronous=FULL");
  // A write is a few bytes (a win, a switch): the log is copied into the database after every commit
  // (one page is enough to start a checkpoint) and cut back to a few pages, so that it neither grows with
  // each win nor holds free space a full disk would need.
  if (rc == SQLITE_OK && journalMode_ == JournalMode::Wal) rc = exec("PRAGMA wal_autocheckpoint=1");
  if (rc == SQLITE_OK) rc = exec("PRAGMA journal_size_limit=" + std::to_string(kJournalSizeLimit));
  return rc;
}

void SqliteDatabase::setBusyTimeout(int milliseconds) {
  if (db_) sqlite3_busy_timeout(db_, milliseconds);
}

void SqliteDatabase::close() {
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

int SqliteDatabase::exec(std::string_view sql) {
  if (!db_) return SQLITE_MISUSE;
  std::string text(sql);
  return sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
}

SqliteStatement SqliteDatabase::prepare(std::string_view sql) {
  if (!db_) return SqliteStatement(nullptr, SQLITE_MISUSE);
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    if (stmt) sqlite3_finalize(stmt);
    return SqliteStatement(nullptr, rc);
  }
  return SqliteStatement(stmt, SQLITE_OK);
}

std::optional<std::int64_t> SqliteDatabase::queryInt(std::string_view sql) {
  SqliteStatement s = prepare(sql);
  if (!s.ok() || s.step() != SQLITE_ROW) return std::nullopt;
  return s.columnInt64(0);
}

std::string SqliteDatabase::lastError() const {
  if (!openError_.empty()) return openError_;
  return db_ ? sqlite3_errmsg(db_) : "database is not open";
}

bool SqliteDatabase::isDamage(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace engine
