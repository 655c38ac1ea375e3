// periodCloses: one close per Saturday-to-Friday week and per calendar
// month, each the close of the period's last bar; keys compared with the
// previous bar's only.
#include "calendar/period_closes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "failing_allocations.h"
#include "test_support.h"

namespace velmorant_test {
namespace {

using velmorant::MonthlyCloses;
using velmorant::periodCloses;
using velmorant::WeeklyCloses;

// Holds the outcome of one periodCloses call: the success flag, copies of both series and whether
// each had left its inline storage; the copies outlive the series objects built inside reduce.
struct Reduced {
  bool ok;
  std::vector<double> weekly;
  std::vector<double> monthly;
  bool weeklyOnHeap;
  bool monthlyOnHeap;
};

// Runs periodCloses on fresh WeeklyCloses and MonthlyCloses and copies out their contents and heap
// state even when ok is false, so a failed run can still be inspected; the bar count is narrowed
// to int32 for the call.
Reduced reduce(const std::vector<std::int32_t>& dates, const std::vector<double>& close) {
  WeeklyCloses weekly;
  MonthlyCloses monthly;
  Reduced r{};
  r.ok = periodCloses(dates.data(), close.data(), static_cast<std::int32_t>(dates.size()), weekly, monthly);
  r.weekly.assign(weekly.data(), weekly.data() + weekly.size());
  r.monthly.assign(monthly.data(), monthly.data() + monthly.size());
  r.weeklyOnHeap = weekly.onHeap();
  r.monthlyOnHeap = monthly.onHeap();
  return r;
}

// Closes 1, 2, 3, ... make each expected element the 1-based index of the bar whose close it
// holds: weekly {5, 6} means the first week ends at bar 5 and the second at bar 6.
std::vector<double> countingCloses(std::size_t n) {
  std::vector<double> close(n);
  for (std::size_t i = 0; i < n; ++i) close[i] = static_cast<double>(i + 1);
  return close;
}

// ASSERT_EQ inside a void helper returns from this helper only, so the calling test carries on
// after a size mismatch; the element checks use EXPECT, so every differing index is reported.
void expectSameSeries(const std::vector<double>& actual, const std::vector<double>& expected, const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_SAME_DOUBLE(actual[i], expected[i]) << what << " element " << i;
}

// Dates with closes 1, 2, 3, ... in bar order.
struct PeriodCase {
  const char* name;
  std::vector<std::int32_t> dates;
  std::vector<double> weekly;
  std::vector<double> monthly;
};

// A week is decided by its neighbour only: in FridayThursdayFridayAfterEarlierWeeks, bars 5 to 7
// (Jan 12, 11, 12) all fall in the week ending Jan 12, giving {4, 7}; in
// FridayNextFridayFirstFridayAgain, going back to an earlier week opens a new element, giving {1,
// 2, 3}.
const PeriodCase periodCases[] = {
    PeriodCase{"Empty", {}, {}, {}},
    PeriodCase{"SingleBar", {20240315}, {1}, {1}},
    PeriodCase{"MondayToFridayThenMonday", {20240108, 20240109, 20240110, 20240111, 20240112, 20240115}, {5, 6}, {6}},
    PeriodCase{"SaturdayJoinsFollowingWeek", {20240112, 20240113, 20240115}, {1, 3}, {3}},
    PeriodCase{"SundayJoinsFollowingWeek", {20240112, 20240114, 20240116}, {1, 3}, {3}},
    PeriodCase{"WeekendThenFridaySameWeek", {20240113, 20240114, 20240119}, {3}, {3}},
    PeriodCase{"FridayThenNextFriday", {20240112, 20240119}, {1, 2}, {2}},
    PeriodCase{"MonthEnd", {20240130, 20240131, 20240201}, {3}, {2, 3}},
    PeriodCase{"LeapDayMonthEnd", {20240228, 20240229, 20240301}, {3}, {2, 3}},
    PeriodCase{"LastFridayOfYearThenFirstTradingDay", {20231229, 20240102}, {1, 2}, {1, 2}},
    PeriodCase{"NewYearOnSaturday", {20211231, 20220101, 20220103}, {1, 3}, {1, 3}},
    PeriodCase{"FridayThursdayFridayAfterEarlierWeeks",
               {20240102, 20240103, 20240104, 20240105, 20240112, 20240111, 20240112},
               {4, 7},
               {7}},
    PeriodCase{"FridayNextFridayFirstFridayAgain", {20240112, 20240119, 20240112}, {1, 2, 3}, {3}},
    PeriodCase{"MonthComingBack", {20240131, 20240201, 20240131}, {3}, {1, 2, 3}},
    PeriodCase{"BeforeEpoch", {19691226, 19691227, 19700102}, {1, 3}, {2, 3}},
    PeriodCase{"EpochWeekBoundary", {19700101, 19700102, 19700103, 19700109, 19700110}, {2, 4, 5}, {5}},
    PeriodCase{"SameInvalidDate", {0, 0, 0}, {3}, {3}},
    PeriodCase{"DescendingYears", {20240105, 20230106, 20220107}, {1, 2, 3}, {1, 2, 3}},
};

// SCOPED_TRACE tags every failure inside the loop body with the case name, because the cases share
// one test.
TEST(PeriodCloses, TableOfReductions) {
  for (const PeriodCase& c : periodCases) {
    SCOPED_TRACE(c.name);
    const Reduced r = reduce(c.dates, countingCloses(c.dates.size()));
    EXPECT_TRUE(r.ok);
    expectSameSeries(r.weekly, c.weekly, "weekly");
    expectSameSeries(r.monthly, c.monthly, "monthly");
  }
}

// Expected reduction computed from the test calendar: a week is named by the
// Friday that ends it, a month by its year and month.
struct Expected {
  std::vector<double> weekly;
  std::vector<double> monthly;
};

// Moves forward a day at a time until weekdayOf reports 4, the Friday, so Saturday and Sunday map
// to the following Friday and a Friday maps to itself, which gives Saturday-to-Friday weeks.
std::int32_t endingFriday(Ymd d) {
  while (weekdayOf(d) != 4) d = nextDay(d);
  return yyyymmdd(d);
}

// Reference reduction from the calendar values rather than the library's keys: a bar overwrites
// the last element when it shares the week or month of the previous bar and appends otherwise; the
// first bar always appends, so back() always has an element to overwrite.
Expected expectedFor(const std::vector<Ymd>& days, const std::vector<double>& close) {
  Expected e;
  for (std::size_t i = 0; i < days.size(); ++i) {
    const bool sameWeek = i > 0 && endingFriday(days[i]) == endingFriday(days[i - 1]);
    const bool sameMonth = i > 0 && days[i].year == days[i - 1].year && days[i].month == days[i - 1].month;
    if (sameWeek) {
      e.weekly.back() = close[i];
    } else {
      e.weekly.push_back(close[i]);
    }
    if (sameMonth) {
      e.monthly.back() = close[i];
    } else {
      e.monthly.push_back(close[i]);
    }
  }
  return e;
}

// 20000 weekdays from Monday 1950-01-02 are exactly 4000 full Monday-to-Friday weeks, hence 4000
// weekly closes; the 28000 calendar days span about 76 years, over 900 months. The test expects
// both series to be long enough to leave inline storage.
TEST(PeriodCloses, LongSeriesMovesToHeapAndKeepsEveryElement) {
  const std::vector<Ymd> days = weekdaysFrom(Ymd{1950, 1, 2}, 20000);
  Rng rng(20000);
  std::vector<double> close(days.size());
  for (double& x : close) x = rng.uniform(1, 1000);
  const Reduced r = reduce(encodeDates(days), close);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.weeklyOnHeap);
  EXPECT_TRUE(r.monthlyOnHeap);
  const Expected e = expectedFor(days, close);
  EXPECT_EQ(r.weekly.size(), 4000u);
  EXPECT_GT(r.monthly.size(), 900u);
  expectSameSeries(r.weekly, e.weekly, "weekly");
  expectSameSeries(r.monthly, e.monthly, "monthly");
}

// Ascending dates with gaps and the odd weekend bar.
TEST(PeriodCloses, RandomCalendarsMatchTheTestCalendar) {
  // Forty calendars with random start, length, holiday rate and weekend rate; dates are strictly
  // ascending because each step moves forward one day.
  Rng rng(52);
  for (int round = 0; round < 40; ++round) {
    std::vector<Ymd> days;
    // The day is capped at 28 so the start is valid in every month.
    Ymd d{rng.between(1900, 2090), rng.between(1, 12), rng.between(1, 28)};
    // The length can be zero, which exercises the empty reduction.
    const std::size_t n = static_cast<std::size_t>(rng.below(6000));
    const double gapChance = rng.uniform(0, 0.3);
    const double weekendChance = rng.uniform(0, 0.2);
    while (days.size() < n) {
      const bool weekend = weekdayOf(d) >= 5;
      // Weekdays are kept unless dropped with gapChance, and weekend days are kept only with
      // weekendChance.
      if (weekend ? rng.chance(weekendChance) : !rng.chance(gapChance)) days.push_back(d);
      d = nextDay(d);
    }
    std::vector<double> close(n);
    for (double& x : close) x = rng.uniform(1, 100);
    const Reduced r = reduce(encodeDates(days), close);
    ASSERT_TRUE(r.ok);
    const Expected e = expectedFor(days, close);
    expectSameSeries(r.weekly, e.weekly, "weekly");
    expectSameSeries(r.monthly, e.monthly, "monthly");
  }
}

// Any 32-bit values, calendar dates or not, in any order: each element
// follows the keys of weekKey and monthKey, compared with the previous bar's.
// Small steps between neighbours keep many bars in or near the same week and
// month, also across invalid day and month parts (day 0, day 99, month 13).
TEST(PeriodCloses, ArbitraryDatesFollowTheKeys) {
  // The fixed seed makes every round reproducible from the round number in the trace.
  Rng rng(1313);
  const std::vector<std::int32_t> odd = {0,        -1,       1,        I32_MIN,  I32_MAX,   I32_MIN + 1, I32_MAX - 1,
                                         20240100, 20240199, 20240001, 20241301, -20240115, 19700102,    19700103,
                                         -1231,    99999999, 10000,    -10000,   100,       -100};
  for (int round = 0; round < 200; ++round) {
    const std::size_t n = 1 + static_cast<std::size_t>(rng.below(700));
    std::vector<std::int32_t> dates(n);
    // The running date is 64-bit so the additive steps below can leave the int32 range without
    // overflowing; such values are reset to 0 before storing.
    std::int64_t date = rng.chance(0.5) ? rng.pick(odd) : rng.anyInt32();
    for (std::size_t i = 0; i < n; ++i) {
      const double u = rng.unit();
      // About 75% small steps of -3 to 9, 10% steps up to 150 either way, 8% jumps to a listed odd
      // value and 7% to any int32.
      if (u < 0.75) {
        date += rng.between(-3, 9);
      } else if (u < 0.85) {
        date += rng.between(-150, 150);
      } else if (u < 0.93) {
        date = rng.pick(odd);
      } else {
        date = rng.anyInt32();
      }
      if (date > I32_MAX || date < I32_MIN) date = 0;
      dates[i] = static_cast<std::int32_t>(date);
    }
    std::vector<double> close(n);
    for (double& x : close) x = rng.uniform(1, 100);

    std::vector<double> weekly;
    std::vector<double> monthly;
    // The expectation is built from the library's own weekKey and monthKey, so this test checks
    // that periodCloses follows those keys, whatever they make of invalid values.
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0 && velmorant::weekKey(dates[i]) == velmorant::weekKey(dates[i - 1])) {
        weekly.back() = close[i];
      } else {
        weekly.push_back(close[i]);
      }
      if (i > 0 && velmorant::monthKey(dates[i]) == velmorant::monthKey(dates[i - 1])) {
        monthly.back() = close[i];
      } else {
        monthly.push_back(close[i]);
      }
    }
    const Reduced r = reduce(dates, close);
    ASSERT_TRUE(r.ok);
    // Traces only the checks after it, which are the comparisons for this round.
    SCOPED_TRACE(::testing::Message() << "round " << round);
    expectSameSeries(r.weekly, weekly, "weekly");
    expectSameSeries(r.monthly, monthly, "monthly");
    // Stops at the first failing round so one fault does not repeat across all 200 rounds.
    if (HasFailure()) return;
  }
}

// A default series starts with its inline capacity; put's second argument chooses between
// overwriting the last element (true) and appending (false), so three puts leave two elements, the
// first being 2.5.
TEST(CloseSeries, AppendsOverwritesAndGrows) {
  WeeklyCloses s;
  const std::size_t inlineCapacity = s.capacity();
  EXPECT_FALSE(s.onHeap());
  EXPECT_EQ(s.size(), 0u);
  ASSERT_TRUE(s.put(1.5, false));
  ASSERT_TRUE(s.put(2.5, true));  // overwrites
  ASSERT_TRUE(s.put(-0.0, false));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_SAME_DOUBLE(s.data()[0], 2.5);
  // Checking -0.0 confirms the stored value keeps its sign bit.
  EXPECT_SAME_DOUBLE(s.data()[1], -0.0);
  // Appending ten elements past the inline capacity forces the move to the heap; the checks after
  // it confirm the earlier elements survived the move.
  for (std::size_t i = 2; i < inlineCapacity + 10; ++i) ASSERT_TRUE(s.put(static_cast<double>(i), false));
  EXPECT_TRUE(s.onHeap());
  ASSERT_EQ(s.size(), inlineCapacity + 10);
  EXPECT_SAME_DOUBLE(s.data()[0], 2.5);
  EXPECT_SAME_DOUBLE(s.data()[1], -0.0);
  for (std::size_t i = 2; i < s.size(); ++i) ASSERT_SAME_DOUBLE(s.data()[i], static_cast<double>(i));
}

#ifdef VELMORANT_FAULT_INJECTION

// Confirms that no test left the switch on; every FailingAllocations resets it when destroyed.
TEST(PeriodClosesFault, SwitchIsOffByDefault) { EXPECT_FALSE(velmorant::failPeriodAllocations()); }

// The same long input fails while the switch is on and succeeds after the guard's scope ends, so
// the failure comes from the switch and does not persist.
TEST(PeriodClosesFault, SeriesNeedingTheHeapFails) {
  const std::vector<Ymd> days = weekdaysFrom(Ymd{1950, 1, 2}, 20000);
  const std::vector<std::int32_t> dates = encodeDates(days);
  const std::vector<double> close = countingCloses(days.size());
  {
    FailingAllocations failing;
    EXPECT_FALSE(reduce(dates, close).ok);
  }
  EXPECT_TRUE(reduce(dates, close).ok);
}

// 1000 weekdays are 200 weeks and about 48 months, which the test expects to fit inline; with heap
// growth failing, the result must equal the normal run element by element.
TEST(PeriodClosesFault, SeriesFittingInlineSucceeds) {
  const std::vector<Ymd> days = weekdaysFrom(Ymd{2010, 1, 4}, 1000);
  const std::vector<std::int32_t> dates = encodeDates(days);
  const std::vector<double> close = countingCloses(days.size());
  const Reduced normal = reduce(dates, close);
  FailingAllocations failing;
  const Reduced r = reduce(dates, close);
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.weeklyOnHeap);
  EXPECT_FALSE(r.monthlyOnHeap);
  expectSameSeries(r.weekly, normal.weekly, "weekly");
  expectSameSeries(r.monthly, normal.monthly, "monthly");
}

// Dates one `stepDays` apart from Monday 1900-01-01, one bar per period;
// with `extraBarInLastWeek` a last bar on the Tuesday after the last one.
std::vector<std::int32_t> spacedDates(std::size_t periods, int stepDays, bool extraBarInLastWeek) {
  // One bar every stepDays days: with 7 each bar is a new Monday week, and with 31, a step longer
  // than any month, consecutive bars never share a month.
  std::vector<std::int32_t> dates;
  Ymd d{1900, 1, 1};
  Ymd last = d;
  for (std::size_t i = 0; i < periods; ++i) {
    dates.push_back(yyyymmdd(d));
    last = d;
    for (int k = 0; k < stepDays; ++k) d = nextDay(d);
  }
  // The day after the last bar is in the same week and month, so it only overwrites the final
  // elements.
  if (extraBarInLastWeek) dates.push_back(yyyymmdd(nextDay(last)));
  return dates;
}

// The reservation fits inline but the series outgrows it during the scan:
// one bar per week (or per month) up to one past the inline capacity.
TEST(PeriodClosesFault, GrowthDuringTheScanFails) {
  // Default-constructed series report their inline capacity before any growth.
  const std::size_t weeklyInline = WeeklyCloses().capacity();
  const std::size_t monthlyInline = MonthlyCloses().capacity();
  struct Shape {
    const char* name;
    std::size_t periods;  // bars, one per period
    int stepDays;
    bool fits;
  };
  const Shape shapes[] = {
      {"one bar a week, full", weeklyInline, 7, true},
      {"one bar a week, one too many", weeklyInline + 1, 7, false},
      {"one bar a month, full", monthlyInline, 31, true},
      {"one bar a month, one too many", monthlyInline + 1, 31, false},
  };
  for (const Shape& s : shapes) {
    const std::vector<std::int32_t> dates = spacedDates(s.periods, s.stepDays, false);
    const std::vector<double> close = countingCloses(dates.size());
    const Reduced normal = reduce(dates, close);
    ASSERT_TRUE(normal.ok) << s.name;
    // Checks that the chosen spacing really makes the weekly or the monthly series reach the
    // intended length before faults are turned on.
    ASSERT_TRUE(normal.weekly.size() == s.periods || normal.monthly.size() == s.periods) << s.name;
    // Declared inside the loop body, so the switch is reset before the next shape's normal run.
    FailingAllocations failing;
    EXPECT_EQ(reduce(dates, close).ok, s.fits) << s.name;
  }
}

// A bar that only overwrites the last element of a full series needs no
// room, so the reduction must not depend on growing.
TEST(PeriodClosesFault, OverwritingTheLastElementOfAFullSeriesNeedsNoGrowth) {
  // The extra Tuesday bar overwrites the last of exactly weeklyInline weekly closes; success with
  // growth failing shows the overwrite does not ask for room.
  const std::size_t weeklyInline = WeeklyCloses().capacity();
  const std::vector<std::int32_t> dates = spacedDates(weeklyInline, 7, true);
  const std::vector<double> close = countingCloses(dates.size());
  const Reduced normal = reduce(dates, close);
  ASSERT_TRUE(normal.ok);
  ASSERT_EQ(normal.weekly.size(), weeklyInline);
  FailingAllocations failing;
  EXPECT_TRUE(reduce(dates, close).ok);
}

#endif  // VELMORANT_FAULT_INJECTION

}  // namespace
}  // namespace velmorant_test
