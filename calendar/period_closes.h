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
  // element. Only an append to a full series grows it.
  bool put(double value, bool samePeriod) {
    if (samePeriod && size_ > 0) {
      data_[size_ - 1] = value;
      return true;
    }
    return append(value);
  }

  bool append(double value) {
    if (size_ == capacity_ && !moveTo(capacity_ * 2)) return false;
    data_[size_++] = value;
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

// Which periods a bar begins: a bar whose week (month) key differs from the
// previous bar's begins a new weekly (monthly) element. The first bar begins
// both.
struct PeriodOpenings {
  bool week;
  bool month;
};

// Follows the week and month keys of the dates one bar at a time. Keys are
// compared with the previous bar's only, so a key that comes back after a
// different one begins a new element.
//
// Most bars fall in the same calendar month as the bar before. The tracker
// keeps the range of date values with the previous bar's year-month part;
// within it the month key cannot change and the day number moves by exactly
// the difference of the day parts, so the week key is a base plus a small
// quotient by 7, and the bar costs no calendar arithmetic and no branch that
// depends on the weekday. Only a bar outside the range recomputes the keys.
class PeriodKeys {
 public:
  PeriodOpenings next(std::int32_t date) {
    const auto offset = static_cast<std::uint64_t>(static_cast<std::int64_t>(date)) - monthLow_;
    if (offset > monthSpan_) return nextInNewMonth(date);
    // Same year-month part as the previous bar, so the same month and the
    // same week base: the week is the same exactly when the quotient is.
    const std::uint32_t quotient = weekQuotient(date);
    const bool sameWeek = quotient == lastQuotient_;
    lastQuotient_ = quotient;
    return PeriodOpenings{!sameWeek, false};
  }

 private:
  // The week key of a date in the current range is floor((D - 2) / 7) for
  // its day number D, written as weekBase + floor((date - quotientOrigin) / 7)
  // with date - quotientOrigin in [0, 204], where the multiply-shift is an
  // exact division by 7.
  std::uint32_t weekQuotient(std::int32_t date) const {
    return ((static_cast<std::uint32_t>(date) - quotientOrigin_) * 9363u) >> 16;
  }

  PeriodOpenings nextInNewMonth(std::int32_t date) {
    // The previous bar's week, before the base moves; none before the first.
    const std::int64_t lastWeek = lastMonth_ == NO_PERIOD_KEY ? NO_PERIOD_KEY : weekBase_ + lastQuotient_;
    const std::int32_t yearMonth = date / 100;
    const std::int32_t year = date / 10000;
    const std::int32_t month = yearMonth - year * 100;
    // Day parts that keep this year-month part: 0..99 for positive dates,
    // -99..0 for negative ones, both for the dates -99..99.
    const std::int32_t dayMin = yearMonth > 0 ? 0 : -99;
    const std::int32_t dayMax = yearMonth < 0 ? 0 : 99;
    const std::int64_t lowDate = static_cast<std::int64_t>(yearMonth) * 100 + dayMin;
    monthLow_ = static_cast<std::uint64_t>(lowDate);
    monthSpan_ = static_cast<std::uint64_t>(dayMax - dayMin);
    // Day number of the lowest date in the range, less the week offset 2,
    // as 7 * weekBase + bias with bias in [0, 6].
    const std::int64_t lowest = daysFromCivil(year, month, dayMin) - 2;
    weekBase_ = weekKeyFromDays(lowest + 2);  // floor(lowest / 7)
    const auto bias = static_cast<std::uint32_t>(lowest - weekBase_ * 7);
    quotientOrigin_ = static_cast<std::uint32_t>(lowDate) - bias;  // modulo 2^32

    const std::uint32_t quotient = weekQuotient(date);
    const std::int64_t week = weekBase_ + quotient;
    const std::int64_t monthKey = static_cast<std::int64_t>(year) * 12 + month;
    const bool sameWeek = week == lastWeek;
    const bool sameMonth = monthKey == lastMonth_;
    lastMonth_ = monthKey;
    lastQuotient_ = quotient;
    return PeriodOpenings{!sameWeek, !sameMonth};
  }

  // Dates whose offset from monthLow is at most monthSpan share the previous
  // bar's year-month part. At first no date does: the offset of any 32-bit
  // date from 2^63 exceeds the span.
  std::uint64_t monthLow_ = std::uint64_t{1} << 63;
  std::uint64_t monthSpan_ = 0;
  std::uint32_t quotientOrigin_ = 0;
  std::uint32_t lastQuotient_ = 0;
  // The previous bar's week key is weekBase + lastQuotient.
  std::int64_t weekBase_ = 0;
  // The previous bar's month key; no date gives NO_PERIOD_KEY.
  std::int64_t lastMonth_ = NO_PERIOD_KEY;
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
