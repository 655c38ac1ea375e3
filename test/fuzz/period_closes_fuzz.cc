// libFuzzer target for periodCloses: any 32-bit values as dates, any doubles
// as closes. The weekly and monthly series must match a plain bar-by-bar
// reduction written with weekKey and monthKey, element for element and bit
// for bit, however the builder's month-range shortcut and the growth from
// the inline buffers to the heap go.
//
// Input: a layout byte; then either (date, close) pairs in full, or a first
// date followed by one signed step per bar (a step of -128 reads a full
// date instead), each bar's close being its index or a value from the input.
#include <cstdint>
#include <cstring>
#include <vector>

#include "calendar/period_closes.h"
#include "fuzz_input.h"

using namespace velmorant;
using namespace velmorant_fuzz;

namespace {

struct Bars {
  std::vector<std::int32_t> dates;
  std::vector<double> close;
};

Bars readBars(FuzzInput& in) {
  Bars bars;
  const std::uint8_t layout = in.byte();
  if ((layout & 1) != 0) {
    while (!in.empty()) {
      bars.dates.push_back(in.i32());
      bars.close.push_back(in.value());
    }
    return bars;
  }
  // Steps in date-number units: days, and across month and year ends into
  // day and month numbers no calendar has.
  std::uint32_t date = (layout & 2) != 0 ? in.u32() : 19000101u + 37u * in.u16();
  const bool closesFromInput = (layout & 4) != 0;
  while (!in.empty()) {
    const auto step = static_cast<std::int8_t>(in.byte());
    if (step == -128) {
      date = in.u32();
    } else {
      date += static_cast<std::uint32_t>(static_cast<std::int32_t>(step));  // modulo 2^32
    }
    bars.dates.push_back(static_cast<std::int32_t>(date));
    bars.close.push_back(closesFromInput ? in.value() : static_cast<double>(bars.close.size()));
  }
  return bars;
}

// One close per run of equal keys, compared with the previous bar's only.
void plainReduction(const Bars& bars, std::vector<double>& weekly, std::vector<double>& monthly) {
  std::int64_t lastWeek = NO_PERIOD_KEY;
  std::int64_t lastMonth = NO_PERIOD_KEY;
  for (std::size_t l = 0; l < bars.dates.size(); ++l) {
    const std::int64_t w = weekKey(bars.dates[l]);
    const std::int64_t m = monthKey(bars.dates[l]);
    FUZZ_CHECK(w != NO_PERIOD_KEY && m != NO_PERIOD_KEY);
    if (l > 0 && w == lastWeek) {
      weekly.back() = bars.close[l];
    } else {
      weekly.push_back(bars.close[l]);
    }
    if (l > 0 && m == lastMonth) {
      monthly.back() = bars.close[l];
    } else {
      monthly.push_back(bars.close[l]);
    }
    lastWeek = w;
    lastMonth = m;
  }
}

template <typename Series>
bool sameSeries(const Series& series, const std::vector<double>& expected) {
  return series.size() == expected.size() &&
         (expected.empty() || std::memcmp(series.data(), expected.data(), expected.size() * sizeof(double)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const Bars bars = readBars(in);
  const std::size_t n = bars.dates.size();

  // The bars in blocks of exactly n elements.
  ExactArray<std::int32_t> dates(n);
  ExactArray<double> close(n);
  for (std::size_t i = 0; i < n; ++i) {
    dates[i] = bars.dates[i];
    close[i] = bars.close[i];
  }

  WeeklyCloses weekly;
  MonthlyCloses monthly;
  FUZZ_CHECK(periodCloses(dates.data(), close.data(), static_cast<std::int32_t>(n), weekly, monthly));

  std::vector<double> expectedWeekly;
  std::vector<double> expectedMonthly;
  plainReduction(bars, expectedWeekly, expectedMonthly);
  FUZZ_CHECK(sameSeries(weekly, expectedWeekly));
  FUZZ_CHECK(sameSeries(monthly, expectedMonthly));
  FUZZ_CHECK(weekly.capacity() >= weekly.size() && monthly.capacity() >= monthly.size());
  return 0;
}
