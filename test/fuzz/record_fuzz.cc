// libFuzzer target for the whole record: evaluateRecord (the single pass the
// module runs) against evaluateRecordByKernels (one kernel per slot). Both
// must give the same record bit for bit, any NaN matching any NaN, and the
// record must keep its fixed shape: bar count and last index always set, a
// status of 0, 1 or 2, and slots 1 to 13 untouched unless the status is 0.
//
// When the input asks for it, both are run once more with every heap growth
// of the weekly and monthly closes refused (the fault-injection switch of
// the calendar code), and must fail exactly when a series needs the heap.
//
// Input: the bar count, a date pattern, a price shape and a seed that fill
// the series; a mask and values for the parameter vector; then any number of
// edits, each putting an odd date or price at one bar.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>

#include "addon/evaluate_record.h"
#include "addon/evaluate_record_by_kernels.h"
#include "addon/symbol_record.h"
#include "calendar/period_closes.h"
#include "fuzz_input.h"

using namespace velmorant;
using namespace velmorant_fuzz;

namespace {

constexpr std::uint64_t QUIET_NAN_BITS = 0x7FF8000000000000ULL;

struct Civil {
  std::int32_t y;
  std::int32_t m;
  std::int32_t d;
};

std::int32_t daysIn(std::int32_t y, std::int32_t m) {
  static constexpr std::int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m != 2) return days[m - 1];
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return leap ? 29 : 28;
}

void nextDay(Civil& c) {
  if (++c.d > daysIn(c.y, c.m)) {
    c.d = 1;
    if (++c.m > 12) {
      c.m = 1;
      ++c.y;
    }
  }
}

void nextMonth(Civil& c, std::int32_t day) {
  if (++c.m > 12) {
    c.m = 1;
    ++c.y;
  }
  c.d = day < daysIn(c.y, c.m) ? day : daysIn(c.y, c.m);
}

// 0 for Sunday, 6 for Saturday; 1970-01-01 was a Thursday.
std::int32_t weekday(const Civil& c) {
  const std::int64_t days = daysFromCivil(c.y, c.m, c.d);
  return static_cast<std::int32_t>(((days % 7) + 7 + 4) % 7);
}

std::int32_t yyyymmdd(const Civil& c) { return c.y * 10000 + c.m * 100 + c.d; }

void fillDates(ExactArray<std::int32_t>& dates, std::size_t n, std::uint8_t pattern, Mix& mix) {
  Civil c{1900 + static_cast<std::int32_t>(mix.below(180)), 1 + static_cast<std::int32_t>(mix.below(12)),
          1 + static_cast<std::int32_t>(mix.below(28))};
  const std::int32_t monthDay = c.d;
  for (std::size_t i = 0; i < n; ++i) {
    switch (pattern % 9) {
      case 0:
      case 1:
      case 2:  // trading days
        do nextDay(c);
        while (weekday(c) == 0 || weekday(c) == 6);
        break;
      case 3:  // every day
        nextDay(c);
        break;
      case 4:  // weekly
        for (int k = 0; k < 7; ++k) nextDay(c);
        break;
      case 5:  // monthly
        nextMonth(c, monthDay);
        break;
      case 6:  // irregular gaps
        for (std::uint32_t k = 1 + mix.below(40); k > 0; --k) nextDay(c);
        break;
      default:  // the same date throughout, or any 32-bit values
        break;
    }
    dates[i] = pattern % 9 == 8 ? static_cast<std::int32_t>(mix.next()) : yyyymmdd(c);
  }
}

void fillPrices(ExactArray<double>& high, ExactArray<double>& low, ExactArray<double>& close,
                ExactArray<double>& volume, std::size_t n, std::uint8_t shape, Mix& mix) {
  double price = 5.0 + 200.0 * mix.unit();
  const double scale = shape % 6 == 4 ? 1e-300 : shape % 6 == 5 ? 1e295 : 1.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (shape % 6 == 2) {
      price = 20.0;
    } else if (shape % 6 == 3) {
      price = 0.5 + 1000.0 * mix.unit();
    } else {
      price *= 1.0 + (mix.unit() - 0.5) * 0.06;
      if (price < 0.01) price = 0.01 + mix.unit();
    }
    close[i] = price * scale;
    high[i] = price * (1.0 + 0.03 * mix.unit()) * scale;
    low[i] = price * (1.0 - 0.03 * mix.unit()) * scale;
    volume[i] = 1e5 + 5e6 * mix.unit();
  }
}

std::int32_t oddDate(FuzzInput& in) {
  static constexpr std::int32_t dates[] = {0,        -1,       1,        101,       10000,     -100,     20231301,
                                           20230100, 20230132, 20230001, 99999999,  19000229,  20000229, -20230115,
                                           I32_MIN,  I32_MAX,  2147483600, 19700102, 19700103, -20231301};
  const std::uint8_t selector = in.byte();
  if (selector < 128) return dates[selector % (sizeof(dates) / sizeof(dates[0]))];
  return in.i32();
}

void report(const char* what, std::int32_t n, const std::int32_t* params, const double* fast, const double* plain) {
  std::fprintf(stderr, "record fuzz: %s; %d bars, params", what, n);
  for (int k = 0; k < PARAM_COUNT; ++k) std::fprintf(stderr, " %d", params[k]);
  std::fprintf(stderr, "\n");
  for (int k = 0; k < RECORD_SLOTS; ++k) {
    std::fprintf(stderr, "  slot %2d  single pass %-24.17g by kernels %.17g\n", k, fast[k], plain[k]);
  }
  failed(what);
}

// Both evaluations again with every heap growth of the close series refused:
// they must fail exactly when a series outgrows its inline buffer (its
// reservation or its final length is larger), and otherwise give the same
// record as before. Whatever they obtained is released either way; the
// fuzzer's leak check sees it otherwise.
void checkRefusedGrowth(const BarSeries& bars, const std::int32_t* params, const double* expected) {
  WeeklyCloses weekly;
  MonthlyCloses monthly;
  FUZZ_CHECK(periodCloses(bars.dates, bars.close, bars.n, weekly, monthly));
  WeeklyCloses weeklyInline;
  MonthlyCloses monthlyInline;
  const bool needsHeap = std::max(weeklyReserve(bars.n), weekly.size()) > weeklyInline.capacity() ||
                         std::max(monthlyReserve(bars.n), monthly.size()) > monthlyInline.capacity();
  double fast[RECORD_SLOTS];
  double plain[RECORD_SLOTS];
  setFailPeriodAllocations(true);
  const EvaluateStatus fastStatus = evaluateRecord(bars, params, fast);
  const EvaluateStatus plainStatus = evaluateRecordByKernels(bars, params, plain);
  setFailPeriodAllocations(false);
  const EvaluateStatus wanted = needsHeap ? EvaluateStatus::outOfMemory : EvaluateStatus::done;
  if (fastStatus != wanted) report("single pass with growth refused: wrong outcome", bars.n, params, fast, expected);
  if (plainStatus != wanted) report("by kernels with growth refused: wrong outcome", bars.n, params, plain, expected);
  if (needsHeap) return;
  for (int k = 0; k < RECORD_SLOTS; ++k) {
    if (!sameValue(fast[k], expected[k]) || !sameValue(plain[k], expected[k])) {
      report("growth refused but not needed, and the record changed", bars.n, params, fast, expected);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t lengthKind = in.byte();
  std::size_t n;
  if (lengthKind < 16) {
    n = in.byte() % 300u;
  } else if (lengthKind < 224) {
    n = 253u + in.u16() % 1500u;
  } else {
    // Long enough for the weekly and monthly closes to move to the heap.
    n = in.u16() % 16384u;
  }
  const std::uint8_t datePattern = in.byte();
  const std::uint8_t priceShape = in.byte();
  // Its top bit: evaluate once more with every heap growth refused.
  const bool refuseGrowth = (priceShape & 0x80) != 0;
  Mix mix(in.u64());

  ExactArray<std::int32_t> params(PARAM_COUNT);
  const std::uint16_t mask = in.u16();
  for (int k = 0; k < PARAM_COUNT; ++k) {
    params[static_cast<std::size_t>(k)] = (mask >> k) & 1 ? in.period(static_cast<std::int32_t>(n)) : DEFAULT_PARAMS[k];
  }

  ExactArray<std::int32_t> dates(n);
  ExactArray<double> high(n);
  ExactArray<double> low(n);
  ExactArray<double> close(n);
  ExactArray<double> volume(n);
  fillDates(dates, n, datePattern, mix);
  fillPrices(high, low, close, volume, n, priceShape, mix);
  while (n > 0 && !in.empty()) {
    const std::size_t at = in.u16() % n;
    switch (in.byte() % 5) {
      case 0: dates[at] = oddDate(in); break;
      case 1: high[at] = in.value(); break;
      case 2: low[at] = in.value(); break;
      case 3: close[at] = in.value(); break;
      default: volume[at] = in.value(); break;
    }
  }

  const auto count = static_cast<std::int32_t>(n);
  const BarSeries bars{dates.data(), high.data(), low.data(), close.data(), volume.data(), count};
  double fast[RECORD_SLOTS];
  double plain[RECORD_SLOTS];
  const EvaluateStatus fastStatus = evaluateRecord(bars, params.data(), fast);
  const EvaluateStatus plainStatus = evaluateRecordByKernels(bars, params.data(), plain);
  // Nothing here makes an allocation fail.
  if (fastStatus != EvaluateStatus::done || plainStatus != EvaluateStatus::done) {
    report("an evaluation ran out of memory", count, params.data(), fast, plain);
  }
  for (int k = 0; k < RECORD_SLOTS; ++k) {
    if (!sameValue(fast[k], plain[k])) report("the two evaluations differ", count, params.data(), fast, plain);
  }
  if (fast[SLOT_BAR_COUNT] != static_cast<double>(count) || fast[SLOT_LAST_INDEX] != static_cast<double>(count) - 1.0) {
    report("bar count or last index wrong", count, params.data(), fast, plain);
  }
  const double status = fast[SLOT_STATUS];
  if (status != STATUS_OK && status != STATUS_SHORT_HISTORY && status != STATUS_BAD_PRICE) {
    report("status out of range", count, params.data(), fast, plain);
  }
  if (status != STATUS_OK) {
    for (int k = SLOT_LAST_CLOSE; k <= SLOT_ADX; ++k) {
      if (std::bit_cast<std::uint64_t>(fast[k]) != QUIET_NAN_BITS) {
        report("a slot was set without the success path", count, params.data(), fast, plain);
      }
    }
  }
  if (refuseGrowth && status == STATUS_OK) checkRefusedGrowth(bars, params.data(), fast);
  return 0;
}
