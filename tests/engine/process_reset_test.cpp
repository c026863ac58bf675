// The process-state reset list: every registered reset runs once per runAll, in the order of registration.
#include "engine/process_reset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Two resets register themselves during static initialization, and the tests then check what
// runAll and names make of them. The resets write into these variables, which outlive a single
// test, so the first test gives ran and counter known values before it calls runAll.
std::vector<std::string> ran;
int counter = 7;
bool lateRan = false;

// Registered as the game's statics register theirs: from a namespace-scope initializer.
const bool kFirstRegistered = engine::ProcessReset::add("test::first", [] { ran.push_back("first"); });
const bool kCounterRegistered = engine::ProcessReset::add("test::counter", [] {
  ran.push_back("counter");
  counter = 0;
});

TEST(ProcessResetTest, RunsEachRegisteredResetOnceInOrderOfRegistration) {
  ASSERT_TRUE(kFirstRegistered && kCounterRegistered);
  ran.clear();
  counter = 42;
  engine::ProcessReset::runAll();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "counter"}));
  EXPECT_EQ(counter, 0);
  engine::ProcessReset::runAll();
  EXPECT_EQ(ran.size(), 4u) << "a second run runs each again, once";
}

TEST(ProcessResetTest, NamesListEachRegistrationOnceAndALateOneLast) {
  const std::vector<std::string> before = engine::ProcessReset::names();
  EXPECT_EQ(std::count(before.begin(), before.end(), "test::first"), 1);
  EXPECT_EQ(std::count(before.begin(), before.end(), "test::counter"), 1);
  // Nothing here takes this registration back, so a later runAll in the same process calls it too.
  // It touches lateRan alone, which keeps the counts of ran in the test above independent of test
  // order.
  engine::ProcessReset::add("test::late", [] { lateRan = true; });
  const std::vector<std::string> after = engine::ProcessReset::names();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back(), "test::late");
  engine::ProcessReset::runAll();
  EXPECT_TRUE(lateRan);
}

}  // namespace
