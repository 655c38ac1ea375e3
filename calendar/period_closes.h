// Calendar keys for YYYYMMDD dates and the reduction of daily closes to one
// close per week (Saturday to Friday) and per calendar month.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace velmorant {

// Days from 1970-01-01 in the proleptic Gregorian calendar (negative before
// it). Any input, calendar date or not, gives a deterministic result.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day);

struct DateParts {
  std::int32_t year;
  std::int32_t month;
  std::int32_t day;
};

// Splits YYYYMMDD with division truncating toward zero.
inline DateParts splitDate(std::int32_t date) {
  const std::int32_t year = date / 10000;
  const std::int32_t yearMonth = date / 100;
  return DateParts{year, yearMonth - year * 100, date - yearMonth * 100};
}

inline constexpr std::int64_t NO_PERIOD_KEY = std::numeric_limits<std::int64_t>::min();

// Week number floor((days - 2) / 7); week 0 runs from Saturday 1970-01-03 to
// Friday 1970-01-09. Split as days = 7q + r so that no step can overflow,
// whatever day number an invalid date produced.
inline std::int64_t weekKeyFromDays(std::int64_t days) {
  const std::int64_t q = days / 7;
  const std::int64_t r = days % 7 - 2;  // [-8, 4]
  return q + (r >= 0 ? 0 : (r >= -7 ? -1 : -2));
}

std::int64_t weekKey(std::int32_t date);

// year * 12 + month: consecutive calendar months have consecutive keys.
inline std::int64_t monthKey(std::int32_t date) {
  const DateParts p = splitDate(date);
  return static_cast<std::int64_t>(p.year) * 12 + p.month;
}

// A growable series of doubles that lives on the stack until it outgrows
// InlineCapacity elements, then moves to the heap. Growth reports failure by
// returning false instead of throwing; the heap block is freed by the
// destructor on every path.
template <std::size_t InlineCapacity>
class CloseSeries {
 public:
  CloseSeries() = default;
  CloseSeries(const CloseSeries&) = delete;
  CloseSeries& operator=(const CloseSeries&) = delete;
  ~CloseSeries() { releaseHeap(); }

  const double* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool onHeap() const { return data_ != inline_; }

  // Makes room for at least `wanted` elements.
  bool reserve(std::size_t wanted) { return wanted <= capacity_ || moveTo(wanted); }

  // Writes `value` either over the last element (same period) or as a new
  // element; the write itself is branch-free.
  bool put(double value, bool samePeriod) {
    if (size_ == capacity_ && !moveTo(capacity_ * 2)) return false;
    const std::size_t at = size_ - (samePeriod ? 1 : 0);
    data_[at] = value;
    size_ = at + 1;
    return true;
  }

 private:
  bool moveTo(std::size_t newCapacity);
  void releaseHeap();

  double inline_[InlineCapacity];
  double* data_ = inline_;
  std::size_t size_ = 0;
  std::size_t capacity_ = InlineCapacity;
};

// About 19 years of weekly and 42 years of monthly closes fit without the heap.
using WeeklyCloses = CloseSeries<1024>;
using MonthlyCloses = CloseSeries<512>;

// Running boundary tracking for one kind of period.
struct PeriodTracker {
  std::int64_t lastKey = NO_PERIOD_KEY;
  // True when `key` continues the period of the previous bar.
  bool same(std::int64_t key) {
    const bool s = key == lastKey;
    lastKey = key;
    return s;
  }
};

// Week and month keys of successive dates. The day number is recomputed only
// when the year-month part changes: within one month it moves by exactly the
// difference of the day parts (modulo 2^64, which also holds for values that
// are not calendar dates), so most bars cost no calendar arithmetic.
class PeriodKeys {
 public:
  struct Keys {
    std::int64_t week;
    std::int64_t month;
  };

  Keys of(std::int32_t date) {
    const std::int32_t yearMonth = date / 100;
    if (yearMonth != cachedYearMonth_) {
      const std::int32_t year = date / 10000;
      const std::int32_t month = yearMonth - year * 100;
      cachedYearMonth_ = yearMonth;
      dayZero_ = static_cast<std::uint64_t>(daysFromCivil(year, month, 0));
      monthKey_ = static_cast<std::int64_t>(year) * 12 + month;
    }
    const std::int32_t day = date - yearMonth * 100;
    const auto days = static_cast<std::int64_t>(dayZero_ + static_cast<std::uint64_t>(static_cast<std::int64_t>(day)));
    return Keys{weekKeyFromDays(days), monthKey_};
  }

 private:
  // date / 100 never yields INT32_MIN, so the first date always misses.
  std::int32_t cachedYearMonth_ = std::numeric_limits<std::int32_t>::min();
  std::uint64_t dayZero_ = 0;  // day number of day 0 of the cached month
  std::int64_t monthKey_ = 0;
};

// Builds the weekly and monthly close series one bar at a time: a bar whose
// key equals the previous bar's overwrites the last element, any other
// appends. Keys are compared with the previous bar's only, so a key that
// comes back after a different one opens a new element.
class PeriodCloseBuilder {
 public:
  PeriodCloseBuilder(WeeklyCloses& weekly, MonthlyCloses& monthly) : weekly_(weekly), monthly_(monthly) {}

  // Returns false if memory for the series could not be obtained.
  bool add(std::int32_t date, double close) {
    const PeriodKeys::Keys k = keys_.of(date);
    return weekly_.put(close, week_.same(k.week)) && monthly_.put(close, month_.same(k.month));
  }

 private:
  WeeklyCloses& weekly_;
  MonthlyCloses& monthly_;
  PeriodKeys keys_;
  PeriodTracker week_;
  PeriodTracker month_;
};

// Appends one close per week and per month of dates[0..n), each the close of
// the period's last bar. Returns false if memory for the series could not be
// obtained.
bool periodCloses(const std::int32_t* dates, const double* close, std::int32_t n, WeeklyCloses& weekly,
                  MonthlyCloses& monthly);

// Capacity hints reserved before the scan.
inline std::size_t weeklyReserve(std::int32_t n) { return static_cast<std::size_t>(n / 4 + 2); }
inline std::size_t monthlyReserve(std::int32_t n) { return static_cast<std::size_t>(n / 18 + 2); }

#ifdef VELMORANT_FAULT_INJECTION
// Test builds only: when set, every heap growth of a CloseSeries fails.
void setFailPeriodAllocations(bool fail);
bool failPeriodAllocations();
#endif

}  // namespace velmorant
