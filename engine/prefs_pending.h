// Changes to the stored preferences that are not in the file yet: kept in memory until a write succeeds.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class SqliteDatabase;

/// One change to a key of the prefs table.
struct PrefsChange {
  enum class Kind {
    /// The key holds `number`.
    SetInt,
    /// The key holds at least `number`: a stored integer that is higher stays (progress another copy of
    /// the game stored is never lowered by this one's older view of it).
    RaiseInt,
    /// The key holds `text`.
    SetText,
    /// The key is removed.
    Delete,
  };
  Kind kind = Kind::SetInt;
  std::int64_t number = 0;
  std::string text;
};

/// A stored value: an integer, a text, or nothing.
using PrefsValue = std::optional<std::variant<std::int64_t, std::string>>;

/// The changes not yet committed, one per key (a later change to a key is merged into the earlier one).
/// Every change goes through here: a write takes all of them at once, so a change that failed before is
/// written again with the next one. Thread-safe: the main thread adds, a retry thread may write.
class PrefsPending {
 public:
  /// A copy of the changes, each with the version it had when taken.
  struct Batch {
    std::vector<std::pair<std::string, PrefsChange>> changes;
    std::vector<std::uint64_t> versions;
    bool empty() const { return changes.empty(); }
  };

  /// Adds a change to key, merged with one already waiting.
  void add(std::string_view key, const PrefsChange& change);
  /// Forgets every change (all keys are being deleted).
  void clear();
  /// The number of keys with a change waiting.
  std::size_t size() const;
  /// The keys with a change waiting, for a log line.
  std::string keys() const;
  /// The keys with a change waiting.
  std::vector<std::string> keyList() const;

  /// What key reads as once its waiting change (if any) is applied to the stored value.
  PrefsValue apply(std::string_view key, PrefsValue stored) const;

  /// Every change, to be written together.
  Batch take() const;
  /// Forgets the changes of a batch that was committed, except those changed again since it was taken.
  void written(const Batch& batch);

  /// Writes a batch in one transaction on db. Returns SQLITE_DONE, or the failing code with SQLite's message
  /// in error (the transaction is then rolled back and the file holds none of it).
  static int write(SqliteDatabase& db, const Batch& batch, std::string& error);

 private:
  struct Entry {
    PrefsChange change;
    std::uint64_t version = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::uint64_t nextVersion_ = 1;
};

}  // namespace engine
