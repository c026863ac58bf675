// The main-thread queue: many producers, each action once, on the main thread, in each producer's order.
#include "engine/main_thread_queue.h"

#include "engine/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Each action records its producer's number and its own index, so a lost, repeated or reordered
// action shows up as a wrong size or value in that producer's list.
TEST(MainThreadQueue, FourThreadsOfTenThousandActionsRunOnceInOrderOnTheMainThread) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 10000;
  engine::MainThreadQueue queue;
  const std::thread::id mainId = std::this_thread::get_id();

  // Written only by actions; a write from another thread would be a data race that TSan reports.
  std::vector<std::vector<int>> seen(kThreads);
  int offMain = 0;
  std::atomic<int> started{0};
  std::atomic<int> finished{0};

  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      ++started;
      while (started.load() < kThreads) std::this_thread::yield();  // all start together
      for (int i = 0; i < kPerThread; ++i)
        queue.enqueue([&, t, i] {
          if (std::this_thread::get_id() != mainId) ++offMain;
          seen[t].push_back(i);
        });
      // Raised after the producer's last enqueue, so once the count reaches kThreads all actions
      // are in the queue.
      ++finished;
    });
  }

  // The main thread drains while producers are still adding, as frames would.
  std::size_t ran = 0;
  int frames = 0;
  while (finished.load() < kThreads) {
    ran += queue.runPending();
    ++frames;
  }
  // Picks up what was added between the loop's last drain and the last producer finishing.
  ran += queue.runPending();
  for (auto& p : producers) p.join();
  ran += queue.runPending();

  EXPECT_EQ(ran, std::size_t(kThreads * kPerThread));
  EXPECT_EQ(queue.pendingCount(), 0u);
  EXPECT_EQ(offMain, 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), std::size_t(kPerThread)) << "thread " << t;
    // Order is promised per producer only; how the four producers interleave is left open.
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t << " out of order";
  }
  EXPECT_GT(frames, 0);
}

TEST(MainThreadQueue, ActionsQueuedWhileRunningWaitForTheNextFrame) {
  engine::MainThreadQueue queue;
  std::vector<int> order;
  queue.enqueue([&] {
    order.push_back(1);
    // Queued while the queue is being drained, so it waits for the next runPending even though
    // that drain is still going on.
    queue.enqueue([&] { order.push_back(3); });
    // Returning 0 here keeps the second action from running inside the first, which would break
    // the order.
    EXPECT_EQ(queue.runPending(), 0u) << "a nested drain runs nothing";
  });
  queue.enqueue([&] { order.push_back(2); });
  EXPECT_EQ(queue.runPending(), 2u);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(queue.pendingCount(), 1u);
  EXPECT_EQ(queue.runPending(), 1u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(queue.runPending(), 0u);
}

TEST(MainThreadQueue, ThrowingActionIsLoggedAndTheRestStillRun) {
  engine::setLogToStderr(false);
  engine::LogCapture capture;
  engine::MainThreadQueue queue;
  int after = 0;
  queue.enqueue([] { throw std::runtime_error("boom"); });
  queue.enqueue([&] { ++after; });
  queue.enqueue({});  // an empty action is ignored
  // The throwing action counts as run and the empty one does not, so three enqueue calls give 2.
  EXPECT_EQ(queue.runPending(), 2u);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(capture.count("boom"), 1);
}

TEST(MainThreadQueue, ClearDropsWaitingActionsAndMainThreadIsTracked) {
  engine::MainThreadQueue queue;
  int ran = 0;
  queue.enqueue([&] { ++ran; });
  queue.clear();
  EXPECT_EQ(queue.runPending(), 0u);
  EXPECT_EQ(ran, 0);
  // The test thread counts as the main thread without a call to setMainThread.
  EXPECT_TRUE(queue.isMainThread());
  // Starts as true, so the check fails if the thread does not write its answer. The join makes
  // that write visible here.
  bool otherIsMain = true;
  std::thread([&] { otherIsMain = queue.isMainThread(); }).join();
  EXPECT_FALSE(otherIsMain);
  // The calling thread takes over the role, so the test thread loses it.
  std::thread([&] { queue.setMainThread(); }).join();
  EXPECT_FALSE(queue.isMainThread());
}

TEST(MainThreadQueue, GlobalInstanceIsOne) {
  EXPECT_EQ(&engine::MainThreadQueue::instance(), &engine::MainThreadQueue::instance());
}

}  // namespace
