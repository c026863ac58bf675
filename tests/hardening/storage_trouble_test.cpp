// The game on a data folder that is locked by another process, full, or read-only: what was stored is
// read, a win that cannot be written waits in memory and is written once it can be, nothing stored is
// lost, and the player is told on screen. Full and read-only folders are small tmpfs mounts in a private
// mount namespace (skipped where the machine allows none).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;  // as waitpid gives it
  std::string out, err;
  bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// Runs the game headless on dataDir with extra arguments, collecting its output; onErrLine hears each line
// of its errors as it comes, while the game still runs.
Ran runGame(const fs::path& dataDir, const std::vector<std::string>& extra,
            const std::function<void(const std::string&)>& onErrLine = {}) {
  int out[2], err[2];
  Ran r;
  if (pipe(out) != 0 || pipe(err) != 0) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    std::vector<std::string> args = {TANGRAM_EXE, "--headless", "--data-dir", dataDir.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  std::string pendingLine;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  char buf[4096];
  while (open > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
      if (i == 1 && onErrLine) {
        pendingLine.append(buf, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pendingLine.find('\n')) != std::string::npos; pendingLine.erase(0, nl + 1))
          onErrLine(pendingLine.substr(0, nl));
      }
    }
  }
  waitpid(pid, &r.status, 0);
  return r;
}

// Every integer of the prefs table by key, read with SQLite itself. Opened for writing where it can be, so
// that closing it removes the log's side files as the game's last close does (a reader leaves them); on a
// full or read-only disk, the file is read as it stands.
std::map<std::string, long long> storedInts(const fs::path& file) {
  std::map<std::string, long long> values;
  const std::string immutable = "file:" + file.string() + "?immutable=1";
  for (int attempt = 0; attempt < 2 && values.empty(); ++attempt) {
    sqlite3* db = nullptr;
    if (attempt == 0)
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    else
      sqlite3_open_v2(immutable.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs WHERE typeof(value) = 'integer'", -1, &st, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW)
        values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int64(st, 1);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  return values;
}

int solvedOf(const std::map<std::string, long long>& stored, int difficulty) {
  int n = 0;
  const std::string prefix = "Tessivo_" + std::to_string(difficulty) + "_";
  for (const auto& [key, value] : stored) n += key.rfind(prefix, 0) == 0 && value == 1 ? 1 : 0;
  return n;
}

nlohmann::json readJson(const fs::path& file) {
  std::ifstream in(file);
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  return j;
}

// The difficulty chooser's progress labels ("10 / 88"), in difficulty order, from a dump.
std::vector<std::string> progressLabels(const nlohmann::json& dump) {
  std::vector<std::string> out;
  if (!dump.contains("labels")) return out;
  for (const auto& l : dump["labels"])
    if (l["text"].get<std::string>().find(" / ") != std::string::npos) out.push_back(l["text"]);
  return out;
}

class StorageTrouble : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("storage-trouble-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(data());
    std::ofstream(dir_ / "menu.txt") << "frames 200\ntap @btnStart\nframes 200\ndump " << (dir_ / "menu.json").string()
                                     << "\n";
    std::ofstream(dir_ / "win.txt") << "solve\nframes 60\ndump " << (dir_ / "win.json").string() << "\nframes 600\n";
  }
  void TearDown() override {
    if (mounted_) umount2(data().c_str(), MNT_DETACH);
    fs::remove_all(dir_);
  }

  fs::path data() const { return dir_ / "data"; }
  fs::path db() const { return data() / "prefs.sqlite"; }

  // Mounts a tmpfs of the given size on the data folder, in a mount namespace of this process's own (with
  // a user namespace where the test does not run as root). False, with the reason, where neither works.
  bool mountSmallDisk(const std::string& size, std::string& why) {
    if (!privateMounts(why)) return false;
    if (mount("tmpfs", data().c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
      why = std::string("mount tmpfs: ") + std::strerror(errno);
      return false;
    }
    mounted_ = true;
    return true;
  }

  static bool privateMounts(std::string& why) {
    static int state = 0;  // 0 untried, 1 done, -1 impossible
    static std::string reason;
    if (state == 0) {
      const uid_t uid = geteuid();
      const gid_t gid = getegid();
      bool ok = unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) == 0;
      if (!ok) reason = std::string("unshare: ") + std::strerror(errno);
      if (ok && uid != 0) {
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
      }
      if (ok && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        ok = false;
        reason = std::string("private mounts: ") + std::strerror(errno);
      }
      state = ok ? 1 : -1;
    }
    why = reason;
    return state == 1;
  }

  // Fills the data folder's disk to the last byte.
  void fillDisk() {
    const int fd = open((data() / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::vector<char> block(4096, 1);
    for (std::size_t size : {block.size(), std::size_t{1}})
      while (write(fd, block.data(), size) > 0) {
      }
    close(fd);
    struct statvfs fsInfo {};
    ASSERT_EQ(statvfs(data().c_str(), &fsInfo), 0);
    ASSERT_EQ(fsInfo.f_bavail, 0u) << "the disk is not full";
  }

  // Stores wins of levels 0 to n-1 of the easy difficulty, one run of the game each.
  void winEasyLevels(int n) {
    for (int l = 0; l < n; ++l) ASSERT_TRUE(runGame(data(), {"--autoplay", "0", std::to_string(l)}).exitedWith(0));
    ASSERT_EQ(solvedOf(storedInts(db()), 0), n);
  }

  fs::path dir_;
  bool mounted_ = false;
};

// Another process holds the write lock while the player wins: the win is shown and kept in memory, the
// player is told, and once the lock is gone the win is in the file.
TEST_F(StorageTrouble, AWinWhileAnotherProcessHoldsTheLockIsStoredWhenTheLockGoes) {
  winEasyLevels(3);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  bool locked = true;
  const Ran r =
      runGame(data(), {"--level", "0", "3", "--script", (dir_ / "win.txt").string()}, [&](const std::string& line) {
        if (locked && line.find("Prefs: cannot store") != std::string::npos) {
          sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
          locked = false;
        }
      });
  if (locked) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_FALSE(locked) << "the game never reported the failed write:\n" << r.err;
  EXPECT_TRUE(r.exitedWith(0)) << r.err;
  const nlohmann::json win = readJson(dir_ / "win.json");
  EXPECT_EQ(win["game"]["levelPass"][0], 4) << "the win is what the game shows";
  EXPECT_TRUE(win["storageNotice"].is_string()) << "the player was not told: " << win.dump();
  const auto stored = storedInts(db());
  EXPECT_EQ(stored.count("Tessivo_0_3") ? stored.at("Tessivo_0_3") : 0, 1) << "the win was lost:\n" << r.err;
  EXPECT_EQ(stored.count("levelPassed0") ? stored.at("levelPassed0") : 0, 4);
  EXPECT_EQ(solvedOf(stored, 0), 4);
}

// Each win is a few bytes: the write-ahead log must not take 17 KB of them, or a disk with 200 KiB free
// stores a handful of wins and loses the rest.
TEST_F(StorageTrouble, SixtyFourWinsFitOnADiskWithAboutTwoHundredKibFree) {
  std::string why;
  if (!mountSmallDisk("256k", why)) GTEST_SKIP() << "no private tmpfs here: " << why;
  const Ran r = runGame(data(), {"--autoplay", "2"});
  EXPECT_NE(r.out.find("64 solved, 0 failed"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("cannot store"), std::string::npos) << r.err;
  EXPECT_EQ(solvedOf(storedInts(db()), 2), 64);
}

// A full disk: the menu still shows the stored progress, the player is told that new progress is not
// kept, a win on the full disk loses nothing that was stored, and once there is room, wins are stored.
TEST_F(StorageTrouble, AFullDiskShowsTheStoredProgressTellsThePlayerAndLosesNothingStored) {
  std::string why;
  if (!mountSmallDisk("1m", why)) GTEST_SKIP() << "no private tmpfs here: " << why;
  winEasyLevels(10);
  fillDisk();

  const Ran menu = runGame(data(), {"--script", (dir_ / "menu.txt").string()});
  ASSERT_TRUE(menu.exitedWith(0)) << menu.err;
  const nlohmann::json menuDump = readJson(dir_ / "menu.json");
  const std::vector<std::string> labels = progressLabels(menuDump);
  ASSERT_FALSE(labels.empty()) << menuDump.dump();
  EXPECT_EQ(labels[0], "10 / 88") << menu.err;
  EXPECT_TRUE(menuDump["storageNotice"].is_string()) << menu.err;

  const Ran win = runGame(data(), {"--level", "0", "10", "--script", (dir_ / "win.txt").string()});
  ASSERT_TRUE(win.exitedWith(0)) << win.err;
  const nlohmann::json winDump = readJson(dir_ / "win.json");
  EXPECT_EQ(winDump["game"]["levelPass"][0], 11);
  EXPECT_TRUE(winDump["storageNotice"].is_string()) << win.err;
  EXPECT_EQ(solvedOf(storedInts(db()), 0), 10) << "stored wins lost on a full disk:\n" << win.err;

  fs::remove(data() / "filler");
  const Ran later = runGame(data(), {"--level", "0", "11", "--script", (dir_ / "win.txt").string()});
  ASSERT_TRUE(later.exitedWith(0)) << later.err;
  EXPECT_TRUE(readJson(dir_ / "win.json")["storageNotice"].is_null()) << later.err;
  const auto stored = storedInts(db());
  EXPECT_EQ(stored.count("Tessivo_0_11") ? stored.at("Tessivo_0_11") : 0, 1);
  EXPECT_EQ(solvedOf(stored, 0), 11);
}

// A read-only data folder: the stored progress is read and shown, the player is told, nothing changes.
TEST_F(StorageTrouble, AReadOnlyFolderShowsTheStoredProgressAndTellsThePlayer) {
  std::string why;
  if (!mountSmallDisk("1m", why)) GTEST_SKIP() << "no private tmpfs here: " << why;
  winEasyLevels(10);
  ASSERT_EQ(mount(nullptr, data().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);

  const Ran menu = runGame(data(), {"--script", (dir_ / "menu.txt").string()});
  ASSERT_TRUE(menu.exitedWith(0)) << menu.err;
  const nlohmann::json menuDump = readJson(dir_ / "menu.json");
  const std::vector<std::string> labels = progressLabels(menuDump);
  ASSERT_FALSE(labels.empty()) << menuDump.dump();
  EXPECT_EQ(labels[0], "10 / 88") << menu.err;
  EXPECT_TRUE(menuDump["storageNotice"].is_string()) << menu.err;

  const Ran win = runGame(data(), {"--level", "0", "10", "--script", (dir_ / "win.txt").string()});
  ASSERT_TRUE(win.exitedWith(0)) << win.err;
  EXPECT_EQ(readJson(dir_ / "win.json")["game"]["levelPass"][0], 11) << "the win is shown";
  EXPECT_EQ(solvedOf(storedInts(db()), 0), 10);
}

}  // namespace
