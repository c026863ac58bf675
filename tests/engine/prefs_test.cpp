// The stored preferences: typed values, durability across processes and kills, damaged files, odd keys.
// ctest-labels: threaded
#include "engine/prefs.h"

#include "engine/log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Exercises a key/value store kept in an SQLite file: typed reads and writes, commits that outlive
// a killed process, damaged files moved aside, and writes that wait in memory while another
// connection holds the lock. Each fixture test works in a temporary directory of its own, and
// several read the file through a separate raw SQLite connection, so that the result doesn't rest
// on what the store holds in memory. The two listeners and the retry-thread switch are static
// state shared by the whole process, so the tests that set them also reset them.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::setLogToStderr(false);
    // The process id and the test name keep runs side by side apart, and the removal clears
    // leftovers from an earlier process with the same id. The directory isn't created here, so a
    // test that plants a file before opening a store must create it first.
    dir_ = fs::temp_directory_path() / ("tangram_prefs_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dbFile() const { return dir_ / engine::Prefs::kFileName; }

  // Files in the directory whose name starts with prefix.
  std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> out;
    // The iterator throws if dir_ doesn't exist, so a store or the test must have created it.
    // Searching backwards from position 0 can only match at the start of the name, which makes
    // rfind a prefix test.
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
  }

  static std::string readAll(const fs::path& p) {
    // Binary mode keeps the bytes unchanged for exact comparisons. A file that can't be opened
    // reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

TEST_F(PrefsTest, IntegersAndTextsAreTypedAndDefaultWhenAbsent) {
  engine::Prefs prefs(dir_);
  EXPECT_EQ(prefs.getInt("tipRemain", 3), 3);
  EXPECT_EQ(prefs.getString("tipStart", "0"), "0");
  // Asking with a default must not store that default: the key is still absent after getInt
  // returned 3.
  EXPECT_FALSE(prefs.hasKey("tipRemain"));

  prefs.setInt("levelPassed0", 7);
  // This is the lowest 32-bit int, written as a subtraction because 2147483648 itself doesn't fit
  // in an int.
  prefs.setInt("neg", -2147483647 - 1);
  prefs.setString("tipStart", "12345");
  EXPECT_EQ(prefs.getInt("levelPassed0", 0), 7);
  EXPECT_EQ(prefs.getInt("neg", 0), -2147483647 - 1);
  EXPECT_EQ(prefs.getString("tipStart", "0"), "12345");
  // A key holds one typed value: reading it as the other type gives the default.
  EXPECT_EQ(prefs.getInt("tipStart", -9), -9);
  EXPECT_EQ(prefs.getString("levelPassed0", "none"), "none");

  prefs.setInt("levelPassed0", 8);  // overwrite
  EXPECT_EQ(prefs.getInt("levelPassed0", 0), 8);
  // An overwrite may change the type as well as the value: the integer 8 is gone, so getInt falls
  // back to its default of -1.
  prefs.setString("levelPassed0", "text now");
  EXPECT_EQ(prefs.getInt("levelPassed0", -1), -1);
  EXPECT_EQ(prefs.getString("levelPassed0"), "text now");

  EXPECT_TRUE(prefs.hasKey("neg"));
  prefs.deleteKey("neg");
  EXPECT_FALSE(prefs.hasKey("neg"));
  EXPECT_EQ(prefs.getInt("neg", 5), 5);
  EXPECT_TRUE(prefs.hasKey("tipStart"));
  prefs.deleteAll();
  EXPECT_FALSE(prefs.hasKey("tipStart"));
  EXPECT_EQ(prefs.file(), dbFile());
}

TEST_F(PrefsTest, ConnectionCommitsDurably) {
  engine::Prefs prefs(dir_);
  std::optional<std::int64_t> sync;
  std::string journal;
  prefs.withDatabase([&](engine::SqliteDatabase& db) {
    sync = db.queryInt("PRAGMA synchronous");
    auto s = db.prepare("PRAGMA journal_mode");
    int rc = s.step();
    journal = s.columnText(0);
    return rc;
  });
  EXPECT_EQ(sync, 2) << "synchronous=FULL";
  EXPECT_EQ(journal, "wal");
}

TEST_F(PrefsTest, KeysWithQuotesAndSqlMetacharactersAreOrdinaryKeys) {
  const std::vector<std::string> keys = {"'",
                                         "\"",
                                         "''",
                                         "a'b",
                                         "x\"); DROP TABLE prefs; --",
                                         "'; DELETE FROM prefs; --",
                                         "%",
                                         "_",
                                         "*",
                                         "?1",
                                         ":name",
                                         "@p",
                                         "$v",
                                         "\\",
                                         "Tessivo_0_1",
                                         "tessivo_0_1",
                                         "ключ",
                                         "",
                                         std::string(300, 'k')};
  {
    engine::Prefs prefs(dir_);
    // Each key gets a different number, so two keys that were mixed up would show: "Tessivo_0_1"
    // at index 14 holds 141, and "tessivo_0_1" at index 15 holds 151.
    for (size_t i = 0; i < keys.size(); ++i) prefs.setInt(keys[i], int(i) * 10 + 1);
    prefs.setString("text'\"key", "va'l\"ue; DROP TABLE prefs");
  }
  // The first store was closed at the end of its block, so these values come from the file.
  engine::Prefs prefs(dir_);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(prefs.getInt(keys[i], -1), int(i) * 10 + 1) << "key " << keys[i];
  EXPECT_EQ(prefs.getString("text'\"key"), "va'l\"ue; DROP TABLE prefs");
  // LIKE-style wildcards never match other keys.
  prefs.deleteKey("%");
  // As a LIKE pattern, "_" would match every one-character key and "%" would match all keys. That
  // "'" and "Tessivo_0_1" survive shows that deletion compares the whole key exactly.
  prefs.deleteKey("_");
  EXPECT_FALSE(prefs.hasKey("%"));
  EXPECT_TRUE(prefs.hasKey("Tessivo_0_1"));
  EXPECT_TRUE(prefs.hasKey("'"));
}

TEST_F(PrefsTest, ValueWrittenByOneProcessIsReadByTheNext) {
  // The fork comes before this process opens a store, because an SQLite connection must not be
  // carried across a fork.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    engine::Prefs prefs(dir_);
    prefs.setInt("levelPassed3", 42);
    prefs.setString("tipStart", "from child");
    // _exit runs no destructors, so the child's store is not closed in an orderly way and the
    // parent finds only what setInt and setString had already committed. The exit code carries the
    // child's own check, since a failed expectation there wouldn't reach the parent's test result.
    _exit(prefs.getInt("levelPassed3", 0) == 42 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  engine::Prefs prefs(dir_);
  EXPECT_EQ(prefs.getInt("levelPassed3", 0), 42);
  EXPECT_EQ(prefs.getString("tipStart", "0"), "from child");
}

TEST_F(PrefsTest, ProcessKilledRightAfterAWriteLosesNothing) {
  for (int round = 0; round < 50; ++round) {
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipefd[0]);
      engine::Prefs prefs(dir_);
      // Each write is reported only after setInt returned; the parent kills at once.
      for (int i = 0;; ++i) {
        prefs.setInt("round" + std::to_string(round) + "_" + std::to_string(i), i);
        prefs.setInt("last", round * 1000 + i);
        // One byte stands for both writes of this pass, so the parent may count on the "round" key
        // and on "last" for each byte it receives.
        char b = 1;
        if (write(pipefd[1], &b, 1) != 1) _exit(2);
      }
    }
    // The parent must give up its copy of the write end. Otherwise, if the child died early, read
    // would block forever instead of reporting the end of the pipe.
    close(pipefd[1]);
    // Kill after a varying number of confirmed writes (1 to 5).
    int confirmed = 0;
    // Rounds 0 to 4 wait for 1 to 5 confirmations, and round 5 starts again at 1.
    const int target = 1 + round % 5;
    char b;
    while (confirmed < target && read(pipefd[0], &b, 1) == 1) ++confirmed;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipefd[0]);
    // The checks wait until the child is reaped and the pipe is closed, so a failing assertion
    // leaves neither behind.
    ASSERT_EQ(confirmed, target) << "child died early in round " << round;
    ASSERT_TRUE(WIFSIGNALED(status));

    engine::Prefs prefs(dir_);
    for (int i = 0; i < confirmed; ++i)
      ASSERT_EQ(prefs.getInt("round" + std::to_string(round) + "_" + std::to_string(i), -1), i)
          << "round " << round << " lost write " << i;
    // The child may have completed more writes between the last byte read and the kill, so this is
    // a lower bound. In round 7 the target is 3, so "last" must be at least 7002.
    EXPECT_GE(prefs.getInt("last", -1), round * 1000 + confirmed - 1);
  }
}

TEST_F(PrefsTest, GarbageFileIsKeptAsideAndDefaultsAreServed) {
  fs::create_directories(dir_);
  const std::string garbage = std::string("this is not a database, just bytes ") + std::string(4000, 'x');
  { std::ofstream(dbFile(), std::ios::binary) << garbage; }

  // The capture is created before the store because the damage is reported while the store opens.
  engine::LogCapture capture;
  engine::Prefs prefs(dir_);
  EXPECT_EQ(prefs.getInt("levelPassed0", 0), 0);
  EXPECT_EQ(prefs.getInt("tipRemain", 3), 3);

  auto aside = filesStartingWith(std::string(engine::Prefs::kFileName) + ".damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readAll(aside[0]), garbage) << "the damaged file must be kept byte for byte";
  // One clear line naming both files.
  EXPECT_EQ(capture.count("damaged"), 1);
  std::vector<std::string> lines = capture.lines();
  bool named = false;
  for (const auto& l : lines)
    if (l.find(dbFile().string()) != std::string::npos && l.find(aside[0].string()) != std::string::npos) named = true;
  EXPECT_TRUE(named);

  // The fresh database works and persists.
  prefs.setInt("sound", 1);
  EXPECT_EQ(prefs.getInt("sound", 0), 1);
  EXPECT_EQ(prefs.file(), dbFile());
}

// The web build copies the files to the browser's storage from this listener: it must hear of every
// write (the file itself complete by then) and of no read.
TEST_F(PrefsTest, TheWriteListenerHearsEveryWriteWithTheCommitInTheFile) {
  // Both variables are declared ahead of the listener that captures them by reference, so they
  // outlive it.
  int writes = 0;
  int valueInFile = -1;
  // The listener is set before the store is constructed; otherwise the write that creates the file
  // would go unheard.
  engine::Prefs::setWriteListener([&] {
    ++writes;
    // A second connection reads what the file holds at this moment.
    sqlite3* db = nullptr;
    // Opening read-only can't create the file, so the listener only observes. When the table or
    // the key isn't there, valueInFile keeps its former value.
    if (sqlite3_open_v2(dbFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key='sound'", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        valueInFile = sqlite3_column_int(st, 0);
      // A failed prepare leaves st null, and finalizing a null statement does nothing.
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
  });
  // Locals are destroyed in reverse order: first the store, then this object, which removes the
  // listener, and last the variables the listener refers to. It also runs if an assertion or
  // exception ends the test early.
  struct Reset {
    ~Reset() { engine::Prefs::setWriteListener({}); }
  } reset;
  engine::Prefs prefs(dir_);
  EXPECT_EQ(writes, 1) << "creating the file is a write";
  struct Step {
    const char* what;
    std::function<void()> act;
    int writesAfter;
  };
  // The totals are cumulative, starting from the 1 for creating the file. The three reads leave
  // the count at 2, and each later change adds one.
  const Step steps[] = {
      {"setInt", [&] { prefs.setInt("sound", 1); }, 2},
      {"getInt", [&] { (void)prefs.getInt("sound"); }, 2},
      {"hasKey", [&] { (void)prefs.hasKey("sound"); }, 2},
      {"getString", [&] { (void)prefs.getString("x"); }, 2},
      {"setString", [&] { prefs.setString("name", "a"); }, 3},
      {"deleteKey", [&] { prefs.deleteKey("name"); }, 4},
      {"ensureSchema", [&] { prefs.ensureSchema("CREATE TABLE IF NOT EXISTS t(a)"); }, 5},
      {"deleteAll", [&] { prefs.deleteAll(); }, 6},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(writes, step.writesAfter) << step.what;
    if (std::string(step.what) == "setInt") {
      EXPECT_EQ(valueInFile, 1) << "the commit is in the file";
    }
  }
}

TEST_F(PrefsTest, SecondDamageDoesNotOverwriteTheFirstAsideFile) {
  fs::create_directories(dir_);
  { std::ofstream(dbFile(), std::ios::binary) << std::string(2000, 'a'); }
  { engine::Prefs prefs(dir_); }
  // The first open left a fresh, valid database under this name; it is removed so that the second
  // damaged file can take its place.
  fs::remove(dbFile());
  { std::ofstream(dbFile(), std::ios::binary) << std::string(2000, 'b'); }
  { engine::Prefs prefs(dir_); }
  auto aside = filesStartingWith(std::string(engine::Prefs::kFileName) + ".damaged-");
  ASSERT_EQ(aside.size(), 2u);
  std::string a = readAll(aside[0]), b = readAll(aside[1]);
  EXPECT_NE(a, b);
  // Directory iteration has no fixed order, so either aside file may come first.
  EXPECT_TRUE((a == std::string(2000, 'a') && b == std::string(2000, 'b')) ||
              (b == std::string(2000, 'a') && a == std::string(2000, 'b')));
}

TEST_F(PrefsTest, WrongSchemaIsKeptAside) {
  fs::create_directories(dir_);
  {
    engine::SqliteDatabase db;
    ASSERT_EQ(db.open(dbFile()), SQLITE_OK);
    // This is a sound database whose prefs table has other column names, so the file is rejected
    // for its schema and not for unreadable bytes.
    ASSERT_EQ(db.exec("CREATE TABLE prefs(name TEXT, number INTEGER); INSERT INTO prefs VALUES('a', 1)"), SQLITE_OK);
  }
  engine::LogCapture capture;
  engine::Prefs prefs(dir_);
  EXPECT_EQ(prefs.getInt("a", 9), 9);
  prefs.setInt("a", 2);
  EXPECT_EQ(prefs.getInt("a", 9), 2);
  EXPECT_EQ(capture.count("damaged"), 1);
  auto aside = filesStartingWith(std::string(engine::Prefs::kFileName) + ".damaged-");
  ASSERT_EQ(aside.size(), 1u);
  // The aside file is opened as a database again, which shows that it is still usable and not
  // merely present.
  engine::SqliteDatabase old;
  ASSERT_EQ(old.open(aside[0]), SQLITE_OK);
  EXPECT_EQ(old.queryInt("SELECT number FROM prefs WHERE name = 'a'"), 1) << "the old rows are kept";
}

TEST_F(PrefsTest, CorruptPagesAreFoundOnOpen) {
  {
    engine::Prefs prefs(dir_);
    // 2000 values of 100 bytes make at least 200000 bytes of text, enough for the middle of the
    // file to lie well beyond the header.
    for (int i = 0; i < 2000; ++i) prefs.setString("key" + std::to_string(i), std::string(100, 'v'));
  }
  ASSERT_FALSE(fs::exists(dir_ / "prefs.sqlite-wal")) << "closing checkpoints the journal into the file";
  // Scribble over the middle of the file, leaving the header intact.
  auto size = fs::file_size(dbFile());
  // With more than 40000 bytes, the 8192 junk bytes written from the midpoint start past byte
  // 20000 and end before the end of the file, so its size doesn't change.
  ASSERT_GT(size, 40000u);
  {
    // Opening for both input and output keeps the existing contents; output alone would truncate
    // the file.
    std::fstream f(dbFile(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(size / 2));
    std::string junk(8192, '\x5a');
    f.write(junk.data(), std::streamsize(junk.size()));
  }
  engine::LogCapture capture;
  engine::Prefs prefs(dir_);
  // No key has been read yet, so the damage was found by the open itself.
  EXPECT_EQ(capture.count("damaged"), 1);
  EXPECT_FALSE(prefs.hasKey("key1"));
  prefs.setInt("x", 1);
  EXPECT_EQ(prefs.getInt("x"), 1);
}

TEST_F(PrefsTest, UnusableDirectoryFallsBackToMemoryWithALogLine) {
  fs::create_directories(dir_);
  { std::ofstream(dir_ / "blocker") << "a file where the data directory should be"; }
  engine::LogCapture capture;
  // The path given as the directory is a regular file, so no database can be created beneath it.
  engine::Prefs prefs(dir_ / "blocker");
  EXPECT_GE(capture.count("in memory"), 1);
  // An empty path is how a store that lives only in memory shows itself to callers.
  EXPECT_TRUE(prefs.file().empty());
  EXPECT_EQ(prefs.getInt("sound", 0), 0);
  prefs.setInt("sound", 1);
  EXPECT_EQ(prefs.getInt("sound", 0), 1) << "the run keeps working";
  EXPECT_TRUE(fs::is_regular_file(dir_ / "blocker")) << "nothing overwritten";
}

TEST_F(PrefsTest, OtherStoresShareTheFileThroughTheGuardedConnection) {
  engine::Prefs prefs(dir_);
  prefs.ensureSchema("CREATE TABLE IF NOT EXISTS scores(board TEXT PRIMARY KEY, value INTEGER)");
  int rc = prefs.withDatabase([](engine::SqliteDatabase& db) {
    auto s = db.prepare("INSERT INTO scores(board, value) VALUES(?1, ?2)");
    return s.bind(1, std::string_view("it's")).bind(2, 17).run();
  });
  // withDatabase passes on the callback's result code; SQLITE_DONE is what a completed INSERT
  // gives.
  EXPECT_EQ(rc, SQLITE_DONE);
  std::int64_t read = -1;
  prefs.withDatabase([&](engine::SqliteDatabase& db) {
    auto s = db.prepare("SELECT value FROM scores WHERE board = ?1");
    int r = s.bind(1, std::string_view("it's")).step();
    // A column may be read only while the statement stands on a row. Without one, read keeps its
    // -1 and the check below fails.
    if (r == SQLITE_ROW) read = s.columnInt64(0);
    return r;
  });
  EXPECT_EQ(read, 17);
}

TEST_F(PrefsTest, GlobalStoreFollowsTheChosenDirectory) {
  engine::Prefs::useDirectory(dir_ / "a");
  // instance() is asked anew after each useDirectory, since a reference taken earlier would belong
  // to the replaced store.
  engine::Prefs::instance().setInt("k", 1);
  engine::Prefs::useDirectory(dir_ / "b");
  EXPECT_FALSE(engine::Prefs::instance().hasKey("k"));
  EXPECT_EQ(engine::Prefs::instance().file(), dir_ / "b" / engine::Prefs::kFileName);
  // Going back to "a" finds the 1 again, so switching directories leaves the earlier file in
  // place.
  engine::Prefs::useDirectory(dir_ / "a");
  EXPECT_EQ(engine::Prefs::instance().getInt("k"), 1);
}

// The open runs beside the window's start-up; whoever asks first waits for it, never for a store elsewhere.
TEST_F(PrefsTest, ABackgroundOpenIsWhatTheFirstReaderGets) {
  engine::Prefs::useDirectory(dir_ / "a");
  engine::Prefs::instance().setInt("sound", 1);
  // Even rounds open "a", where "sound" is 1; odd rounds open "b", where it was not set and reads
  // as 0. A reader given the previous round's store would fail on both the path and the value.
  for (int round = 0; round < 20; ++round) {
    engine::Prefs::openInBackground(dir_ / (round % 2 ? "b" : "a"));
    engine::Prefs& prefs = engine::Prefs::instance();
    EXPECT_EQ(prefs.file(), dir_ / (round % 2 ? "b" : "a") / engine::Prefs::kFileName) << round;
    EXPECT_EQ(prefs.getInt("sound"), round % 2 ? 0 : 1) << round;
  }
  engine::Prefs::openInBackground(dir_ / "b");
  engine::Prefs::useDirectory(dir_ / "a");  // waits for the open under way, then replaces it
  EXPECT_EQ(engine::Prefs::instance().getInt("sound"), 1);
}

TEST(PrefsDataDir, XdgDataHomeThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // The values are copied because the setenv calls below may invalidate the pointers that getenv
  // returned.
  std::string savedXdg = oldXdg ? oldXdg : "";
  const char* oldHome = std::getenv("HOME");
  std::string savedHome = oldHome ? oldHome : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(engine::Prefs::defaultDataDir(), fs::path("/tmp/xdg-test/quorvel-tangram"));
  // An empty variable counts as unset, so the path is built from HOME, just as after the unsetenv
  // below.
  setenv("XDG_DATA_HOME", "", 1);
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(engine::Prefs::defaultDataDir(), fs::path("/home/player/.local/share/quorvel-tangram"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(engine::Prefs::defaultDataDir(), fs::path("/home/player/.local/share/quorvel-tangram"));
  // No else is needed here: XDG_DATA_HOME is already unset at this point. HOME was overwritten, so
  // it needs both branches.
  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
}

}  // namespace

namespace {

// Another connection (as another process would) holding the database's write lock until release().
class WriteLock {
 public:
  explicit WriteLock(const fs::path& file) {
    sqlite3_open(file.c_str(), &db_);
    // BEGIN IMMEDIATE takes the write lock at once, whereas a plain BEGIN would wait for the first
    // write. If it fails, held_ stays false, so tests assert held() before relying on the lock.
    held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~WriteLock() {
    release();
    sqlite3_close(db_);
  }
  bool held() const { return held_; }
  void release() {
    // The transaction changed nothing, so rolling it back only frees the lock. Clearing held_
    // makes a second call harmless, such as the destructor's after an explicit release().
    if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    held_ = false;
  }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

// The integer in the file under key, read on a connection of its own; empty when absent.
std::optional<long long> inFile(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  // In write-ahead mode a reader isn't blocked by a writer and sees the last commit, so this also
  // works while a WriteLock is held.
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  std::optional<long long> v;
  if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return v;
}

}  // namespace

// A write refused by another process's lock returns at once, reads back from memory, tells the player once,
// and reaches the file by each of the three ways: the retry thread, the next write, the store's end.
TEST_F(PrefsTest, AWriteRefusedByALockWaitsInMemoryAndReachesTheFileOnceTheLockGoes) {
  enum class Way { RetryThread, NextWrite, AtTheEnd };
  for (Way way : {Way::RetryThread, Way::NextWrite, Way::AtTheEnd}) {
    SCOPED_TRACE(int(way));
    fs::remove_all(dir_);
    // The thread is switched off for the other two ways; otherwise it could write the waiting
    // changes first and hide a failure of the way being tested.
    engine::Prefs::setRetryThreadAvailable(way == Way::RetryThread);
    auto prefs = std::make_unique<engine::Prefs>(dir_);
    prefs->setInt("levelPassed0", 3);
    EXPECT_FALSE(engine::Prefs::takeStorageNotice()) << "nothing went wrong yet";
    WriteLock lock(dbFile());
    ASSERT_TRUE(lock.held());
    engine::LogCapture capture;
    const auto start = std::chrono::steady_clock::now();
    prefs->raiseInt("levelPassed0", 4);
    prefs->raiseInt("Tessivo_0_3", 1);
    const auto took = std::chrono::steady_clock::now() - start;
    // Two writes on a locked file: each waits a short busy time-out, not seconds.
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    EXPECT_EQ(capture.count("cannot store"), 1) << "one line for a run of failures";
    EXPECT_EQ(prefs->getInt("levelPassed0"), 4) << "the game reads what it stored";
    EXPECT_TRUE(prefs->hasKey("Tessivo_0_3"));
    // Two different keys are waiting, so the count is 2, while the file still holds the 3 stored
    // before the lock.
    EXPECT_EQ(prefs->waitingWrites(), 2u);
    EXPECT_EQ(inFile(dbFile(), "levelPassed0"), 3);
    // Taking the notice also clears it, so the second call returns false. The check for no notice
    // near the top of the loop relies on this in the later rounds.
    EXPECT_TRUE(engine::Prefs::takeStorageNotice());
    EXPECT_FALSE(engine::Prefs::takeStorageNotice()) << "told once";
    lock.release();
    switch (way) {
      case Way::RetryThread:
        // Polls every 10 ms for at most about 10 seconds and stops as soon as nothing is waiting.
        for (int i = 0; i < 1000 && prefs->waitingWrites() > 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        break;
      // The lock is gone, so this write succeeds and takes the two waiting changes to the file
      // with it.
      case Way::NextWrite: prefs->setInt("sound", 1); break;
      // Destroying the store must write what still waits. It leaves prefs null, which is why the
      // next check asks for it first.
      case Way::AtTheEnd: prefs.reset(); break;
    }
    if (prefs) {
      EXPECT_EQ(prefs->waitingWrites(), 0u);
    }
    EXPECT_EQ(inFile(dbFile(), "levelPassed0"), 4);
    EXPECT_EQ(inFile(dbFile(), "Tessivo_0_3"), 1);
    if (way == Way::NextWrite) {
      EXPECT_EQ(inFile(dbFile(), "sound"), 1);
    }
  }
  engine::Prefs::setRetryThreadAvailable(true);
}

// Changes to one key that wait together end as the file would have them one after the other; a raise never
// lowers a higher integer already in the file (another copy of the game's progress).
TEST_F(PrefsTest, WaitingChangesMergePerKeyAndARaiseNeverLowersTheFile) {
  struct Case {
    const char* what;
    std::optional<int> inFileBefore;
    std::function<void(engine::Prefs&)> changes;
    std::optional<long long> expected;
  };
  // A set or a delete replaces what was waiting, while a raise merges with it. With 9 in the file,
  // a delete followed by a raise to 2 ends at 2, because the delete has already discarded the 9. A
  // text has no number to compare with, so the raise to 2 replaces it.
  const Case cases[] = {
      {"raise above the file", 3, [](engine::Prefs& p) { p.raiseInt("k", 5); }, 5},
      {"raise below the file", 9, [](engine::Prefs& p) { p.raiseInt("k", 5); }, 9},
      {"two raises", 1,
       [](engine::Prefs& p) {
         p.raiseInt("k", 7);
         // The waiting raise keeps the larger number: 7 stays when 4 arrives, and 7 then beats the
         // 1 in the file.
         p.raiseInt("k", 4);
       },
       7},
      {"set, then a lower raise", 1, [](engine::Prefs& p) { p.setInt("k", 6), p.raiseInt("k", 2); }, 6},
      {"raise, then a lower set", 1, [](engine::Prefs& p) { p.raiseInt("k", 6), p.setInt("k", 2); }, 2},
      {"delete, then a raise", 9, [](engine::Prefs& p) { p.deleteKey("k"), p.raiseInt("k", 2); }, 2},
      {"raise, then a delete", 9, [](engine::Prefs& p) { p.raiseInt("k", 20), p.deleteKey("k"); }, std::nullopt},
      {"text, then a raise", std::nullopt, [](engine::Prefs& p) { p.setString("k", "x"), p.raiseInt("k", 2); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    // Without the retry thread, the changes are certain to be still waiting when the setInt of
    // "other" comes.
    engine::Prefs::setRetryThreadAvailable(false);
    {
      engine::Prefs prefs(dir_);
      if (c.inFileBefore) prefs.setInt("k", *c.inFileBefore);
      {
        WriteLock lock(dbFile());  // the changes wait in memory together
        ASSERT_TRUE(lock.held());
        engine::LogCapture quiet;
        c.changes(prefs);
        // The lock is still held, so the answer has to combine the waiting change with the file: a
        // raise to 5 over a stored 9 reads as 9. The default of -1 stands for an absent key.
        const int read = prefs.getInt("k", -1);
        EXPECT_EQ(read, c.expected ? int(*c.expected) : -1) << "read back before the write";
      }
      prefs.setInt("other", 1);  // writes the waiting changes with it
      EXPECT_EQ(prefs.waitingWrites(), 0u);
    }
    // The store is closed by now, and an empty optional matches only an absent row.
    EXPECT_EQ(inFile(dbFile(), "k"), c.expected);
  }
  engine::Prefs::setRetryThreadAvailable(true);
}

// A win is a few bytes: the write-ahead log is copied back and cut down after each commit instead of
// growing by every page a commit touched.
TEST_F(PrefsTest, TheWriteAheadLogStaysSmallOverManyWrites) {
  engine::Prefs prefs(dir_);
  const fs::path wal = dbFile().string() + "-wal";
  // The largest size seen after any pass is kept, because the size at the end alone would miss
  // growth that was cut back later.
  std::uintmax_t largest = 0;
  for (int l = 0; l < 200; ++l) {
    prefs.raiseInt("levelPassed0", l + 1);
    prefs.raiseInt("Tessivo_0_" + std::to_string(l), 1);
    std::error_code ec;
    // The log file may not exist at this moment; the error_code form then reports that instead of
    // throwing, and the pass is skipped.
    const std::uintmax_t size = fs::file_size(wal, ec);
    if (!ec) largest = std::max(largest, size);
  }
  EXPECT_LE(largest, 32u * 1024) << "bytes of write-ahead log";
  EXPECT_EQ(prefs.getInt("Tessivo_0_199"), 1);
}

// The web page keeps every tab's changes in one store of the browser's: it hears each change the game makes,
// and hands other tabs' changes back through adopt, which must read back the same and never echo.
TEST_F(PrefsTest, TheChangeListenerHearsTheGamesChangesAndNotAdoptedOnes) {
  std::vector<std::string> heard;
  engine::Prefs::setChangeListener([&](std::string_view key, const engine::PrefsChange& c) {
    // The names are picked by the numeric value of the kind, so their order must follow the
    // enum's.
    const char* kinds[] = {"set", "raise", "text", "delete"};
    heard.push_back(std::string(key) + " " + kinds[int(c.kind)] + " " +
                    (c.kind == engine::PrefsChange::Kind::SetText ? c.text : std::to_string(c.number)));
  });
  // The listener refers to heard, so it has to be removed before that vector is destroyed.
  struct Reset {
    ~Reset() { engine::Prefs::setChangeListener({}); }
  } reset;
  engine::Prefs prefs(dir_);
  prefs.setInt("sound", 1);
  prefs.raiseInt("Tessivo_0_3", 1);
  prefs.setString("tipStart", "12");
  prefs.deleteKey("tipStart");
  EXPECT_EQ(heard,
            (std::vector<std::string>{"sound set 1", "Tessivo_0_3 raise 1", "tipStart text 12", "tipStart delete 0"}));

  // Cleared so that whatever appears from here on can only come from the adopt calls.
  heard.clear();
  // Another tab solved more: adopted, read back, not reported; an older, lower raise changes nothing.
  prefs.adopt("levelPassed0", {engine::PrefsChange::Kind::RaiseInt, 6, {}});
  prefs.adopt("levelPassed0", {engine::PrefsChange::Kind::RaiseInt, 2, {}});
  prefs.adopt("sfx", {engine::PrefsChange::Kind::SetInt, 1, {}});
  prefs.adopt("sound", {engine::PrefsChange::Kind::Delete, 0, {}});
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(prefs.getInt("levelPassed0"), 6);
  EXPECT_EQ(prefs.getInt("sfx"), 1);
  EXPECT_FALSE(prefs.hasKey("sound"));
  EXPECT_EQ(inFile(dbFile(), "levelPassed0"), 6) << "adopted changes are in the file";

  // deleteAll names every key it removes, adopted ones included, so the shared store drops them too.
  prefs.deleteAll();
  // The order in which deleteAll reports its keys isn't part of the check, so the lines are
  // sorted; uppercase "T" sorts before the lowercase names. "sound" and "tipStart" were deleted
  // earlier and so aren't named again.
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (std::vector<std::string>{"Tessivo_0_3 delete 0", "levelPassed0 delete 0", "sfx delete 0"}));
}
