// adxWilder: true range and directional movements smoothed with weight
// 1/period from bar 0 on, dx folded into the index from the first bar that
// yields one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "indicators/indicators.h"
#include "test_support.h"

namespace velmorant_test {
namespace {

using velmorant::adxWilder;

struct Bars {
  std::vector<double> high;
  std::vector<double> low;
  std::vector<double> close;
};

struct AdxOutcome {
  double value;
  bool anyDx;  // some bar produced a dx
};

// The index exactly as defined, step by step.
AdxOutcome adxReference(const Bars& b, std::int32_t period) {
  const std::size_t count = b.high.size();
  if (count < 2) return {NaN, false};
  const double alpha = 1.0 / static_cast<double>(period);
  const double beta = 1.0 - alpha;
  double atr = 0;
  double pdm = 0;
  double mdm = 0;
  double adx = NaN;
  bool started = false;
  for (std::size_t l = 0; l < count; ++l) {
    if (l == 0) {
      atr = b.high[0] - b.low[0];
      pdm = 0;
      mdm = 0;
    } else {
      const double up = b.high[l] - b.high[l - 1];
      const double down = b.low[l - 1] - b.low[l];
      const double plusDM = (up > down && up > 0) ? up : 0.0;
      const double minusDM = (down > up && down > 0) ? down : 0.0;
      const double tr = std::fmax(
          b.high[l] - b.low[l], std::fmax(std::fabs(b.high[l] - b.close[l - 1]), std::fabs(b.low[l] - b.close[l - 1])));
      atr = atr * beta + tr * alpha;
      pdm = pdm * beta + plusDM * alpha;
      mdm = mdm * beta + minusDM * alpha;
    }
    if (atr == 0) continue;
    const double plusDI = pdm * 100 / atr;
    const double minusDI = mdm * 100 / atr;
    const double s = minusDI + plusDI;
    if (s == 0) continue;
    const double dx = std::fabs(plusDI - minusDI) * 100 / s;
    if (!started) {
      adx = dx;
      started = true;
    } else {
      adx = adx * beta + dx * alpha;
    }
  }
  return {adx, started};
}

double adxOf(const Bars& b, std::int32_t period) {
  return adxWilder(b.high.data(), b.low.data(), b.close.data(), static_cast<std::int32_t>(b.high.size()), period);
}

Bars randomBars(Rng& rng, std::size_t count) {
  Bars b;
  double mid = rng.uniform(20, 200);
  for (std::size_t i = 0; i < count; ++i) {
    mid *= 1.0 + rng.uniform(-0.03, 0.03);
    const double spread = mid * rng.uniform(0.001, 0.04);
    const double low = mid - spread * rng.unit();
    const double high = mid + spread * rng.unit();
    b.high.push_back(high);
    b.low.push_back(low);
    b.close.push_back(low + (high - low) * rng.unit());
  }
  return b;
}

struct AdxCase {
  const char* name;
  Bars bars;
  std::int32_t period;
  double expected;
};

const AdxCase adxCases[] = {
    AdxCase{"OneBar", {{12}, {8}, {10}}, 14, NaN},
    AdxCase{"FlatSeries", {{10, 10, 10, 10, 10}, {10, 10, 10, 10, 10}, {10, 10, 10, 10, 10}}, 3, NaN},
    AdxCase{"FixedHighsAndLows", {{12, 12, 12, 12, 12}, {8, 8, 8, 8, 8}, {9, 11.5, 8.25, 10, 12}}, 2, NaN},
    AdxCase{"RisingPointBarsSixBarsPeriod3",
            {{10, 11, 12, 13, 14, 15}, {10, 11, 12, 13, 14, 15}, {10, 10, 10, 10, 10, 10}},
            3,
            100},
    AdxCase{"RisingPointBarsFourBarsPeriod12",
            {{10, 11, 12, 13}, {10, 11, 12, 13}, {10, 10, 10, 10}},
            12,
            99.99999999999997},
    // up 2, down -1, tr 3: plusDI 66.67, minusDI 0, dx 100.
    AdxCase{"TwoBarsPeriod1", {{10, 12}, {8, 9}, {9, 11}}, 1, 100},
    // up 2 and down 2: no movement on either side, so no bar yields a dx.
    AdxCase{"UpEqualsDownIsNoMovement", {{10, 12}, {8, 6}, {9, 9}}, 1, NaN},
    AdxCase{"Period0", {{10, 12, 13}, {8, 9, 11}, {9, 11, 12}}, 0, NaN},
    AdxCase{"NaNFirstHigh", {{NaN, 12, 14}, {8, 9, 11}, {9, 11, 12}}, 1, NaN},
    AdxCase{"NaNFirstLow", {{10, 12, 14}, {NaN, 9, 11}, {9, 11, 12}}, 1, NaN},
};

TEST(Adx, TableOfExactValues) {
  for (const AdxCase& c : adxCases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME_DOUBLE(adxOf(c.bars, c.period), c.expected);
  }
}

TEST(Adx, EmptySeriesIsNaNWithoutReading) {
  EXPECT_SAME_DOUBLE(adxWilder(nullptr, nullptr, nullptr, 0, 14), NaN);
  EXPECT_SAME_DOUBLE(adxWilder(nullptr, nullptr, nullptr, -3, 14), NaN);
  EXPECT_SAME_DOUBLE(adxWilder(nullptr, nullptr, nullptr, I32_MIN, 1), NaN);
}

TEST(Adx, PeriodZeroIsNaNOnRandomSeries) {
  Rng rng(404);
  for (int round = 0; round < 20; ++round) {
    const Bars b = randomBars(rng, 2 + static_cast<std::size_t>(rng.below(60)));
    EXPECT_SAME_DOUBLE(adxOf(b, 0), NaN) << "round " << round;
  }
}

TEST(Adx, Period1GivesTheLastBarsDx) {
  Rng rng(1);
  for (int round = 0; round < 50; ++round) {
    const Bars b = randomBars(rng, 2 + static_cast<std::size_t>(rng.below(30)));
    // With alpha 1 every smoothed value is the bar's own; walk back to the
    // last bar whose movements give a dx.
    double expected = NaN;
    for (std::size_t l = b.high.size() - 1; l >= 1 && std::isnan(expected); --l) {
      const double up = b.high[l] - b.high[l - 1];
      const double down = b.low[l - 1] - b.low[l];
      const double plusDM = (up > down && up > 0) ? up : 0.0;
      const double minusDM = (down > up && down > 0) ? down : 0.0;
      const double tr = std::fmax(
          b.high[l] - b.low[l], std::fmax(std::fabs(b.high[l] - b.close[l - 1]), std::fabs(b.low[l] - b.close[l - 1])));
      if (tr == 0) continue;
      const double plusDI = plusDM * 100 / tr;
      const double minusDI = minusDM * 100 / tr;
      if (minusDI + plusDI == 0) continue;
      expected = std::fabs(plusDI - minusDI) * 100 / (minusDI + plusDI);
    }
    EXPECT_SAME_DOUBLE(adxOf(b, 1), expected) << "round " << round;
  }
}

TEST(Adx, MatchesDefinitionBitForBitOnRandomSeries) {
  Rng rng(8080);
  const std::vector<std::int32_t> periods = {1, 2, 3, 5, 7, 14, 20, 28, 100, -1, -2, -14, 0, I32_MIN, I32_MAX};
  for (int round = 0; round < 300; ++round) {
    Bars b = randomBars(rng, static_cast<std::size_t>(rng.below(200)));
    // Sprinkle some repeated bars so that zero ranges and zero movements occur.
    for (std::size_t i = 1; i < b.high.size(); ++i) {
      if (rng.chance(0.05)) {
        b.high[i] = b.high[i - 1];
        b.low[i] = b.low[i - 1];
        b.close[i] = b.close[i - 1];
      }
    }
    const std::int32_t period = rng.pick(periods);
    EXPECT_SAME_DOUBLE(adxOf(b, period), adxReference(b, period).value) << "round " << round << " period " << period;
  }
}

TEST(Adx, NegativePeriodCanLeaveTheZeroToHundredRange) {
  for (const std::int32_t period : {-1, -2, -5}) {
    Rng rng(static_cast<std::uint64_t>(100 - period));
    bool found = false;
    for (int attempt = 0; attempt < 2000 && !found; ++attempt) {
      const Bars b = randomBars(rng, 3 + static_cast<std::size_t>(rng.below(10)));
      const double r = adxOf(b, period);
      EXPECT_SAME_DOUBLE(r, adxReference(b, period).value);
      found = std::isfinite(r) && (r < 0 || r > 100);
    }
    EXPECT_TRUE(found) << "period " << period;
  }
}

// NaN prices, no infinities, period >= 1.
struct NaNCase {
  const char* name;
  std::vector<std::pair<char, std::size_t>> holes;  // 'h', 'l' or 'c' and a bar index
  bool nanResult;
};

const NaNCase nanCases[] = {
    NaNCase{"None", {}, false},
    NaNCase{"FirstHigh", {{'h', 0}}, true},
    NaNCase{"FirstLow", {{'l', 0}}, true},
    NaNCase{"FirstClose", {{'c', 0}}, false},
    NaNCase{"OneHigh", {{'h', 4}}, false},
    NaNCase{"OneLow", {{'l', 4}}, false},
    NaNCase{"OneClose", {{'c', 3}}, false},
    NaNCase{"LastHigh", {{'h', 9}}, false},
    NaNCase{"LastClose", {{'c', 9}}, false},
    NaNCase{"HighAndLowSameBar", {{'h', 4}, {'l', 4}}, true},
    NaNCase{"HighAndPreviousClose", {{'h', 4}, {'c', 3}}, true},
    NaNCase{"LowAndPreviousClose", {{'l', 4}, {'c', 3}}, true},
    NaNCase{"AllThree", {{'h', 6}, {'l', 6}, {'c', 5}}, true},
    NaNCase{"HighAndSameBarClose", {{'h', 4}, {'c', 4}}, false},
    NaNCase{"HighAndNextLow", {{'h', 4}, {'l', 5}}, false},
    NaNCase{"TwoHighsApart", {{'h', 3}, {'h', 6}}, false},
    NaNCase{"ScatteredSingles", {{'h', 2}, {'l', 5}, {'c', 7}}, false},
};

TEST(Adx, NaNRulesOnATable) {
  for (const NaNCase& c : nanCases) {
    SCOPED_TRACE(c.name);
    for (const std::int32_t period : {1, 3, 14}) {
      Rng rng(99);
      Bars b = randomBars(rng, 10);
      for (const auto& [which, at] : c.holes) {
        std::vector<double>& column = which == 'h' ? b.high : (which == 'l' ? b.low : b.close);
        column[at] = NaN;
      }
      const double r = adxOf(b, period);
      EXPECT_EQ(std::isnan(r), c.nanResult) << "period " << period << ": " << describe(r);
      EXPECT_SAME_DOUBLE(r, adxReference(b, period).value) << "period " << period;
    }
  }
}

// The same rules on random series with random holes: the result is NaN
// exactly when bar 0's range is NaN, some bar has two or more NaN among its
// high, its low and the previous close, or no bar yields a dx.
TEST(Adx, NaNRulesHoldOnRandomHoles) {
  Rng rng(4242);
  for (int round = 0; round < 500; ++round) {
    Bars b = randomBars(rng, 2 + static_cast<std::size_t>(rng.below(40)));
    const double rate = rng.uniform(0.0, 0.15);
    for (std::size_t i = 0; i < b.high.size(); ++i) {
      if (rng.chance(rate)) b.high[i] = NaN;
      if (rng.chance(rate)) b.low[i] = NaN;
      if (rng.chance(rate)) b.close[i] = NaN;
    }
    const auto period = rng.between(1, 30);
    bool predictedNaN = std::isnan(b.high[0]) || std::isnan(b.low[0]);
    for (std::size_t l = 1; l < b.high.size(); ++l) {
      const int holes = int{std::isnan(b.high[l])} + int{std::isnan(b.low[l])} + int{std::isnan(b.close[l - 1])};
      if (holes >= 2) predictedNaN = true;
    }
    const AdxOutcome reference = adxReference(b, period);
    if (!reference.anyDx) predictedNaN = true;
    const double r = adxOf(b, period);
    EXPECT_EQ(std::isnan(r), predictedNaN) << "round " << round << ": " << describe(r);
    EXPECT_SAME_DOUBLE(r, reference.value) << "round " << round;
  }
}

// fmax drops a single NaN operand of the true range; a plain comparison
// would not.
TEST(Adx, TrueRangeDropsASingleNaN) {
  // Bar 1's previous close is NaN: tr is just high - low = 3.
  const Bars withHole{{10, 12}, {8, 9}, {NaN, 11}};
  EXPECT_SAME_DOUBLE(adxOf(withHole, 1), 100);
  const Bars b{{10, 12, 11.5, 13}, {8, 9, 10, 10.5}, {9, NaN, 11, 12}};
  const double r = adxOf(b, 2);
  EXPECT_TRUE(std::isfinite(r)) << describe(r);
  EXPECT_SAME_DOUBLE(r, adxReference(b, 2).value);
}

// The true range's plain comparisons against fmax for every order of
// special operands: a NaN anywhere, infinities, both zeros and a value on
// either side. Only the sign of a zero result may differ.
TEST(Adx, MaxOfThreeDroppingNaNIsFmaxOfThree) {
  const double values[] = {NaN, -Inf, -2.5, -0.0, 0.0, 1.0, 2.5, Inf};
  for (const double a : values) {
    for (const double b : values) {
      for (const double c : values) {
        const double got = velmorant::maxOfThreeDroppingNaN(a, b, c);
        const double want = std::fmax(a, std::fmax(b, c));
        const bool same = std::isnan(want) ? std::isnan(got) : got == want;
        EXPECT_TRUE(same) << "a " << describe(a) << ", b " << describe(b) << ", c " << describe(c) << ": got "
                          << describe(got) << ", fmax gives " << describe(want);
      }
    }
  }
}

}  // namespace
}  // namespace velmorant_test
