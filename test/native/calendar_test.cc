// Date decoding and the day, week and month numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "calendar/period_closes.h"
#include "test_support.h"

namespace velmorant_test {
namespace {

using velmorant::DateParts;
using velmorant::daysFromCivil;
using velmorant::monthKey;
using velmorant::splitDate;
using velmorant::weekKey;

struct CivilCase {
  std::int64_t year;
  std::int64_t month;
  std::int64_t day;
  std::int64_t days;
};

const CivilCase civilCases[] = {
    CivilCase{1970, 1, 1, 0},           CivilCase{1970, 1, 2, 1},         CivilCase{1969, 12, 31, -1},
    CivilCase{2000, 2, 29, 11016},      CivilCase{2000, 3, 1, 11017},     CivilCase{2024, 2, 29, 19782},
    CivilCase{2038, 1, 19, 24855},      CivilCase{1901, 12, 13, -24856},  CivilCase{1900, 2, 28, -25509},
    CivilCase{1900, 3, 1, -25508},      CivilCase{1600, 2, 29, -135081},  CivilCase{1600, 3, 1, -135080},
    CivilCase{1582, 10, 15, -141427},   CivilCase{2400, 2, 29, 157113},   CivilCase{1, 1, 1, -719162},
    CivilCase{0, 1, 1, -719528},        CivilCase{0, 2, 29, -719469},     CivilCase{0, 3, 1, -719468},
    CivilCase{-1, 12, 31, -719529},     CivilCase{-1, 1, 1, -719893},     CivilCase{-400, 1, 1, -865625},
    CivilCase{-4713, 11, 24, -2440588}, CivilCase{9999, 12, 31, 2932896},
};

TEST(Calendar, DaysFromCivilKnownDayNumbers) {
  for (const CivilCase& c : civilCases) {
    EXPECT_EQ(daysFromCivil(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
  }
}

// Every day from 1890 to 2110: the day number grows by one, the week number
// by one exactly on Saturdays, the month number by one exactly on the 1st.
TEST(Calendar, ConsecutiveDaysAdvanceTheKeys) {
  Ymd d{1890, 1, 1};
  std::int32_t date = yyyymmdd(d);
  std::int64_t days = daysFromCivil(d.year, d.month, d.day);
  std::int64_t week = weekKey(date);
  std::int64_t month = monthKey(date);
  while (d.year <= 2110) {
    const Ymd next = nextDay(d);
    const std::int32_t nextDate = yyyymmdd(next);
    const std::int64_t nextDays = daysFromCivil(next.year, next.month, next.day);
    const std::int64_t nextWeek = weekKey(nextDate);
    const std::int64_t nextMonth = monthKey(nextDate);
    ASSERT_EQ(nextDays, days + 1) << nextDate;
    ASSERT_EQ(nextWeek, week + (weekdayOf(next) == 5 ? 1 : 0)) << nextDate;
    ASSERT_EQ(nextMonth, month + (next.day == 1 ? 1 : 0)) << nextDate;
    d = next;
    days = nextDays;
    week = nextWeek;
    month = nextMonth;
  }
}

// The calendar repeats every 400 years (146097 days), before year 1 too.
TEST(Calendar, FourHundredYearCycle) {
  for (std::int64_t year = -2400; year <= 2400; year += 37) {
    for (std::int64_t month = 1; month <= 12; ++month) {
      for (const std::int64_t day : {1, 15, 28}) {
        EXPECT_EQ(daysFromCivil(year + 400, month, day) - daysFromCivil(year, month, day), 146097)
            << year << "-" << month << "-" << day;
      }
    }
  }
}

TEST(Calendar, TestCalendarAgreesOnWeekdays) {
  EXPECT_EQ(weekdayOf(Ymd{1970, 1, 1}), 3);   // Thursday
  EXPECT_EQ(weekdayOf(Ymd{1970, 1, 3}), 5);   // Saturday
  EXPECT_EQ(weekdayOf(Ymd{2000, 1, 1}), 5);   // Saturday
  EXPECT_EQ(weekdayOf(Ymd{2024, 3, 18}), 0);  // Monday
}

struct KeyCase {
  std::int32_t date;
  std::int64_t key;
};

const KeyCase weekCases[] = {
    KeyCase{19700101, -1},  // Thursday
    KeyCase{19700102, -1},  // Friday
    KeyCase{19700103, 0},   // Saturday: week 0 starts
    KeyCase{19700104, 0},
    KeyCase{19700105, 0},
    KeyCase{19700106, 0},
    KeyCase{19700107, 0},
    KeyCase{19700108, 0},
    KeyCase{19700109, 0},  // Friday: week 0 ends
    KeyCase{19700110, 1},
    KeyCase{19691226, -2},  // Friday before 1970
    KeyCase{19691227, -1},  // Saturday
    KeyCase{19691228, -1},  // Sunday
    KeyCase{19691231, -1},  // Wednesday
    // days 11017 (Wednesday 2000-03-01): floor(11015 / 7).
    KeyCase{20000301, 1573},
    // days -25509 (Wednesday 1900-02-28): floor(-25511 / 7).
    KeyCase{19000228, -3645},
    // 2932896 (Friday 9999-12-31).
    KeyCase{99991231, 418984},
};

TEST(WeekKey, KnownWeeks) {
  for (const KeyCase& c : weekCases) {
    EXPECT_EQ(weekKey(c.date), c.key) << c.date;
  }
}

// A Saturday or Sunday belongs to the week of the following Monday to Friday.
TEST(WeekKey, WeekendJoinsTheFollowingWeek) {
  struct Week {
    Ymd friday;
  };
  const Week weeks[] = {
      {{2024, 1, 12}}, {{2021, 12, 31}}, {{1999, 12, 31}}, {{1969, 12, 26}},
      {{1900, 3, 2}},  {{2000, 2, 25}},  {{2024, 2, 23}},
  };
  for (const Week& w : weeks) {
    ASSERT_EQ(weekdayOf(w.friday), 4);
    const Ymd saturday = nextDay(w.friday);
    const Ymd sunday = nextDay(saturday);
    Ymd day = nextDay(sunday);
    const std::int64_t fridayKey = weekKey(yyyymmdd(w.friday));
    EXPECT_EQ(weekKey(yyyymmdd(saturday)), fridayKey + 1) << yyyymmdd(saturday);
    EXPECT_EQ(weekKey(yyyymmdd(sunday)), fridayKey + 1) << yyyymmdd(sunday);
    for (int i = 0; i < 5; ++i, day = nextDay(day)) {
      EXPECT_EQ(weekKey(yyyymmdd(day)), fridayKey + 1) << yyyymmdd(day);
    }
    EXPECT_EQ(weekKey(yyyymmdd(day)), fridayKey + 2) << yyyymmdd(day);  // the next Saturday
  }
}

TEST(WeekKey, YearBoundaries) {
  // Friday 2021-12-31 and Saturday 2022-01-01 are in different weeks;
  // Saturday 2022-01-01 and Monday 2022-01-03 share one.
  EXPECT_EQ(weekKey(20220101), weekKey(20211231) + 1);
  EXPECT_EQ(weekKey(20220103), weekKey(20220101));
  // Friday 2023-12-29 and Tuesday 2024-01-02.
  EXPECT_EQ(weekKey(20240102), weekKey(20231229) + 1);
  // Wednesday 2025-12-31 and Thursday 2026-01-01 share a week.
  EXPECT_EQ(weekKey(20260101), weekKey(20251231));
}

const KeyCase monthCases[] = {
    KeyCase{19700101, 1970 * 12 + 1},
    KeyCase{19700131, 1970 * 12 + 1},
    KeyCase{19700201, 1970 * 12 + 2},
    KeyCase{19991231, 24000},
    KeyCase{20000101, 24001},
    KeyCase{20240229, 2024 * 12 + 2},
    KeyCase{20240301, 2024 * 12 + 3},
    KeyCase{101, 1},    // year 0, January
    KeyCase{1231, 12},  // year 0, December
    // year 1, January
    KeyCase{10101, 13},
};

TEST(MonthKey, KnownMonths) {
  for (const KeyCase& c : monthCases) {
    EXPECT_EQ(monthKey(c.date), c.key) << c.date;
  }
}

struct SplitCase {
  std::int32_t date;
  DateParts parts;
};

const SplitCase splitCases[] = {
    SplitCase{20240315, {2024, 3, 15}}, SplitCase{19700101, {1970, 1, 1}},    SplitCase{0, {0, 0, 0}},
    SplitCase{101, {0, 1, 1}},          SplitCase{20241399, {2024, 13, 99}},  SplitCase{-20240315, {-2024, -3, -15}},
    SplitCase{-1, {0, 0, -1}},          SplitCase{I32_MAX, {214748, 36, 47}}, SplitCase{I32_MIN, {-214748, -36, -48}},
};

TEST(Calendar, SplitDateTruncates) {
  for (const SplitCase& c : splitCases) {
    const DateParts p = splitDate(c.date);
    EXPECT_EQ(p.year, c.parts.year) << c.date;
    EXPECT_EQ(p.month, c.parts.month) << c.date;
    EXPECT_EQ(p.day, c.parts.day) << c.date;
  }
}

// Values that are not calendar dates still get keys, the same ones each time.
TEST(Calendar, InvalidDatesAreDeterministic) {
  const std::int32_t dates[] = {0,        -1,       I32_MIN,  I32_MAX,  I32_MIN + 1, I32_MAX - 1, 20240001,
                                20241301, 20240100, 20240199, 20240231, 99999999,    -19700101,   1,
                                100,      99,       -99,      20249999, -20241301,   123456789,   -987654321};
  for (const std::int32_t date : dates) {
    const DateParts p = splitDate(date);
    EXPECT_EQ(weekKey(date), weekKey(date)) << date;
    EXPECT_EQ(monthKey(date), monthKey(date)) << date;
    EXPECT_EQ(daysFromCivil(p.year, p.month, p.day), daysFromCivil(p.year, p.month, p.day)) << date;
  }
  // Odd parts given directly, over the whole range a 32-bit date can split
  // into (years within +-214748, months and days within +-99).
  for (const std::int64_t year : {-214748, -1, 0, 2024, 214748}) {
    for (const std::int64_t month : {-99, -13, -1, 0, 13, 99}) {
      for (const std::int64_t day : {-99, -1, 0, 32, 99}) {
        EXPECT_EQ(daysFromCivil(year, month, day), daysFromCivil(year, month, day))
            << year << " " << month << " " << day;
      }
    }
  }
}

}  // namespace
}  // namespace velmorant_test
