// The log reaches captures and the log file, also from other threads.
// ctest-labels: threaded
#include "engine/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Sends the same lines down two paths, a live LogCapture and a file, then feeds one capture from
// four threads at once. The capture must exist before the lines are logged. It holds the bare
// text, while the file puts "error: " in front of what logError wrote.
TEST(Log, CaptureSeesLinesInOrderAndFileKeepsThem) {
  engine::setLogToStderr(false);
  auto path = std::filesystem::temp_directory_path() / ("tangram_log_" + std::to_string(::getpid())) / "game.log";
  std::filesystem::remove_all(path.parent_path());
  ASSERT_TRUE(engine::setLogFile(path));
  engine::LogCapture capture;
  engine::log("first");
  engine::logError("second");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(capture.has("second"));
  EXPECT_EQ(capture.count("ond"), 1);
  engine::setLogFile({});
  std::ifstream in(path);
  std::string a, b;
  std::getline(in, a);
  std::getline(in, b);
  EXPECT_EQ(a, "first");
  EXPECT_EQ(b, "error: second");
  std::filesystem::remove_all(path.parent_path());
}

TEST(Log, LinesFromManyThreadsAreAllCaptured) {
  engine::setLogToStderr(false);
  engine::LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i) engine::log("line");
    });
  for (auto& t : threads) t.join();
  // 4 threads of 500 lines give 2000; the joins come first so that no thread is still logging
  // during the count.
  EXPECT_EQ(capture.count("line"), 2000);
}
