// Tests of the leaderboard stand-in's SQLite storage: best score wins, restarts, damaged files.
#include "platform/leaderboard_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "engine/log.h"
#include "engine/prefs.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own directory, named after the process id and the test, so that test
// processes running side by side never share a database.
class LeaderboardStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lbstore-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a directory left by an earlier run could otherwise bring old
    // scores into this test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / engine::Prefs::kFileName;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  fs::path file_;
};

TEST_F(LeaderboardStoreTest, BestScoreWinsAfterEveryReport) {
  engine::Prefs prefs(dir_);
  platform::LeaderboardStore store(prefs);
  ASSERT_TRUE(store.durable());
  EXPECT_FALSE(store.bestScore("board", "me").has_value());
  struct Case {
    std::int64_t reported;
    std::int64_t bestAfter;
  };
  // The cases build on each other in one store: 1 after 3 leaves 3, a repeated 3 changes nothing,
  // 0 and -5 leave 7, and 8 raises it. submitScore returns the stored best, not the score just
  // reported.
  const Case cases[] = {{3, 3}, {1, 3}, {3, 3}, {7, 7}, {0, 7}, {-5, 7}, {8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    auto best = store.submitScore("board", "me", c.reported);
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(*best, c.bestAfter);
    EXPECT_EQ(store.bestScore("board", "me"), c.bestAfter);
  }
}

TEST_F(LeaderboardStoreTest, BoardsAndPlayersAreKeptApart) {
  engine::Prefs prefs(dir_);
  platform::LeaderboardStore store(prefs);
  store.submitScore("a", "me", 10);
  store.submitScore("b", "me", 2);
  store.submitScore("a", "you", 12);
  // Equal to the 10 of "me", so only the tie rule decides the order of the last two entries.
  store.submitScore("a", "zed", 10);
  EXPECT_EQ(store.bestScore("b", "me"), 2);
  EXPECT_EQ(store.bestScore("a", "me"), 10);
  auto list = store.scores("a");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].player, "you");
  EXPECT_EQ(list[0].value, 12);
  EXPECT_EQ(list[1].player, "me");  // ties by name
  EXPECT_EQ(list[2].player, "zed");
  EXPECT_TRUE(store.scores("none").empty());
}

TEST_F(LeaderboardStoreTest, ScoresSurviveReopenAndAnotherProcess) {
  {
    // The inner scope ends the life of prefs before the fork, because an SQLite connection must
    // not be carried into a child process.
    engine::Prefs prefs(dir_);
    platform::LeaderboardStore(prefs).submitScore("board", "me", 41);
  }
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A separate process reports a better score and dies without any clean-up.
    engine::Prefs prefs(dir_);
    // The child leaves through _exit, which skips destructors and exit handlers, so the score has
    // to be on disk once submitScore returns. Its exit code is the only result the parent sees: 0
    // when the best came back as 42.
    auto best = platform::LeaderboardStore(prefs).submitScore("board", "me", 42);
    ::_exit(best == 42 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code means something only after a normal exit; a child killed by a signal fails here.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  engine::Prefs prefs(dir_);
  platform::LeaderboardStore reopened(prefs);
  EXPECT_TRUE(reopened.durable());
  EXPECT_EQ(reopened.bestScore("board", "me"), 42);
  // 40 loses to the child's 42, so the comparison uses what the other process stored.
  EXPECT_EQ(reopened.submitScore("board", "me", 40), 42);
}

TEST_F(LeaderboardStoreTest, IdsWithQuotesAndSqlAreStoredVerbatim) {
  engine::Prefs prefs(dir_);
  platform::LeaderboardStore store(prefs);
  // Pasted into a statement as it stands, this text would close the literal and drop the table.
  // The second board, read back below, shows that the table is still there.
  const std::string board = "x'); DROP TABLE leaderboard_scores; --";
  const std::string player = "O'Brien \"quoted\" %_";
  store.submitScore(board, player, 5);
  store.submitScore("plain", "me", 1);
  EXPECT_EQ(store.bestScore(board, player), 5);
  EXPECT_EQ(store.bestScore("plain", "me"), 1);
  // The first part of a stored name must not match: ids are compared whole.
  EXPECT_FALSE(store.bestScore(board, "O'Brien").has_value());
}

TEST_F(LeaderboardStoreTest, ScoresLiveBesideThePreferencesAndAfterADamagedFile) {
  { std::ofstream(file_, std::ios::binary) << std::string(4096, '\x5a'); }
  engine::LogCapture log;
  engine::Prefs prefs(dir_);  // sets the garbage aside and starts a fresh file
  platform::LeaderboardStore store(prefs);
  EXPECT_TRUE(store.durable());
  EXPECT_EQ(log.count("leaderboard store"), 0);
  // A preference and a score are written in turn through the same Prefs, and both must read back
  // unchanged.
  prefs.setInt("sound", 1);
  EXPECT_EQ(store.submitScore("board", "me", 9), 9);
  EXPECT_EQ(prefs.getInt("sound", 0), 1);
  EXPECT_EQ(store.bestScore("board", "me"), 9);
}

TEST_F(LeaderboardStoreTest, ProgressIsClampedNeverGoesBackAndRejectsNaN) {
  engine::Prefs prefs(dir_);
  platform::LeaderboardStore store(prefs);
  struct Case {
    double reported;
    double storedAfter;
  };
  // 10 cannot lower the stored 25, 150 is cut to 100, and -3 then leaves 100 in place.
  const Case cases[] = {{25.0, 25.0}, {10.0, 25.0}, {150.0, 100.0}, {-3.0, 100.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    EXPECT_EQ(store.reportProgress("first", c.reported), c.storedAfter);
  }
  engine::LogCapture log;
  // NaN compares false with every number, so a range clamp alone would not reliably stop it. It
  // gives an empty result and one log line.
  EXPECT_FALSE(store.reportProgress("second", std::nan("")).has_value());
  EXPECT_EQ(log.count("is not a number"), 1);
  // A negative first report is raised to 0 and still stored, which is why the list below has a
  // second entry at 0.0.
  store.reportProgress("second", -1.0);
  auto all = store.progress();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].achievement, "first");
  EXPECT_EQ(all[0].percent, 100.0);
  EXPECT_EQ(all[1].achievement, "second");
  EXPECT_EQ(all[1].percent, 0.0);
}

}  // namespace
