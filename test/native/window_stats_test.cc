// averageDollarVolume and highestHigh over the most recent bars.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "indicators/indicators.h"
#include "test_support.h"

namespace velmorant_test {
namespace {

using velmorant::averageDollarVolume;
using velmorant::DOLLAR_VOLUME_SCALE;
using velmorant::HIGH_FLOOR;
using velmorant::highestHigh;
using velmorant::HighestHigh;

// ---------------------------------------------------------------------------
// Average traded value: (sum of close * volume over w bars / w) / 1e7.

double advReference(const std::vector<double>& close, const std::vector<double>& volume, std::int32_t window) {
  // The count comes from close; volume is indexed with the same bounds, so it must be at least as
  // long.
  const auto n = static_cast<std::int32_t>(close.size());
  // A negative window stays negative here; only the upper end is clamped to n.
  const std::int32_t w = window < n ? window : n;
  double sum = 0.0;
  // When w <= 0 the loop is skipped and sum stays +0.0. Then 0 / 0 gives NaN for w = 0, and 0 /
  // negative gives -0.0, which the scale division keeps. An empty series follows the same path,
  // since w becomes min(window, 0).
  if (w > 0) {
    for (std::int32_t i = n - w; i < n; ++i) {
      // Products are added oldest to newest, one at a time; the addition order decides the rounded
      // bits.
      sum = sum + close[static_cast<std::size_t>(i)] * volume[static_cast<std::size_t>(i)];
    }
  }
  // The mean is divided by 1e7 only after the count division. Example: six bars of 10 * 2e6 sum to
  // 1.2e8, giving a mean of 2e7 and then 2.
  return (sum / static_cast<double>(w)) / 10000000.0;
}

double advOf(const std::vector<double>& close, const std::vector<double>& volume, std::int32_t window) {
  return averageDollarVolume(close.data(), volume.data(), static_cast<std::int32_t>(close.size()), window);
}

struct AdvCase {
  const char* name;
  std::vector<double> close;
  std::vector<double> volume;
  std::int32_t window;
  double expected;
};

// Each bar of tens with twoMillions is worth 2e7, so any window from 1 to 6 gives 2. oneToFour
// with tenMillions gives products 1e7..4e7, so window 2 averages 3e7 and 4e7 to 3.5.
const std::vector<double> tens(6, 10.0);
const std::vector<double> twoMillions(6, 2e6);
const std::vector<double> oneToFour = {1, 2, 3, 4};
const std::vector<double> tenMillions(4, 1e7);

// A NaN volume matters only when its bar falls inside the window.
const AdvCase advCases[] = {
    AdvCase{"TenTimesTwoMillionWholeSeries", tens, twoMillions, 6, 2},
    AdvCase{"TenTimesTwoMillionPartOfSeries", tens, twoMillions, 3, 2},
    AdvCase{"WindowOne", oneToFour, tenMillions, 1, 4},
    AdvCase{"WindowTwo", oneToFour, tenMillions, 2, 3.5},
    AdvCase{"WindowLargerThanSeries", oneToFour, tenMillions, 10, 2.5},
    AdvCase{"WindowInt32Max", oneToFour, tenMillions, I32_MAX, 2.5},
    AdvCase{"WindowZeroIsZeroOverZero", oneToFour, tenMillions, 0, NaN},
    AdvCase{"WindowMinus1IsNegativeZero", oneToFour, tenMillions, -1, -0.0},
    AdvCase{"WindowMinus300IsNegativeZero", oneToFour, tenMillions, -300, -0.0},
    AdvCase{"WindowInt32MinIsNegativeZero", oneToFour, tenMillions, I32_MIN, -0.0},
    AdvCase{"NaNVolumeInWindow", {1, 2, 3}, {1e7, NaN, 1e7}, 2, NaN},
    AdvCase{"NaNVolumeOutsideWindow", {1, 2, 3}, {NaN, 1e7, 1e7}, 2, 2.5},
};

TEST(AverageDollarVolume, TableOfExactValues) {
  for (const AdvCase& c : advCases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME_DOUBLE(advOf(c.close, c.volume, c.window), c.expected);
  }
}

// EXPECT_EQ treats -0.0 as equal to 0.0, so signbit is needed to see the sign.
TEST(AverageDollarVolume, NegativeWindowHasTheSignBitSet) {
  for (const std::int32_t window : {-1, -2, -1000, I32_MIN}) {
    const double r = advOf(oneToFour, tenMillions, window);
    EXPECT_EQ(r, 0.0);
    EXPECT_TRUE(std::signbit(r)) << "window " << window;
  }
}

// A zero count with null pointers must read nothing. A non-negative window yields 0 / 0; a
// negative one yields -0.0.
TEST(AverageDollarVolume, EmptySeriesReadsNothing) {
  for (const std::int32_t window : {0, 1, 20, I32_MAX}) {
    EXPECT_SAME_DOUBLE(averageDollarVolume(nullptr, nullptr, 0, window), NaN) << "window " << window;
  }
  for (const std::int32_t window : {-1, I32_MIN}) {
    EXPECT_SAME_DOUBLE(averageDollarVolume(nullptr, nullptr, 0, window), -0.0) << "window " << window;
  }
}

TEST(AverageDollarVolume, MatchesDefinitionBitForBitOnRandomSeries) {
  Rng rng(10000000);
  const std::vector<std::int32_t> windows = {1, 2, 5, 20, 21, 50, 63, 252, 1000, 0, -1, I32_MIN, I32_MAX};
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = static_cast<std::size_t>(rng.below(500));
    std::vector<double> close(n);
    std::vector<double> volume(n);
    for (std::size_t i = 0; i < n; ++i) {
      close[i] = rng.uniform(0.5, 900);
      // Volumes are whole numbers, like share counts.
      volume[i] = std::floor(rng.uniform(0, 5e7));
    }
    // In 30% of rounds the window is drawn around the series length, from -5 to n + 5, to hit
    // clamping edges. The other rounds pick from fixed values, including the 32-bit extremes.
    const std::int32_t window = rng.chance(0.3) ? rng.between(-5, static_cast<std::int32_t>(n) + 5) : rng.pick(windows);
    EXPECT_SAME_DOUBLE(advOf(close, volume, window), advReference(close, volume, window))
        << "round " << round << " window " << window;
  }
}

// The mean is divided by the scale, not the sum by w * scale or by the scale
// first.
TEST(AverageDollarVolume, DividesByCountThenByScale) {
  Rng rng(17);
  int distinguished = 0;
  for (int attempt = 0; attempt < 100000 && distinguished < 5; ++attempt) {
    const std::size_t n = 3 + static_cast<std::size_t>(rng.below(10));
    std::vector<double> close(n);
    std::vector<double> volume(n);
    for (std::size_t i = 0; i < n; ++i) {
      close[i] = rng.uniform(1, 100);
      volume[i] = rng.uniform(1e5, 1e7);
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum = sum + close[i] * volume[i];
    const double w = static_cast<double>(n);
    // exact uses the same order as advReference; the other two are rearrangements that can round
    // differently.
    const double exact = (sum / w) / DOLLAR_VOLUME_SCALE;
    const double scaleFirst = (sum / DOLLAR_VOLUME_SCALE) / w;
    const double oneDivision = sum / (w * DOLLAR_VOLUME_SCALE);
    // Only series where at least one rearrangement differs from exact are counted.
    if (bitsOf(exact) == bitsOf(scaleFirst) && bitsOf(exact) == bitsOf(oneDivision)) continue;
    ++distinguished;
    // A window of n covers the whole series, matching the sum above.
    EXPECT_SAME_DOUBLE(advOf(close, volume, static_cast<std::int32_t>(n)), exact);
  }
  // Fails if fewer than five distinguishing series turn up in the attempt budget.
  EXPECT_EQ(distinguished, 5);
}

// ---------------------------------------------------------------------------
// Highest high and the bar where it first occurs.

struct HighCase {
  const char* name;
  std::vector<double> high;
  std::int32_t window;
  double value;
  // A double, so that indexes past the 32-bit range, from extreme negative windows, stay exact.
  double index;
};

// Bars 297 and 298 tie at 9, so a window of 4 must report the older bar, 297. A window of 5
// reaches bar 295, one of the older bars at 50.
std::vector<double> lastFourOf300() {
  std::vector<double> high(300, 50.0);  // older bars are higher but outside the window
  high[296] = 5;
  high[297] = 9;
  high[298] = 9;
  high[299] = 3;
  return high;
}

// With no bars in the window, the index is count - window: 300 - 0 = 300, and 3 - (-3) = 6. When
// no value in the window beats HIGH_FLOOR (NaN, -Inf, or the very low values), the value stays
// HIGH_FLOOR and the index stays at the window start, 1 here.
const HighCase highCases[] = {
    HighCase{"LastFourOf300", lastFourOf300(), 4, 9, 297},
    HighCase{"LastFiveOf300", lastFourOf300(), 5, 50, 295},
    HighCase{"WholeSeriesOldestOfEqualHighsWins", lastFourOf300(), 300, 50, 0},
    HighCase{"WindowZero", lastFourOf300(), 0, HIGH_FLOOR, 300},
    HighCase{"WindowMinus3", {1, 2, 3}, -3, HIGH_FLOOR, 6},
    HighCase{"WindowLargerThanSeries", {4, 8, 6}, 10, 8, 1},
    HighCase{"WindowInt32Max", {4, 8, 6}, I32_MAX, 8, 1},
    HighCase{"EqualHighsOldestWins", {1, 9, 9}, 3, 9, 1},
    HighCase{"NaNNeverWins", {NaN, 2, NaN}, 3, 2, 1},
    HighCase{"AllNaNWindow", {7, NaN, NaN, NaN}, 3, HIGH_FLOOR, 1},
    HighCase{"AllMinusInfinityWindow", {7, -Inf, -Inf}, 2, HIGH_FLOOR, 1},
    HighCase{"BelowFloorWindow", {7, -1e301, -Inf, -1e300}, 3, HIGH_FLOOR, 1},
    HighCase{"JustAboveFloor", {-1e300, -9e299}, 2, -9e299, 1},
    HighCase{"PlusInfinityWins", {1, Inf, Inf}, 3, Inf, 1},
    HighCase{"NegativeHighs", {-5, -3, -4}, 3, -3, 1},
};

TEST(HighestHigh, TableOfValuesAndIndexes) {
  for (const HighCase& c : highCases) {
    SCOPED_TRACE(c.name);
    const HighestHigh h = highestHigh(c.high.data(), static_cast<std::int32_t>(c.high.size()), c.window);
    EXPECT_SAME_DOUBLE(h.value, c.value);
    EXPECT_SAME_DOUBLE(h.index, c.index);
  }
}

// The extreme windows must not lead to a read outside the series; run under
// the sanitizer build, the exact-size vectors make any stray read fatal.
TEST(HighestHigh, ExtremeWindowsStayInsideTheSeries) {
  const std::vector<double> high = {3, 1, 4, 1, 5};
  const auto n = static_cast<std::int32_t>(high.size());

  const HighestHigh all = highestHigh(high.data(), n, I32_MAX);
  EXPECT_SAME_DOUBLE(all.value, 5);
  EXPECT_SAME_DOUBLE(all.index, 4);

  // For I32_MIN the index is 5 + 2147483648 = 2147483653. That does not fit in 32 bits, which is
  // why the difference is taken in 64 bits.
  const HighestHigh none = highestHigh(high.data(), n, I32_MIN);
  EXPECT_SAME_DOUBLE(none.value, HIGH_FLOOR);
  // count - window, with the subtraction done in 64 bits.
  EXPECT_SAME_DOUBLE(none.index, static_cast<double>(static_cast<std::int64_t>(n) - std::int64_t{I32_MIN}));
  EXPECT_SAME_DOUBLE(none.index, 2147483653.0);

  // For I32_MIN + 1 the index is 5 + 2147483647 = 2147483652.
  const HighestHigh almost = highestHigh(high.data(), n, I32_MIN + 1);
  EXPECT_SAME_DOUBLE(almost.value, HIGH_FLOOR);
  EXPECT_SAME_DOUBLE(almost.index, 2147483652.0);
}

// With zero bars the window clamps to 0, so the index is 0 - 0 = 0.
TEST(HighestHigh, EmptySeriesReadsNothing) {
  for (const std::int32_t window : {0, 1, 252, I32_MAX}) {
    const HighestHigh h = highestHigh(nullptr, 0, window);
    EXPECT_SAME_DOUBLE(h.value, HIGH_FLOOR);
    EXPECT_SAME_DOUBLE(h.index, 0);
  }
}

TEST(HighestHigh, MatchesDefinitionOnRandomSeries) {
  Rng rng(300);
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = 1 + static_cast<std::size_t>(rng.below(400));
    std::vector<double> high(n);
    for (double& x : high) {
      // Coarse values so that ties are common.
      x = std::floor(rng.uniform(0, 40));
      if (rng.chance(0.03)) x = NaN;
    }
    const auto count = static_cast<std::int32_t>(n);
    // Windows run from -3 to count + 3, covering negative, zero and oversized windows.
    const std::int32_t window = rng.between(-3, count + 3);
    const std::int32_t m = window < count ? window : count;
    double best = HIGH_FLOOR;
    // The index starts at the window start, count - m, and is kept when nothing beats the floor.
    std::int64_t index = std::int64_t{count} - m;
    if (m > 0) {
      for (std::int32_t i = count - m; i < count; ++i) {
        // The strict > keeps the oldest of equal highs, and a NaN never wins because the
        // comparison is false.
        if (high[static_cast<std::size_t>(i)] > best) {
          best = high[static_cast<std::size_t>(i)];
          index = i;
        }
      }
    }
    const HighestHigh h = highestHigh(high.data(), count, window);
    EXPECT_SAME_DOUBLE(h.value, best) << "round " << round << " window " << window;
    EXPECT_SAME_DOUBLE(h.index, static_cast<double>(index)) << "round " << round << " window " << window;
  }
}

}  // namespace
}  // namespace velmorant_test
