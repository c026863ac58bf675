// The stored preferences: a durable key-value store of integers and texts in one SQLite file.
#pragma once

#include "engine/prefs_database.h"
#include "engine/prefs_pending.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

/// Integers and texts by key, each write committed durably before the call returns when it can be.
/// A key holds one value; reading it with the other type gives the default (as a typed store does).
/// A damaged database file is moved aside (never deleted), logged, and replaced by a fresh one.
/// A write that fails (the file locked by another process, a full disk, a folder that refuses writes) is
/// kept in memory, read back from there, and written again with the next write, by a retry thread where
/// the host has threads, and at the end; a file that cannot be written at all is opened read-only, so that
/// what was stored is still read. Either way the player is to be told once (see takeStorageNotice).
class Prefs {
 public:
  /// The file name of the database inside the data directory.
  static constexpr const char* kFileName = "prefs.sqlite";

  /// Opens (creating when missing) the database in directory dir, creating the directory too.
  explicit Prefs(const std::filesystem::path& dir);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  /// The store the game uses; opened in defaultDataDir() on first use unless useDirectory() came first.
  static Prefs& instance();
  /// Reopens the global store in dir (the app's --data-dir, or a test's temporary folder).
  static void useDirectory(const std::filesystem::path& dir);
  /// As useDirectory, but the open (a durable create or a check of the file) runs on a worker thread,
  /// beside the window's start-up; instance() and useDirectory() wait for it.
  static void openInBackground(const std::filesystem::path& dir);
  /// Whether a failed write may be retried on a thread of the store's own (the web page has no threads: there
  /// the retry comes with the next write and at the end). Set before the store opens.
  static void setRetryThreadAvailable(bool available);
  /// True once, on the first call after the store found that new progress cannot be kept (the store is
  /// read-only or in memory, or a write failed): the caller tells the player.
  /// Any thread.
  static bool takeStorageNotice();
  /// Whether takeStorageNotice() would answer true now (a caller that cannot show the notice yet waits).
  static bool storageNoticeDue();
  /// The host's own storage behind the store failed (the page's IndexedDB will not open or refuses a
  /// write): new progress is not kept, and the player is told as for the store's own failures.
  static void reportStorageTrouble();
  /// $XDG_DATA_HOME/quorvel-tangram, or ~/.local/share/quorvel-tangram when XDG_DATA_HOME is unset or empty.
  static std::filesystem::path defaultDataDir();

  /// The stored integer, or def when the key is absent or holds a text.
  int getInt(std::string_view key, int def = 0);
  /// Stores an integer, committed durably before it returns.
  void setInt(std::string_view key, int value);
  /// Stores value unless the key already holds a higher integer, in the file as well as here: progress that
  /// another copy of the game stored meanwhile is never lowered by this one's older view of it.
  void raiseInt(std::string_view key, int value);
  /// The stored text, or def when the key is absent or holds an integer.
  std::string getString(std::string_view key, std::string_view def = "");
  /// Stores a text, committed durably before it returns.
  void setString(std::string_view key, std::string_view value);
  /// Whether the key holds a value.
  bool hasKey(std::string_view key);
  /// Removes the key (committed durably).
  void deleteKey(std::string_view key);
  /// Removes every key (committed durably).
  void deleteAll();

  /// The database file in use (empty when running on the in-memory fallback).
  std::filesystem::path file() const;
  /// True when the file could only be opened for reading: what it holds is read, new writes wait in memory.
  bool readOnly() const;
  /// The number of keys whose latest change is not in the file yet.
  std::size_t waitingWrites() const { return pending_.size(); }

  /// Registers a schema statement (e.g. CREATE TABLE IF NOT EXISTS scores ...) that other stores in the
  /// same file need; it runs now and again after every replacement of a damaged file.
  void ensureSchema(std::string sql);
  /// Runs fn on the connection under the store's lock. When fn returns a damage code (SQLITE_CORRUPT,
  /// SQLITE_NOTADB), the file is set aside, a fresh one opened, and fn runs once more. Returns fn's code.
  /// Counts as a write (see setWriteListener): fn may change the file.
  int withDatabase(const std::function<int(SqliteDatabase&)>& fn);

  /// Called after every write to the files of any store (a set, a delete, a schema statement, a
  /// damaged file set aside), outside the store's lock: the web build copies the files to the browser's
  /// storage then. Empty: nothing is called.
  static void setWriteListener(std::function<void()> listener);

  /// Hears a change the game made to one key.
  using ChangeListener = std::function<void(std::string_view key, const PrefsChange& change)>;
  /// Called with each change the game makes (a set, a raise, a delete; deleteAll reports every key it
  /// removes), once this store holds it, outside the store's lock and in the order they were made: the web
  /// page puts the changes into the browser's store that all of its tabs share. Empty: nothing is called.
  static void setChangeListener(ChangeListener listener);
  /// Applies a change that was made and stored elsewhere (by another tab of the page): read back as the same
  /// change made here, merged the same way, but not reported to the change listener.
  void adopt(std::string_view key, const PrefsChange& change);

 private:
  void openLocked();
  bool openReadOnlyLocked(const std::string& why);
  void readOnlyOpened(const std::string& why);
  bool applySchemaLocked();
  void setAsideLocked(const std::string& reason);
  int guardedLocked(const std::function<int(SqliteDatabase&)>& fn);
  PrefsValue readLocked(std::string_view key);
  void change(std::string_view key, const PrefsChange& c, bool report = true);
  std::vector<std::string> storedKeys();
  bool flushLocked();
  static int writeOnFreshConnection(const std::filesystem::path& file, const PrefsPending::Batch& batch, int busyMs,
                                    std::string& error);
  void writeFailed(const std::string& error);
  void writeSucceeded(const std::filesystem::path& file);
  void retryLoop();
  void startRetryThread();
  void stopRetryThread();
  static void wrote();
  std::string lastError();

  std::filesystem::path dir_;
  std::filesystem::path path_;
  SqliteDatabase db_;
  std::vector<std::string> schema_;
  mutable std::mutex mutex_;
  PrefsPending pending_;

  // The retry of waiting changes, beside the main thread, on a connection of its own.
  std::mutex retryMutex_;
  std::condition_variable retryWake_;
  std::thread retryThread_;
  bool stopRetry_ = false;
  std::atomic<bool> failing_{false};  // the last write failed; logged once until one succeeds
};

}  // namespace engine
