// A small RAII wrapper over one SQLite connection, shared by the preferences and the local leaderboard.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteDatabase;

/// One prepared statement; parameters are bound (never spliced into the SQL text). Move-only.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  ~SqliteStatement();
  /// Takes over the other statement.
  SqliteStatement(SqliteStatement&& other) noexcept;
  /// Finalizes this statement and takes over the other.
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  /// True when the statement compiled; otherwise code() holds the SQLite error.
  bool ok() const { return stmt_ != nullptr; }
  /// The SQLite result code of the last prepare, bind or step.
  int code() const { return code_; }

  /// Binds parameter index (1-based). Each returns *this so binds chain.
  SqliteStatement& bind(int index, std::int64_t value);
  SqliteStatement& bind(int index, int value) { return bind(index, std::int64_t{value}); }
  /// Binds a real number to the 1-based parameter.
  SqliteStatement& bind(int index, double value);
  /// Binds a text to the 1-based parameter.
  SqliteStatement& bind(int index, std::string_view text);
  /// Binds NULL to the 1-based parameter.
  SqliteStatement& bindNull(int index);

  /// Runs one step: SQLITE_ROW while rows come, SQLITE_DONE at the end, or an error code.
  int step();
  /// Steps until done; returns SQLITE_DONE or the first error code.
  int run();
  /// Makes the statement ready to run again (bindings are kept).
  void reset();

  /// Column readers for the current row (0-based).
  int columnType(int column) const;
  /// The column of the current row as an integer.
  std::int64_t columnInt64(int column) const;
  /// The column of the current row as a real number.
  double columnDouble(int column) const;
  /// The column of the current row as a text.
  std::string columnText(int column) const;

 private:
  friend class SqliteDatabase;
  SqliteStatement(sqlite3_stmt* stmt, int code) : stmt_(stmt), code_(code) {}
  sqlite3_stmt* stmt_ = nullptr;
  int code_ = 0;
};

/// How a connection journals its commits; see SqliteDatabase::setJournalMode.
enum class JournalMode {
  /// Write-ahead log: commits append to a -wal file beside the database, checkpointed later.
  Wal,
  /// Rollback journal: once a commit returns, the database file alone holds every committed write.
  Rollback,
};

/// One connection to a database file, opened for durable commits: WAL journal (or a rollback journal
/// where the host asks for one) with synchronous=FULL, so a commit that returned survives the process
/// being killed right after. Move-only.
class SqliteDatabase {
 public:
  /// The journal of every connection opened from now on. A host whose files live in memory and are
  /// copied whole to outside storage after each write (the web page) asks for Rollback: WAL would keep
  /// commits in the -wal file until a checkpoint, and needs shared memory such a file system only
  /// imitates.
  /// (Defined beside the reset that tests rely on, so that whoever sets it links that reset too.)
  static void setJournalMode(JournalMode mode);
  /// The journal connections are opened with.
  static JournalMode journalMode() { return journalMode_; }

  SqliteDatabase() = default;
  ~SqliteDatabase();
  /// Takes over the other connection.
  SqliteDatabase(SqliteDatabase&& other) noexcept;
  /// Closes this connection and takes over the other.
  SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  /// How open() reaches the file.
  enum class Access {
    /// Read and write, creating the file when missing (the normal case).
    ReadWrite,
    /// Read only, the file left exactly as it is: for a folder or disk that refuses writes, so that what
    /// was stored can still be read. Falls back to reading the file as it stands on disk when SQLite
    /// cannot even set up its shared-memory index beside it (a read-only folder).
    ReadOnly,
  };

  /// Decides whether a sound database holds content the caller can use: SQLITE_OK to go on, kContentRefused
  /// to refuse it, any other code for a failure that says nothing about the content (a busy file).
  using ContentCheck = std::function<int(SqliteDatabase&)>;
  /// What open() returns when the content check refused the file (SQLITE_FORMAT, which SQLite itself no
  /// longer returns).
  static constexpr int kContentRefused = 24;

  /// Opens the file (with ReadWrite, creating it when missing) and verifies it is a sound database
  /// (header and quick_check). A ReadWrite open runs `check` before it sets up the journal, because the
  /// switch to WAL rewrites the header: a refused file is left byte for byte as it was. Returns SQLITE_OK or
  /// the failing code (SQLITE_NOTADB, SQLITE_CORRUPT, SQLITE_CANTOPEN, kContentRefused, ...); on failure the
  /// connection is closed and lastError() says why.
  int open(const std::filesystem::path& file, Access access = Access::ReadWrite, const ContentCheck& check = {});
  /// Opens a private in-memory database (the last resort when no file can be used).
  int openInMemory();
  /// Closes the connection; later calls fail with SQLITE_MISUSE.
  void close();
  bool isOpen() const { return db_ != nullptr; }
  /// True when the connection was opened with Access::ReadOnly.
  bool readOnly() const { return readOnly_; }
  /// How long a statement waits for another connection's lock before it fails with SQLITE_BUSY.
  void setBusyTimeout(int milliseconds);
  /// The busy time-out a connection gets at open: short, because the game's main thread writes and a frame
  /// must not stall on another process's lock (a write that fails on it is retried later).
  static constexpr int kDefaultBusyTimeoutMs = 50;
  /// The file this connection was opened on (empty in memory).
  const std::filesystem::path& file() const { return file_; }

  /// Runs SQL without parameters (schema statements, pragmas). Returns the SQLite result code.
  int exec(std::string_view sql);
  /// Compiles one statement; check ok() on the result.
  SqliteStatement prepare(std::string_view sql);
  /// Runs a parameterless query and reads the first column of its first row as an integer.
  /// Empty when there is no row or on error.
  std::optional<std::int64_t> queryInt(std::string_view sql);

  /// The message of the last error on this connection (or of the last failed open).
  std::string lastError() const;
  /// True for the result codes that mean the file itself is damaged or not a database.
  static bool isDamage(int code);

  sqlite3* handle() const { return db_; }

 private:
  static inline JournalMode journalMode_ = JournalMode::Wal;
  // What a log or rollback journal is cut back to after a commit: a few pages of this store's writes.
  static constexpr int kJournalSizeLimit = 16 * 1024;
  int configureConnection();
  int configureJournal();
  int verify();
  sqlite3* db_ = nullptr;
  bool readOnly_ = false;
  std::filesystem::path file_;
  std::string openError_;
};

}  // namespace engine
