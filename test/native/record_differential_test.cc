// evaluateRecord against evaluateRecordByKernels (one kernel call per slot)
// and against the record assembled in the tests, over generated series that
// reach every branch: short and long histories, NaN, infinite, zero and
// negative prices, unsorted and invalid dates, and extreme parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "addon/evaluate_record.h"
#include "addon/evaluate_record_by_kernels.h"
#include "addon/symbol_record.h"
#include "record_oracle.h"
#include "test_support.h"

namespace velmorant_test {
namespace {

using namespace velmorant;

// One random case; the story is appended to every assertion so that a failing case can be traced
// back to its seed and the choices made.
struct Generated {
  Series series;
  Params params;
  std::string story;  // how it was made, for failure messages
};

// 25% exact edge lengths, 70% between 253 and 1552 bars, and 5% between 5200 and 9199 bars.
std::size_t drawLength(Rng& rng) {
  const std::vector<std::size_t> edges = {0, 1, 2, 63, 252, 253, 254, 315, 316, 317, 400};
  const double u = rng.unit();
  if (u < 0.25) return rng.pick(edges);
  if (u < 0.95) return 253 + static_cast<std::size_t>(rng.below(1300));
  // Long enough for both period series to leave their inline buffers.
  return 5200 + static_cast<std::size_t>(rng.below(4000));
}

// Eight equally likely kinds: values 0 to 2 give weekday dates and 3 to 7 each give one odd
// layout; every branch yields exactly n dates.
std::vector<std::int32_t> drawDates(Rng& rng, std::size_t n, std::ostringstream& story) {
  const Ymd start{rng.between(1901, 2080), rng.between(1, 12), rng.between(1, 28)};
  std::vector<std::int32_t> dates;
  const auto kind = rng.below(8);
  if (kind <= 2) {
    // Trading days with holidays.
    story << " weekday dates";
    const double gap = rng.uniform(0, 0.1);
    for (Ymd d = start; dates.size() < n; d = nextDay(d)) {
      if (weekdayOf(d) < 5 && !rng.chance(gap)) dates.push_back(yyyymmdd(d));
    }
  } else if (kind == 3) {
    story << " calendar-day dates";
    for (Ymd d = start; dates.size() < n; d = nextDay(d)) dates.push_back(yyyymmdd(d));
  } else if (kind == 4) {
    story << " partly unsorted dates";
    dates = encodeDates(weekdaysFrom(start, n));
    // Up to n/4 + 1 random swaps; the n > 1 condition skips swapping for zero or one bar.
    const auto swaps = rng.below(n / 4 + 2);
    for (std::uint64_t k = 0; k < swaps && n > 1; ++k) {
      const auto a = static_cast<std::size_t>(rng.below(n));
      const auto b = static_cast<std::size_t>(rng.below(n));
      std::swap(dates[a], dates[b]);
    }
  } else if (kind == 5) {
    story << " dates with invalid values";
    dates = encodeDates(weekdaysFrom(start, n));
    const std::vector<std::int32_t> odd = {0,        -1,       I32_MIN,   I32_MAX,  20240001, 20241301,
                                           20240100, 20240199, -20240315, 99999999, 1};
    const double rate = rng.uniform(0, 0.5);
    for (std::int32_t& d : dates) {
      // Each replaced date is equally likely to be a listed odd value or any int32.
      if (rng.chance(rate)) d = rng.chance(0.5) ? rng.pick(odd) : rng.anyInt32();
    }
  } else if (kind == 6) {
    // Bars going back and forth between the last day of a month and the
    // first of the next inside one week: far more monthly than weekly
    // closes, the reverse of ordinary data.
    story << " month-end zigzag dates";
    Ymd d = start;
    while (dates.size() < n) {
      while (nextDay(d).day != 1) d = nextDay(d);
      const Ymd first = nextDay(d);
      // A Friday month end and the next 1st fall in different weeks, so only one pair is written;
      // any other month end shares its week with the 1st, and repeating 1 to 4 pairs adds month
      // changes without week changes.
      const bool oneWeek = weekdayOf(d) != 4;  // a Friday ends its week
      const auto pairs = oneWeek ? 1 + rng.below(4) : 1;
      for (std::uint64_t k = 0; k < pairs && dates.size() < n; ++k) {
        dates.push_back(yyyymmdd(d));
        if (dates.size() < n) dates.push_back(yyyymmdd(first));
      }
      // Continuing from the 1st makes the next search find the end of that month.
      d = first;
    }
  } else {
    story << " descending or constant dates";
    const bool constant = rng.chance(0.5);
    const std::vector<std::int32_t> forward = encodeDates(weekdaysFrom(start, n));
    // Constant series repeat the first date; otherwise the ascending list is reversed, so dates
    // strictly descend. With n = 0 the loop never reads front().
    for (std::size_t i = 0; i < n; ++i) dates.push_back(constant ? forward.front() : forward[n - 1 - i]);
  }
  return dates;
}

void drawPrices(Rng& rng, Series& s, std::size_t n, std::ostringstream& story) {
  // Price levels span 10^-3 to 10^6, so both tiny and large magnitudes reach the kernels.
  const double scale = std::pow(10.0, rng.uniform(-3, 6));
  const double drift = rng.uniform(-0.002, 0.002);
  const double vol = rng.uniform(0, 0.05);
  const bool flatBars = rng.chance(0.05);
  double price = scale;
  for (std::size_t i = 0; i < n; ++i) {
    // 3% of bars repeat the previous close, giving flat stretches.
    if (!rng.chance(0.03)) price *= 1.0 + drift + rng.uniform(-vol, vol);
    s.close.push_back(price);
    double high = flatBars ? price : price * (1.0 + rng.uniform(0, 0.03));
    double low = flatBars ? price : price * (1.0 - rng.uniform(0, 0.03));
    // 1% of bars get high below low.
    if (rng.chance(0.01)) std::swap(high, low);
    s.high.push_back(high);
    s.low.push_back(low);
    s.volume.push_back(rng.chance(0.02) ? 0.0 : std::floor(rng.uniform(0, 1e7)));
  }
  // Empty series and 45% of the others keep ordinary prices only.
  if (n == 0 || rng.chance(0.45)) return;

  const std::vector<double> odd = {NaN, -NaN, Inf, -Inf, 0.0, -0.0, -1.0, -scale, 1e308, 5e-324, -1e308};
  const auto holes = 1 + rng.below(10);
  story << " with " << holes << " odd prices at";
  for (std::uint64_t k = 0; k < holes; ++k) {
    // Bias towards the most recent bars, where the gate and windows look.
    const std::size_t at = rng.chance(0.5) ? n - 1 - static_cast<std::size_t>(rng.below(std::min<std::size_t>(n, 80)))
                                           : static_cast<std::size_t>(rng.below(n));
    const double v = rng.pick(odd);
    // Each odd value lands in one of the four fields, chosen uniformly, and its position is
    // recorded in the story.
    switch (rng.below(4)) {
      case 0:
        s.close[at] = v;
        story << " close[" << at << "]";
        break;
      case 1:
        s.high[at] = v;
        story << " high[" << at << "]";
        break;
      case 2:
        s.low[at] = v;
        story << " low[" << at << "]";
        break;
      default:
        s.volume[at] = v;
        story << " volume[" << at << "]";
        break;
    }
  }
}

// 40% ordinary counts (1 to 50 for period lengths, otherwise 1 to n, or 1 when n is at most 1);
// the rest hit zero, negatives, int32 extremes, any int32, n, n - 1, just past n, 1 to 3, and
// longer periods or counts of 250 to 260.
std::int32_t drawCount(Rng& rng, std::int32_t n, bool periodLike) {
  const double u = rng.unit();
  if (u < 0.40) return periodLike ? rng.between(1, 50) : rng.between(1, n > 1 ? n : 1);
  if (u < 0.48) return 0;
  if (u < 0.55) return rng.between(-20, -1);
  if (u < 0.60) return I32_MIN;
  if (u < 0.65) return I32_MAX;
  if (u < 0.70) return rng.anyInt32();
  if (u < 0.75) return n;
  if (u < 0.80) return n - 1;
  if (u < 0.85) return n + rng.between(1, 10);
  if (u < 0.92) return rng.between(1, 3);
  return periodLike ? rng.between(51, 400) : rng.between(250, 260);
}

// Lookbacks cover 0 to n, 253, n and n + 1, negatives, extremes, any int32, and n minus up to 70,
// which is negative for short series.
std::int32_t drawLookback(Rng& rng, std::int32_t n) {
  const double u = rng.unit();
  if (u < 0.40) return rng.between(0, n);
  if (u < 0.52) return 253;
  if (u < 0.60) return n;
  if (u < 0.64) return n + 1;
  if (u < 0.70) return rng.between(-50, -1);
  if (u < 0.75) return I32_MIN;
  if (u < 0.78) return I32_MAX;
  if (u < 0.82) return rng.anyInt32();
  return n - rng.between(0, 70);
}

std::int32_t drawPriorExtra(Rng& rng, std::int32_t n, std::int32_t lookback) {
  const double u = rng.unit();
  if (u < 0.35) return 63;
  if (u < 0.55) return rng.between(-n, n);
  if (u < 0.62) return 0;
  if (u < 0.68) return I32_MIN;
  if (u < 0.74) return I32_MAX;
  // Negating through uint32 makes lookback plus this value 0 modulo 2^32: a lookback of 253 gives
  // -253, and I32_MIN gives I32_MIN.
  if (u < 0.80) return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(lookback));  // sum wraps to 0
  if (u < 0.86) return rng.anyInt32();
  // A sum right around n, computed with wrap-around like the sum itself.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) - static_cast<std::uint32_t>(lookback) +
                                   static_cast<std::uint32_t>(rng.between(-2, 2)));
}

// All draws come from one Rng in a fixed order, so the seed alone rebuilds the case; the prior
// extra is drawn after the lookback because it depends on it.
Generated generate(std::uint64_t seed) {
  Rng rng(seed);
  Generated g;
  std::ostringstream story;
  const std::size_t n = drawLength(rng);
  story << "seed " << seed << ": " << n << " bars,";
  g.series.dates = drawDates(rng, n, story);
  drawPrices(rng, g.series, n, story);
  const auto bars = static_cast<std::int32_t>(n);
  Params& p = g.params;
  p[PARAM_LOOKBACK_BARS] = drawLookback(rng, bars);
  p[PARAM_PRIOR_EXTRA_BARS] = drawPriorExtra(rng, bars, p[PARAM_LOOKBACK_BARS]);
  p[PARAM_HIGH_WINDOW] = drawCount(rng, bars, false);
  p[PARAM_VOLUME_WINDOW] = drawCount(rng, bars, false);
  p[PARAM_EMA_PERIOD_A] = drawCount(rng, bars, true);
  p[PARAM_EMA_PERIOD_B] = drawCount(rng, bars, true);
  p[PARAM_EMA_PERIOD_C] = drawCount(rng, bars, true);
  p[PARAM_RSI_PERIOD] = drawCount(rng, bars, true);
  p[PARAM_ADX_PERIOD] = drawCount(rng, bars, true);
  story << "; " << describeParams(p);
  g.story = story.str();
  return g;
}

// Slot by slot: equal bit for bit, any NaN matching any NaN.
::testing::AssertionResult sameRecord(const Record& a, const Record& b) {
  // Lists every differing slot rather than stopping at the first, using sameValue so that two NaNs
  // compare equal.
  std::ostringstream problems;
  for (std::size_t slot = 0; slot < a.size(); ++slot) {
    if (!sameValue(a[slot], b[slot])) {
      problems << "\n  slot " << slot << " (" << slotName(slot) << "): " << describe(a[slot]) << " vs "
               << describe(b[slot]);
    }
  }
  const std::string text = problems.str();
  if (text.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << text;
}

TEST(RecordDifferential, SinglePassMatchesKernelByKernel) {
  constexpr int cases = 400;
  int statusCount[3] = {0, 0, 0};
  int priorSet = 0;
  int weeklyNumber = 0;
  int monthlyNumber = 0;
  int longSeries = 0;
  int moreMonthsThanWeeks = 0;
  for (int k = 0; k < cases; ++k) {
    // 400 consecutive seeds from 0x5eed0000, the seed being the first thing in each story.
    const Generated g = generate(0x5eed0000u + static_cast<std::uint64_t>(k));
    const ExpectedRecord expected = expectedRecord(g.series, g.params);

    // Starting from outOfMemory means a run that never writes its status fails the done check.
    EvaluateStatus singleStatus = EvaluateStatus::outOfMemory;
    EvaluateStatus kernelStatus = EvaluateStatus::outOfMemory;
    const Record single = runEvaluation(evaluateRecord, g.series, g.params, &singleStatus);
    const Record byKernels = runEvaluation(evaluateRecordByKernels, g.series, g.params, &kernelStatus);

    ASSERT_EQ(singleStatus, EvaluateStatus::done) << g.story;
    ASSERT_EQ(kernelStatus, EvaluateStatus::done) << g.story;
    ASSERT_TRUE(sameRecord(single, byKernels)) << g.story;
    ASSERT_TRUE(matchesExpected(single, expected)) << g.story;
    ASSERT_TRUE(matchesExpected(byKernels, expected)) << g.story;

    // The status slot holds 0, 1 or 2, used as the tally index; the messages below read them as
    // success, short history and bad prices.
    const double status = expected.value[SLOT_STATUS];
    ++statusCount[static_cast<int>(status)];
    if (status == STATUS_OK) {
      if (expected.set[SLOT_MOMENTUM_PRIOR]) ++priorSet;
      if (!std::isnan(expected.value[SLOT_RSI_WEEKLY])) ++weeklyNumber;
      if (!std::isnan(expected.value[SLOT_RSI_MONTHLY])) ++monthlyNumber;
      if (g.series.n() > 5200) ++longSeries;
      // Counts runs of equal keys among neighbouring dates, which is the number of elements the
      // period series hold.
      const auto runs = [&g](auto keyOf) {
        int count = 0;
        for (std::size_t i = 0; i < g.series.dates.size(); ++i) {
          if (i == 0 || keyOf(g.series.dates[i]) != keyOf(g.series.dates[i - 1])) ++count;
        }
        return count;
      };
      const int weeks = runs([](std::int32_t d) { return weekKey(d); });
      const int months = runs([](std::int32_t d) { return monthKey(d); });
      // Counts successful records whose dates give more months than weeks while the weekly closes
      // still outnumber a positive RSI period.
      if (months > weeks && weeks > g.params[PARAM_RSI_PERIOD] && g.params[PARAM_RSI_PERIOD] >= 1) {
        ++moreMonthsThanWeeks;
      }
    }
  }
  // The generator must keep reaching every branch.
  EXPECT_GE(statusCount[0], cases * 2 / 5) << "too few successful records";
  EXPECT_GE(statusCount[1], cases / 20) << "too few short histories";
  EXPECT_GE(statusCount[2], cases / 20) << "too few bad prices";
  EXPECT_GE(priorSet, cases / 10);
  EXPECT_GE(weeklyNumber, cases / 10);
  EXPECT_GE(monthlyNumber, cases / 20);
  EXPECT_GE(longSeries, 3);
  EXPECT_GE(moreMonthsThanWeeks, 5) << "too few records with both period RSIs and more months than weeks";
  // Prints the tallies even on success, showing how far each floor is from being reached.
  std::printf(
      "statuses 0/1/2: %d/%d/%d, prior score set: %d, weekly RSI: %d, monthly RSI: %d, long series: %d, "
      "more months than weeks: %d\n",
      statusCount[0], statusCount[1], statusCount[2], priorSet, weeklyNumber, monthlyNumber, longSeries,
      moreMonthsThanWeeks);
}

// The same over hand-picked parameter vectors on one ordinary series, so
// that every extreme value meets every slot at least once.
TEST(RecordDifferential, ExtremeParameterGrid) {
  // One 700-bar series; the values include int32 extremes, zero, small periods, 253 and 316, and
  // 699 to 701 around the bar count.
  const Series s = walkSeries(700, 70);
  const std::vector<std::int32_t> values = {I32_MIN, I32_MIN + 1, -253, -1,  0,   1,           2,      14,
                                            253,     316,         699,  700, 701, I32_MAX - 1, I32_MAX};
  for (std::size_t slot = 0; slot < PARAM_COUNT; ++slot) {
    for (const std::int32_t v : values) {
      // Only one slot departs from the defaults at a time, so each of the 15 values meets every
      // slot; EXPECT keeps the grid running after a failure.
      Params p = defaultParams(253);
      p[slot] = v;
      const ExpectedRecord expected = expectedRecord(s, p);
      const Record single = runEvaluation(evaluateRecord, s, p);
      const Record byKernels = runEvaluation(evaluateRecordByKernels, s, p);
      EXPECT_TRUE(sameRecord(single, byKernels)) << describeParams(p);
      EXPECT_TRUE(matchesExpected(single, expected)) << describeParams(p);
    }
  }
}

}  // namespace
}  // namespace velmorant_test
