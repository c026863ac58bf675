// The preferences' waiting changes: merged per key, written together in one transaction.
#include "engine/prefs_pending.h"

#include "engine/prefs_database.h"

#include <sqlite3.h>

#include <algorithm>

namespace engine {
namespace {

// Keeps one waiting change per key in a map guarded by a mutex and sends them to SQLite as one
// transaction. A caller runs take(), write() and written() in that order, the last only after
// write() returned SQLITE_DONE. write() works on the copied batch without the lock, so changes can
// still be added meanwhile; the version stamped on each entry tells written() which ones those
// are. Until an entry is erased, apply() lays it over the stored value, so a reader sees the
// change before it is on disk.
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
// The higher integer wins; a text in the key (not progress) is replaced.
constexpr const char* kRaise =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
    "CASE WHEN typeof(value) = 'integer' AND value > excluded.value THEN value ELSE excluded.value END";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

// Gives one change with the effect of both in turn: SetInt 5 then RaiseInt 3 is SetInt 5, RaiseInt
// 3 then RaiseInt 8 is RaiseInt 8, Delete then RaiseInt 3 is SetInt 3.
PrefsChange merged(const PrefsChange& earlier, const PrefsChange& later) {
  if (later.kind != PrefsChange::Kind::RaiseInt) return later;
  PrefsChange m = later;
  switch (earlier.kind) {
    case PrefsChange::Kind::SetInt:
      // The earlier set would have overwritten the stored integer, so the result must too; as a
      // RaiseInt, a higher stored number would survive.
      m.kind = PrefsChange::Kind::SetInt;
      m.number = std::max(earlier.number, later.number);
      break;
    case PrefsChange::Kind::RaiseInt: m.number = std::max(earlier.number, later.number); break;
    // Nothing (or no integer) to raise from: the key ends up holding the number.
    case PrefsChange::Kind::SetText:
    case PrefsChange::Kind::Delete: m.kind = PrefsChange::Kind::SetInt; break;
  }
  return m;
}

int writeOne(SqliteDatabase& db, const std::string& key, const PrefsChange& c) {
  switch (c.kind) {
    case PrefsChange::Kind::SetInt: return db.prepare(kUpsert).bind(1, key).bind(2, c.number).run();
    case PrefsChange::Kind::RaiseInt: return db.prepare(kRaise).bind(1, key).bind(2, c.number).run();
    case PrefsChange::Kind::SetText: return db.prepare(kUpsert).bind(1, key).bind(2, std::string_view(c.text)).run();
    case PrefsChange::Kind::Delete: return db.prepare(kDelete).bind(1, key).run();
  }
  // Reached only by a kind outside the enum; write() then stops and rolls back.
  return SQLITE_MISUSE;
}

}  // namespace

// Even a merge that leaves the change as it was takes a new version, because written() compares
// versions, not contents.
void PrefsPending::add(std::string_view key, const PrefsChange& change) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end())
    entries_.emplace(std::string(key), Entry{change, nextVersion_++});
  else
    it->second = Entry{merged(it->second.change, change), nextVersion_++};
}

void PrefsPending::clear() {
  std::lock_guard lock(mutex_);
  // nextVersion_ keeps counting, so a batch taken before the clear cannot match an entry added
  // after it.
  entries_.clear();
}

std::size_t PrefsPending::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::string PrefsPending::keys() const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& [key, entry] : entries_) out += (out.empty() ? "" : ", ") + key;
  return out;
}

std::vector<std::string> PrefsPending::keyList() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [key, entry] : entries_) out.push_back(key);
  return out;
}

PrefsValue PrefsPending::apply(std::string_view key, PrefsValue stored) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return stored;
  const PrefsChange& c = it->second.change;
  switch (c.kind) {
    case PrefsChange::Kind::SetInt: return c.number;
    case PrefsChange::Kind::RaiseInt:
      // Follows the same rule as kRaise: with RaiseInt 5, a stored 9 stays 9, while a stored 3, a
      // text or nothing reads as 5.
      if (stored && std::holds_alternative<std::int64_t>(*stored) && std::get<std::int64_t>(*stored) > c.number)
        return stored;
      return c.number;
    case PrefsChange::Kind::SetText: return c.text;
    case PrefsChange::Kind::Delete: return std::nullopt;
  }
  return stored;
}

// The entries stay in the map, so a failed write loses nothing. changes[i] and versions[i] belong
// together.
PrefsPending::Batch PrefsPending::take() const {
  std::lock_guard lock(mutex_);
  Batch b;
  for (const auto& [key, entry] : entries_) {
    b.changes.emplace_back(key, entry.change);
    b.versions.push_back(entry.version);
  }
  return b;
}

void PrefsPending::written(const Batch& batch) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < batch.changes.size(); ++i) {
    auto it = entries_.find(batch.changes[i].first);
    // An entry taken at version 4 and changed again during the write now has version 5, so it
    // stays for the next batch.
    if (it != entries_.end() && it->second.version == batch.versions[i]) entries_.erase(it);
  }
}

int PrefsPending::write(SqliteDatabase& db, const Batch& batch, std::string& error) {
  // IMMEDIATE takes the write lock first, so a busy database fails here, before anything is written.
  int rc = db.exec("BEGIN IMMEDIATE");
  for (std::size_t i = 0; rc == SQLITE_OK && i < batch.changes.size(); ++i) {
    rc = writeOne(db, batch.changes[i].first, batch.changes[i].second);
    // A finished statement reports SQLITE_DONE; without this the loop would stop after the first
    // change.
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc == SQLITE_OK) rc = db.exec("COMMIT");
  if (rc == SQLITE_OK) return SQLITE_DONE;
  // Read before the ROLLBACK, since a further call on the connection can replace the message.
  error = db.lastError();
  db.exec("ROLLBACK");  // a failed COMMIT may leave the transaction open; none open is fine too
  return rc;
}

}  // namespace engine
