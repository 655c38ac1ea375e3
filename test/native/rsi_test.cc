// rsiWilder: p differences seed the averages, later ones are smoothed as
// (avg * (p - 1) + move) / p, result 100 - 100 / (avgGain / avgLoss + 1).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "indicators/indicators.h"
#include "test_support.h"

namespace velmorant_test {
namespace {

using velmorant::rsiWilder;

// Picks how the averages are updated after the seed. exact is (avg * (p - 1) + move) / p and
// incremental is avg + (move - avg) / p. The two are equal in real arithmetic but can round to
// different doubles.
enum class Smoothing { exact, incremental };
// Picks the last step: exact is 100 - 100 / (gain / loss + 1), ratio is 100 * gain / (gain +
// loss).
enum class Finish { exact, ratio };

// The RSI as defined, with switches for algebraically equal variants that
// round differently.
double rsiReference(const std::vector<double>& v, std::int32_t period, Smoothing smoothing = Smoothing::exact,
                    Finish finish = Finish::exact) {
  const auto count = static_cast<std::int64_t>(v.size());
  // The seed needs period differences, so at least period + 1 values; 14 values with period 14
  // give NaN. The count is widened to 64 bits before comparing.
  if (period >= count || period < 1) return NaN;
  const auto p = static_cast<double>(period);
  const auto pm1 = static_cast<double>(period - 1);
  double gain = 0;
  double loss = 0;
  // A zero difference lands in gain and adds nothing. A NaN difference fails d >= 0 and makes loss
  // NaN, so any NaN among the seed values yields NaN. Inf - Inf is also NaN, which is why constant
  // infinite series give NaN.
  for (std::int32_t i = 1; i <= period; ++i) {
    const double d = v[static_cast<std::size_t>(i)] - v[static_cast<std::size_t>(i - 1)];
    if (d >= 0) {
      gain += d;
    } else {
      loss -= d;
    }
  }
  gain = gain / p;
  loss = loss / p;
  for (auto j = static_cast<std::size_t>(period) + 1; j < v.size(); ++j) {
    const double d = v[j] - v[j - 1];
    // Every comparison with NaN is false, so a NaN difference after the seed gives up = down = 0
    // and counts as no move.
    const double up = d > 0 ? d : 0.0;
    const double down = d < 0 ? -d : 0.0;
    if (smoothing == Smoothing::exact) {
      gain = (gain * pm1 + up) / p;
      loss = (loss * pm1 + down) / p;
    } else {
      gain = gain + (up - gain) / p;
      loss = loss + (down - loss) / p;
    }
  }
  // The ratio form maps the flat case, both averages zero, to 50 just as the exact form does.
  if (finish == Finish::ratio) return loss != 0 || gain != 0 ? 100.0 * gain / (gain + loss) : 50.0;
  // Traced on the LaterNaNCountsAsNoMove case: gain 0.5625 and loss 0.0625 give a ratio of 9, so
  // 100 - 100 / 10 = 90. Zero loss with positive gain gives 100; both zero gives 50.
  if (loss != 0) return 100.0 - 100.0 / (gain / loss + 1.0);
  if (gain != 0) return 100.0;
  return 50.0;
}

// The kernel takes a pointer, a 32-bit count and the period.
double rsiOf(const std::vector<double>& v, std::int32_t period) {
  return rsiWilder(v.data(), static_cast<std::int32_t>(v.size()), period);
}

// A positive step gives a strictly rising series with no losses, and a negative step one with no
// gains.
std::vector<double> ramp(std::size_t count, double first, double step) {
  std::vector<double> v(count);
  for (std::size_t i = 0; i < count; ++i) v[i] = first + step * static_cast<double>(i);
  return v;
}

struct RsiCase {
  const char* name;
  std::vector<double> values;
  std::int32_t period;
  double expected;
};

// ConstantHuge works because 1e308 - 1e308 is 0, with no overflow. In ZeroAndNegativeZero the
// differences are ±0, and -0.0 >= 0 holds, so both averages stay zero and the result is 50.
const RsiCase rsiCases[] = {
    // avgGain 0.5, avgLoss 0.5.
    RsiCase{"UpDownPeriod2", {1, 2, 1}, 2, 50},
    // Seed gain 2; then d = -1 gives avgGain 0, avgLoss 1.
    RsiCase{"UpThenDownPeriod1", {1, 3, 2}, 1, 0},
    RsiCase{"ConstantPositive", {7, 7, 7, 7, 7, 7}, 3, 50},
    RsiCase{"ConstantZero", {0, 0, 0, 0}, 2, 50},
    RsiCase{"ConstantNegative", {-5, -5, -5, -5, -5}, 4, 50},
    RsiCase{"ConstantHuge", {1e308, 1e308, 1e308, 1e308}, 1, 50},
    RsiCase{"ZeroAndNegativeZero", {0, -0.0, 0, -0.0, 0}, 2, 50},
    RsiCase{"ConstantPlusInfinity", {Inf, Inf, Inf, Inf}, 2, NaN},
    RsiCase{"ConstantMinusInfinity", {-Inf, -Inf, -Inf, -Inf}, 2, NaN},
    RsiCase{"StrictlyRising", ramp(30, 10, 0.5), 14, 100},
    RsiCase{"StrictlyFalling", ramp(30, 100, -1.25), 14, 0},
    RsiCase{"RisingOnlyAfterFlatSeed", {5, 5, 5, 6, 7}, 2, 100},
    // Seed: gain 1, loss 1 -> 0.5 / 0.5. Both differences touching the
    // NaN count as no move: 0.25 / 0.25, then 0.125 / 0.125. The last
    // difference of +1 gives 0.5625 / 0.0625, a ratio of 9, so 90.
    RsiCase{"LaterNaNCountsAsNoMove", {1, 2, 1, NaN, 3, 4}, 2, 90},
    RsiCase{"NaNLastIsNoMove", {1, 2, 1, NaN}, 2, 50},
    RsiCase{"FourteenValuesPeriod14", ramp(14, 1, 1), 14, NaN},
};

// SCOPED_TRACE tags any failure with the case name.
TEST(Rsi, TableOfExactValues) {
  for (const RsiCase& c : rsiCases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME_DOUBLE(rsiOf(c.values, c.period), c.expected);
  }
}

// Passing nullptr shows the kernel returns NaN before touching the data when count <= period or
// period < 1. This includes negative counts and both 32-bit extremes.
TEST(Rsi, TooFewValuesOrBadPeriodIsNaNWithoutReading) {
  struct Shape {
    std::int32_t count;
    std::int32_t period;
  };
  const Shape shapes[] = {
      {14, 14},           {0, 0},  {1, 1},  {100, 0},     {100, -1},          {100, -14}, {100, I32_MIN}, {5, I32_MAX},
      {I32_MAX, I32_MAX}, {0, 14}, {-5, 3}, {I32_MIN, 1}, {I32_MIN, I32_MIN},
  };
  for (const Shape& s : shapes) {
    EXPECT_SAME_DOUBLE(rsiWilder(nullptr, s.count, s.period), NaN) << "count " << s.count << " period " << s.period;
  }
}

// Fifteen values are the fewest that period 14 accepts, so no smoothing step runs and the result
// comes from the seed averages alone.
TEST(Rsi, FifteenValuesPeriod14IsANumber) {
  const std::vector<double> v = {44,   44.3, 44.1, 43.6, 44.3, 44.8, 45.1, 45.4,
                                 45.8, 46.1, 45.9, 46.2, 45.6, 46.3, 46.3};
  const double r = rsiOf(v, 14);
  EXPECT_TRUE(std::isfinite(r));
  EXPECT_GE(r, 0.0);
  EXPECT_LE(r, 100.0);
  EXPECT_SAME_DOUBLE(r, rsiReference(v, 14));
}

TEST(Rsi, NaNAmongSeedValuesMakesResultNaN) {
  for (const std::int32_t period : {1, 2, 5, 14}) {
    // at runs over indexes 0..period, which are exactly the values the seed differences read.
    for (std::int32_t at = 0; at <= period; ++at) {
      std::vector<double> v = ramp(static_cast<std::size_t>(period) + 10, 50, 0.25);
      v[static_cast<std::size_t>(at)] = NaN;
      EXPECT_SAME_DOUBLE(rsiOf(v, period), NaN) << "period " << period << " NaN at " << at;
    }
  }
}

TEST(Rsi, NaNAfterSeedLeavesANumber) {
  Rng rng(77);
  for (const std::int32_t period : {1, 2, 5, 14}) {
    const std::size_t count = static_cast<std::size_t>(period) + 12;
    // The NaN is placed only where smoothing differences read it, so the result must stay finite.
    for (std::size_t at = static_cast<std::size_t>(period) + 1; at < count; ++at) {
      std::vector<double> v(count);
      for (double& x : v) x = rng.uniform(90, 110);
      v[at] = NaN;
      const double r = rsiOf(v, period);
      EXPECT_TRUE(std::isfinite(r)) << "period " << period << " NaN at " << at;
      EXPECT_SAME_DOUBLE(r, rsiReference(v, period)) << "period " << period << " NaN at " << at;
    }
  }
}

TEST(Rsi, MatchesDefinitionBitForBitOnRandomSeries) {
  Rng rng(31337);
  // Invalid periods (0, negative, I32_MAX) are mixed in, and both sides must then give NaN.
  const std::vector<std::int32_t> periods = {1, 2, 3, 5, 7, 9, 14, 21, 28, 50, 100, 0, -1, I32_MIN, I32_MAX};
  for (int round = 0; round < 300; ++round) {
    // Lengths run from 0 to 299, so empty and too-short series occur.
    const std::size_t length = static_cast<std::size_t>(rng.below(300));
    std::vector<double> v(length);
    double price = rng.uniform(1, 300);
    const std::vector<double> odd = {NaN, Inf, -Inf, 0.0, -0.0};
    for (std::size_t i = 0; i < length; ++i) {
      price *= 1.0 + rng.uniform(-0.04, 0.04);
      v[i] = price;
      if (i > 0 && rng.chance(0.05)) v[i] = v[i - 1];  // no move
      // About 2% of values are replaced by NaN, an infinity or a signed zero.
      if (rng.chance(0.02)) v[i] = rng.pick(odd);
    }
    const std::int32_t period = rng.pick(periods);
    EXPECT_SAME_DOUBLE(rsiOf(v, period), rsiReference(v, period)) << "round " << round << " period " << period;
  }
}

// Finds a series on which the exact form and a variant disagree and checks
// that the kernel follows the exact form.
void expectExactFormOver(Smoothing smoothing, Finish finish, std::uint64_t seed) {
  Rng rng(seed);
  int distinguished = 0;
  for (int attempt = 0; attempt < 20000 && distinguished < 5; ++attempt) {
    const std::int32_t period = rng.between(2, 20);
    std::vector<double> v(static_cast<std::size_t>(period) + 1 + static_cast<std::size_t>(rng.below(20)));
    for (double& x : v) x = rng.uniform(10, 20);
    const double exact = rsiReference(v, period);
    const double other = rsiReference(v, period, smoothing, finish);
    // Series on which the variant rounds the same as the exact form cannot tell them apart, so
    // they are skipped.
    if (bitsOf(exact) == bitsOf(other)) continue;
    ++distinguished;
    const double got = rsiOf(v, period);
    EXPECT_SAME_DOUBLE(got, exact) << "period " << period;
    EXPECT_NE(bitsOf(got), bitsOf(other)) << "period " << period;
  }
  // Requires five distinguishing series within the attempt budget, so the test cannot pass
  // vacuously.
  EXPECT_EQ(distinguished, 5);
}

TEST(Rsi, SmoothingIsNotTheIncrementalForm) { expectExactFormOver(Smoothing::incremental, Finish::exact, 5); }

TEST(Rsi, ResultIsNotTheGainShareForm) { expectExactFormOver(Smoothing::exact, Finish::ratio, 6); }

}  // namespace
}  // namespace velmorant_test
