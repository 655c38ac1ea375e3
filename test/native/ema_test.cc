// emaSeries: seeded with the first value, e = alpha * x + beta * e for every
// later element, alpha = 2 / (period + 1) in double, period used as given.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "indicators/indicators.h"
#include "test_support.h"

namespace velmorant_test {
namespace {

using velmorant::emaSeries;

// The recurrence exactly as the kernel must evaluate it.
double emaReference(const std::vector<double>& v, std::int32_t period) {
  // Matches the kernel's NaN for a count of zero or less.
  if (v.empty()) return NaN;
  // The period is converted to double before adding 1, so I32_MAX cannot overflow. Period 0 gives
  // alpha 2, period 1 gives 1, and period -1 gives 2 / 0 = +Inf.
  const double alpha = 2.0 / (static_cast<double>(period) + 1.0);
  const double beta = 1.0 - alpha;
  double e = v[0];
  // The two products are formed first and then added. For {1, 2} with period 3: 0.5 * 2 + 0.5 * 1
  // = 1.5.
  for (std::size_t i = 1; i < v.size(); ++i) e = alpha * v[i] + beta * e;
  return e;
}

// An algebraically equal form that rounds differently.
double emaIncrementalForm(const std::vector<double>& v, std::int32_t period) {
  // Has no empty check; its only caller builds series of at least two elements.
  const double alpha = 2.0 / (static_cast<double>(period) + 1.0);
  double e = v[0];
  for (std::size_t i = 1; i < v.size(); ++i) e = e + alpha * (v[i] - e);
  return e;
}

// The vector's size is narrowed to the kernel's 32-bit count.
double emaOf(const std::vector<double>& v, std::int32_t period) {
  return emaSeries(v.data(), static_cast<std::int32_t>(v.size()), period);
}

struct EmaCase {
  const char* name;
  std::vector<double> values;
  std::int32_t period;
  double expected;
};

const EmaCase emaCases[] = {
    EmaCase{"SingleValuePeriod0", {5.5}, 0, 5.5},
    EmaCase{"SingleValuePeriodMinus1", {5.5}, -1, 5.5},
    EmaCase{"SingleNegativeZeroPeriodInt32Min", {-0.0}, I32_MIN, -0.0},
    EmaCase{"SingleValuePeriodInt32Max", {-7.25}, I32_MAX, -7.25},
    EmaCase{"SingleInfinityPeriod14", {Inf}, 14, Inf},
    EmaCase{"SingleNaNPeriod3", {NaN}, 3, NaN},
    EmaCase{"Period1RisingGivesLast", {1, 2, 3}, 1, 3},
    EmaCase{"Period1TenTwentyThirty", {10, 20, 30}, 1, 30},
    EmaCase{"Period1NegativeLast", {5, -2.5}, 1, -2.5},
    EmaCase{"Period1TinyLast", {7, 1e-300}, 1, 1e-300},
    // 1 * -0.0 + 0 * 3 = -0.0 + +0.0 = +0.0.
    EmaCase{"Period1PositiveThenNegativeZero", {3, -0.0}, 1, 0.0},
    // 1 * -0.0 + 0 * -3 = -0.0 + -0.0 = -0.0.
    EmaCase{"Period1NegativeThenNegativeZero", {-3, -0.0}, 1, -0.0},
    // 0 * NaN and 0 * Inf are NaN, so an earlier non-finite element survives.
    EmaCase{"Period1EarlierNaN", {NaN, 1}, 1, NaN},
    EmaCase{"Period1EarlierInfinity", {Inf, 1}, 1, NaN},
    EmaCase{"Period1EarlierMinusInfinity", {1, -Inf, 2}, 1, NaN},
    EmaCase{"Period1InfinityLast", {1, Inf}, 1, Inf},
    EmaCase{"OneTwoPeriod3", {1, 2}, 3, 1.5},
    // alpha 2, beta -1: 2 * 2 + -1 * 1.
    EmaCase{"OneTwoPeriod0", {1, 2}, 0, 3},
    EmaCase{"Period0ThreeValues", {1, 2, 4}, 0, 5},
    EmaCase{"NaNInMiddle", {1, NaN, 3}, 5, NaN},
    EmaCase{"NaNLast", {1, 2, NaN}, 2, NaN},
    EmaCase{"NaNFirst", {NaN, 2, 3, 4}, 10, NaN},
    EmaCase{"ConstantSeries", {4, 4, 4, 4}, 3, 4},
};

TEST(Ema, TableOfExactValues) {
  for (const EmaCase& c : emaCases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME_DOUBLE(emaOf(c.values, c.period), c.expected);
  }
}

// Passes nullptr, so for any count of zero or less the kernel must return NaN without touching the
// pointer.
TEST(Ema, NonPositiveCountIsNaNWithoutReading) {
  for (const std::int32_t count : {0, -1, -100, I32_MIN}) {
    for (const std::int32_t period : {0, 1, 14, -1, I32_MIN, I32_MAX}) {
      EXPECT_SAME_DOUBLE(emaSeries(nullptr, count, period), NaN) << "count " << count << " period " << period;
    }
  }
}

// With one element no arithmetic happens, so the value comes back bit for bit. That holds for
// -0.0, infinities and the subnormal 5e-324, even for periods whose alpha is infinite.
TEST(Ema, SingleElementIsReturnedUnchangedForAnyPeriod) {
  const std::vector<double> values = {0.0, -0.0, 1.0, -3.5, 1e308, -Inf, Inf, 5e-324};
  for (const double v : values) {
    for (const std::int32_t period : {0, -1, 1, 2, 14, 200, I32_MIN, I32_MIN + 1, I32_MAX}) {
      const double one[1] = {v};
      EXPECT_BITS(emaSeries(one, 1, period), bitsOf(v)) << "period " << period;
    }
  }
}

// Each series ends in NaN or an infinity: {1, 2} gives Inf * 2 + -Inf * 1, and {1, 0} gives Inf *
// 0, both NaN.
TEST(Ema, PeriodMinus1WithTwoOrMoreElementsIsNotFinite) {
  // alpha = 2 / 0 = +Inf, beta = -Inf.
  const std::vector<std::vector<double>> series = {{1, 2}, {1, 1}, {0, 1}, {1, 0}, {2, 1, 3}, {-5, 4, 4, 4}};
  for (const auto& s : series) {
    const double e = emaOf(s, -1);
    EXPECT_FALSE(std::isfinite(e)) << describe(e);
    EXPECT_SAME_DOUBLE(e, emaReference(s, -1));
  }
}

// Every position from the seed to the last element is poisoned in turn, on a fresh series each
// time. Even I32_MAX, whose alpha is tiny but not zero, must carry the NaN through.
TEST(Ema, NaNAnywhereMakesResultNaN) {
  Rng rng(11);
  for (const std::int32_t period : {1, 2, 3, 12, 26, 200, I32_MAX}) {
    for (std::size_t at = 0; at < 20; ++at) {
      std::vector<double> s(20);
      for (double& x : s) x = rng.uniform(10, 20);
      s[at] = NaN;
      EXPECT_SAME_DOUBLE(emaOf(s, period), NaN) << "period " << period << " NaN at " << at;
    }
  }
}

TEST(Ema, MatchesRecurrenceBitForBitOnRandomSeries) {
  Rng rng(2024);
  const std::vector<std::int32_t> periods = {1,   2,    3, 5,  9,  10, 12,      20,          26,      50,         100,
                                             200, 1000, 0, -1, -2, -3, I32_MIN, I32_MIN + 1, I32_MAX, I32_MAX - 1};
  // The series is a random walk with steps of at most 5%, and it may have just one element.
  for (int round = 0; round < 200; ++round) {
    const std::size_t length = 1 + static_cast<std::size_t>(rng.below(400));
    std::vector<double> s(length);
    double price = rng.uniform(1, 500);
    for (double& x : s) {
      price *= 1.0 + rng.uniform(-0.05, 0.05);
      x = price;
    }
    // The period list mixes ordinary values with 0, negatives and both 32-bit extremes, all of
    // which the reference evaluates exactly as the kernel must.
    const std::int32_t period = rng.pick(periods);
    EXPECT_SAME_DOUBLE(emaOf(s, period), emaReference(s, period)) << "round " << round << " period " << period;
  }
}

// The two products are summed; e + alpha * (x - e) rounds differently. Find
// a short series on which the forms disagree and check which one the kernel
// follows.
TEST(Ema, UsesProductSumFormNotIncrementalForm) {
  for (const std::int32_t period : {2, 3, 10, 26, 50}) {
    // Each period has its own fixed seed, so the search repeats identically between runs.
    Rng rng(static_cast<std::uint64_t>(period) * 7919);
    bool found = false;
    for (int attempt = 0; attempt < 10000 && !found; ++attempt) {
      // Series of 2 to 9 elements keep the distinguishing case short.
      std::vector<double> s(2 + static_cast<std::size_t>(rng.below(8)));
      for (double& x : s) x = rng.uniform(1, 1000);
      const double exact = emaReference(s, period);
      const double other = emaIncrementalForm(s, period);
      // Series on which the two forms round alike cannot tell them apart and are skipped.
      if (bitsOf(exact) == bitsOf(other)) continue;
      found = true;
      EXPECT_SAME_DOUBLE(emaOf(s, period), exact) << "period " << period;
      // The kernel must match the product-sum result and must not match the incremental one.
      EXPECT_NE(bitsOf(emaOf(s, period)), bitsOf(other)) << "period " << period;
    }
    // Fails if 10000 attempts never made the forms disagree for this period.
    EXPECT_TRUE(found) << "no distinguishing series for period " << period;
  }
}

}  // namespace
}  // namespace velmorant_test
