// Closes the game's window (SIGTERM, which SDL turns into the window's close event) in its first 100 ms,
// run after run, and during a windowed autoplay, and proves that every run ends: nothing swallows a quit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_seed.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Starts the game in a window on SDL's dummy video driver with extra arguments, its errors thrown away and
// its output into outFile (thrown away when empty); -1 when it cannot start.
pid_t startWindowed(const fs::path& dataDir, const std::vector<std::string>& extra = {}, const fs::path& outFile = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    const int out = outFile.empty() ? null : open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> args = {TANGRAM_EXE, "--software", "--data-dir", dataDir.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The levels of Easy that the run in dataDir has stored as solved in order (0 while its store is not there).
int storedEasyLevels(const fs::path& dataDir) {
  sqlite3* db = nullptr;
  int levels = 0;
  const std::string file = (dataDir / "prefs.sqlite").string();
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 100);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'levelPassed0'", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      levels = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return levels;
}

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct GameRun {
  pid_t pid = -1;
  Clock::time_point started;
  std::chrono::milliseconds delay{0};
  bool signalled = false;
  Clock::time_point signalledAt;
};

TEST(QuitAtStart, ACloseInTheFirst100MsEndsEveryRun) {
  const fs::path dir = fs::temp_directory_path() / ("quit-at-start-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const unsigned seed = test_seed::fromEnvironment("TANGRAM_QUIT_SEED", 20261228);
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMs(0, 100);
  constexpr int kRuns = 200;
  constexpr std::size_t kParallel = 6;
  // A run that has not ended this long after its close is counted as one that swallowed the quit; the game
  // needs a fraction of this to start and stop even on a loaded machine.
  constexpr auto kGrace = std::chrono::seconds(20);

  std::vector<GameRun> active;
  int started = 0, leftRunning = 0, endedCleanly = 0, endedBySignal = 0;
  std::vector<std::string> failures;
  const auto t0 = Clock::now();
  while (started < kRuns || !active.empty()) {
    while (started < kRuns && active.size() < kParallel) {
      GameRun r;
      r.delay = std::chrono::milliseconds(delayMs(rng));
      r.pid = startWindowed(dir / ("run-" + std::to_string(started)));
      r.started = Clock::now();
      ASSERT_GT(r.pid, 0) << "cannot start the game";
      active.push_back(r);
      ++started;
    }
    const auto now = Clock::now();
    for (auto it = active.begin(); it != active.end();) {
      GameRun& r = *it;
      if (!r.signalled && now - r.started >= r.delay) {
        kill(r.pid, SIGTERM);
        r.signalled = true;
        r.signalledAt = now;
      }
      int status = 0;
      if (waitpid(r.pid, &status, WNOHANG) == r.pid) {
        // Before SDL takes the signal, SIGTERM ends the process itself; after, the game quits on its own.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
          ++endedCleanly;
        else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
          ++endedBySignal;
        else
          failures.push_back("closed after " + std::to_string(r.delay.count()) + " ms: ended with status " +
                             std::to_string(status));
        it = active.erase(it);
        continue;
      }
      if (r.signalled && now - r.signalledAt > kGrace) {
        ++leftRunning;
        failures.push_back("closed after " + std::to_string(r.delay.count()) + " ms: still running " +
                           std::to_string(kGrace.count()) + " s later");
        kill(r.pid, SIGKILL);
        waitpid(r.pid, nullptr, 0);
        it = active.erase(it);
        continue;
      }
      ++it;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::cout << kRuns << " runs closed within 100 ms: " << endedCleanly << " quit on their own, " << endedBySignal
            << " ended by the signal before the game took it, " << leftRunning << " left running (" << seconds
            << " s)\n";
  EXPECT_EQ(leftRunning, 0);
  for (const std::string& f : failures) ADD_FAILURE() << f;
  fs::remove_all(dir);
}

// Autoplay in a window steps frames of its own: a close while it plays ends it too, within the level under
// way, instead of after the last level of the difficulty.
TEST(QuitAtStart, ACloseDuringAWindowedAutoplayStopsIt) {
  const fs::path dir = fs::temp_directory_path() / ("quit-autoplay-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const unsigned seed = test_seed::fromEnvironment("TANGRAM_QUIT_SEED", 20261228);
  std::mt19937 rng(seed);
  // The close comes after the first win is stored, so that it always falls inside the autoplay (a close
  // before it is the start-up's, which the test above covers), however slow the build.
  std::uniform_int_distribution<int> delayMs(0, 300);
  constexpr int kRuns = 6;
  std::vector<pid_t> pids;
  std::vector<int> delays;
  for (int run = 0; run < kRuns; ++run) {
    pids.push_back(startWindowed(dir / ("data-" + std::to_string(run)), {"--autoplay", "0"},
                                 dir / ("out-" + std::to_string(run))));
    delays.push_back(delayMs(rng));
    ASSERT_GT(pids.back(), 0);
  }
  for (int run = 0; run < kRuns; ++run) {
    const auto giveUp = Clock::now() + std::chrono::seconds(60);
    while (storedEasyLevels(dir / ("data-" + std::to_string(run))) < 1 && Clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(delays[run]));
    kill(pids[run], SIGTERM);
  }
  for (int run = 0; run < kRuns; ++run) {
    int status = 0;
    waitpid(pids[run], &status, 0);
    std::ifstream in(dir / ("out-" + std::to_string(run)));
    const std::string out{std::istreambuf_iterator<char>(in), {}};
    const std::string where = "closed " + std::to_string(delays[run]) + " ms after the first win";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where << ": status " << status;
    EXPECT_NE(out.find("autoplay stopped"), std::string::npos) << where << ":\n" << out;
    EXPECT_LT(countOf(out, ": solved"), 88) << where << ": autoplay played on after the close";
  }
  fs::remove_all(dir);
}

}  // namespace
