// Kills the game with SIGKILL at random moments while it wins levels and flips the sound switches, and
// proves after every kill that each win it reported is stored and that the database opens cleanly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_seed.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Starts the program args[0] with its standard output into a pipe (read end in readEnd) and its errors
// thrown away; -1 when it cannot start.
pid_t startWithOutputPipe(const std::vector<std::string>& args, int& readEnd) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  readEnd = out[0];
  return pid;
}

// The lines the game printed before it was killed.
std::vector<std::string> runAndKill(const std::vector<std::string>& args, std::chrono::milliseconds after) {
  int fd = -1;
  const pid_t pid = startWithOutputPipe(args, fd);
  if (pid < 0) return {};
  std::string text;
  char buf[4096];
  const auto deadline = Clock::now() + after;
  bool open = true;
  while (open && Clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::max<long>(left, 1))) > 0) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0)
        open = false;
      else
        text.append(buf, static_cast<std::size_t>(n));
    }
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // What was written before the kill is still in the pipe: it was reported too.
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(fd);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;  // a last line without its line feed is cut by the kill and not counted
}

// Opens the file read-only with SQLite itself and runs its integrity check: "ok", or what is wrong.
std::string integrity(const fs::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::string e = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return e;
  }
  std::string result;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) result += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  } else {
    result = sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return result;
}

// Every integer of the prefs table by key, read through SQLite (the game's store is not involved).
std::map<std::string, long long> storedInts(const fs::path& file) {
  std::map<std::string, long long> values;
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs WHERE typeof(value) = 'integer'", -1, &st, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW)
      values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int64(st, 1);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return values;
}

// Milliseconds from the start of an autoplay run (in a data folder of its own) to its first reported win,
// or -1 when none comes within 60 s.
int timeToFirstWin(const fs::path& dir) {
  const fs::path data = dir / "calibration";
  const auto start = Clock::now();
  int ms = -1;
  int fd = -1;
  const pid_t pid =
      startWithOutputPipe({TANGRAM_EXE, "--headless", "--data-dir", data.string(), "--autoplay", "0"}, fd);
  if (pid < 0) return -1;
  std::string text;
  char buf[4096];
  while (text.find(": solved") == std::string::npos && Clock::now() - start < std::chrono::seconds(60)) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  if (text.find(": solved") != std::string::npos)
    ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(fd);
  fs::remove_all(data);
  return ms;
}

std::string toggleScript() {
  std::string s = "frames 30\n";
  for (int i = 0; i < 3000; ++i) s += "tap @ToggleMusic\nframes 1\ntap @ToggleSfx\nframes 1\n";
  return s;
}

TEST(CrashSafety, EveryReportedWinSurvivesAKillAndTheDatabaseStaysClean) {
  const fs::path dir = fs::temp_directory_path() / ("crash-safety-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  const fs::path script = dir / "toggles.txt";
  std::ofstream(script) << toggleScript();
  const fs::path db = dir / "data" / "prefs.sqlite";

  // The seed picks the kill times; a fixed one unless TANGRAM_CRASH_SEED names another.
  const unsigned seed = test_seed::fromEnvironment("TANGRAM_CRASH_SEED", 20261225);
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 rng(seed);
  const int kills = std::getenv("TANGRAM_CRASH_KILLS") ? std::atoi(std::getenv("TANGRAM_CRASH_KILLS")) : 100;
  // Kills land from halfway through start-up to well into the wins: the window follows how long this build
  // takes to its first win (a sanitized build is several times slower), so most runs die mid-way.
  const int firstWinMs = timeToFirstWin(dir);
  ASSERT_GT(firstWinMs, 0) << "the game reported no win within 60 s";
  std::uniform_int_distribution<int> delayMs(firstWinMs / 2, 2 * firstWinMs + 1500);
  std::cout << "first win after " << firstWinMs << " ms; kills between " << delayMs.min() << " and " << delayMs.max()
            << " ms\n";
  const std::regex solved(R"(^level (\d) (\d+): solved)");

  std::set<std::pair<int, int>> reported;
  int winsSeen = 0, killedMidRun = 0;
  for (int run = 0; run < kills; ++run) {
    const bool wins = run % 2 == 0;
    const int difficulty = (run / 2) % 5;
    std::vector<std::string> args = {TANGRAM_EXE, "--headless", "--data-dir", (dir / "data").string()};
    if (wins)
      args.insert(args.end(), {"--autoplay", std::to_string(difficulty)});
    else
      args.insert(args.end(), {"--script", script.string()});
    const int delay = delayMs(rng);
    const auto lines = runAndKill(args, std::chrono::milliseconds(delay));
    bool finished = false;
    for (const std::string& line : lines) {
      std::smatch m;
      if (std::regex_search(line, m, solved)) {
        reported.insert({std::stoi(m[1]), std::stoi(m[2])});
        ++winsSeen;
      }
      if (line.find(" solved, ") != std::string::npos) finished = true;
    }
    if (!finished) ++killedMidRun;
    const std::string where = "run " + std::to_string(run) + " (seed " + std::to_string(seed) + ", killed after " +
                              std::to_string(delay) + " ms)";

    ASSERT_TRUE(fs::exists(db)) << where;
    ASSERT_EQ(integrity(db), "ok") << where;
    for (const auto& e : fs::directory_iterator(dir / "data"))
      ASSERT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos)
          << where << ": the store set its database aside as damaged";
    const auto stored = storedInts(db);
    for (const auto& [d, l] : reported) {
      const std::string key = "Tessivo_" + std::to_string(d) + "_" + std::to_string(l);
      auto it = stored.find(key);
      ASSERT_TRUE(it != stored.end() && it->second == 1) << where << ": win of level " << d << " " << l << " lost";
    }
    for (const char* key : {"sound", "sfx"}) {
      auto it = stored.find(key);
      if (it != stored.end()) {
        ASSERT_TRUE(it->second == 0 || it->second == 1) << where << ": " << key << " = " << it->second;
      }
    }
  }
  const auto finalInts = storedInts(db);
  EXPECT_TRUE(finalInts.count("sound") && finalInts.count("sfx")) << "the toggle runs never stored a switch";
  std::cout << kills << " kills, " << winsSeen << " wins reported (" << reported.size() << " levels), " << killedMidRun
            << " runs killed before they finished\n";
  // The loop proves nothing if the game never got to report a win or was never caught in the middle.
  EXPECT_GE(winsSeen, kills / 4);
  EXPECT_GT(killedMidRun, kills / 2);
  fs::remove_all(dir);
}

}  // namespace
