// The seeded generator: repeatable sequences, ranges that hold their bounds, no modulo bias.
#include "engine/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

namespace {

// Draws from generators with fixed seeds and checks the sequence, the bounds and the distribution
// of the results. Because the seeds are fixed, the statistical limits give the same verdict on
// each run; they can change only when the generator or its mapping to a range changes.
TEST(Random, SameSeedSameSequenceAndSeedSetterRestarts) {
  engine::Random a(1234), b(1234), c(1235);
  std::vector<std::uint32_t> sa, sb, sc;
  for (int i = 0; i < 100; ++i) {
    sa.push_back(a.next());
    sb.push_back(b.next());
    sc.push_back(c.next());
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
  a.setSeed(1234);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.next(), sa[size_t(i)]);
  EXPECT_EQ(std::set<std::uint32_t>(sa.begin(), sa.end()).size(), sa.size()) << "no repeats in 100 draws";
}

TEST(Random, IntegerRangeExcludesMaxAndCoversEveryValue) {
  struct Case {
    int lo, hi;
  };
  for (Case c : {Case{0, 88}, Case{-5, 5}, Case{7, 8}, Case{-3, -1}}) {
    engine::Random r(99);
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
      int v = r.range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    // The upper bound is excluded: {-3, -1} must give exactly -3 and -2. With 20000 draws for at
    // most 88 values, a value not seen is one that cannot be reached.
    EXPECT_EQ(int(seen.size()), c.hi - c.lo) << c.lo << ".." << c.hi;
  }
}

TEST(Random, EmptyIntegerRangeGivesMinAndExtremesDoNotOverflow) {
  engine::Random r(5);
  EXPECT_EQ(r.range(4, 4), 4);
  EXPECT_EQ(r.range(9, 2), 9);
  bool sawNegative = false, sawPositive = false;
  for (int i = 0; i < 1000; ++i) {
    // This span is 2^32 - 1, which does not fit an int, so computing max - min in int would
    // overflow.
    int v = r.range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    sawNegative |= v < 0;
    sawPositive |= v > 0;
  }
  EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(Random, LargeSpanHasNoModuloBias) {
  // Span 3 * 2^30 - 1: a plain "next() % span" would put half the draws in the first third.
  engine::Random r(2024);
  const int lo = -(1 << 30);
  // The span starts at -2^30, so negative results are its first third. With a plain remainder, the
  // 2^32 inputs would cover the span once and put the remaining 2^30 or so into this third again.
  int firstThird = 0;
  const int n = 60000;
  for (int i = 0; i < n; ++i)
    if (r.range(lo, INT_MAX) < 0) ++firstThird;
  EXPECT_NEAR(double(firstThird) / n, 1.0 / 3.0, 0.01);
}

TEST(Random, IntegerRangeIsUniform) {
  engine::Random r(77);
  const int buckets = 10, n = 100000;
  std::vector<int> counts(buckets);
  for (int i = 0; i < n; ++i) ++counts[size_t(r.range(0, buckets))];
  double chi2 = 0;
  // Each bucket expects 10000 draws; one that is off by 100 adds 100 * 100 / 10000 = 1.
  for (int c : counts) chi2 += (c - n / buckets) * double(c - n / buckets) / (n / buckets);
  EXPECT_LT(chi2, 27.9) << "chi-square, 9 degrees of freedom, p = 0.001";
}

TEST(Random, FloatRangesStayInsideAndSpreadOut) {
  engine::Random r(3);
  float lo = 1, hi = 0;
  double sum = 0;
  for (int i = 0; i < 50000; ++i) {
    float u = r.value01();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    lo = std::min(lo, u);
    hi = std::max(hi, u);
    sum += u;
    float v = r.range(-2.5f, 4.0f);
    ASSERT_GE(v, -2.5f);
    ASSERT_LE(v, 4.0f);
    float w = r.range(3.0f, -1.0f);  // reversed bounds
    ASSERT_GE(w, -1.0f);
    ASSERT_LE(w, 3.0f);
  }
  // About 50 of the 50000 draws should fall below 0.001, and as many above 0.999.
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  EXPECT_NEAR(sum / 50000, 0.5, 0.01);
  EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

TEST(Random, GlobalGeneratorIsSeedable) {
  engine::Random::global().setSeed(42);
  int a = engine::Random::global().range(0, 1000000);
  // Reseeding repeats the draw only if global() returns the same object each time.
  engine::Random::global().setSeed(42);
  EXPECT_EQ(engine::Random::global().range(0, 1000000), a);
}

}  // namespace
