// The symbol record as the tests expect it, assembled slot by slot from the
// public kernels and the calendar keys, plus the comparison of a computed
// record against it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "addon/evaluate_record.h"
#include "addon/evaluate_record_by_kernels.h"
#include "addon/symbol_record.h"
#include "calendar/period_closes.h"
#include "indicators/indicators.h"
#include "test_support.h"

namespace velmorant_test {

using Params = std::array<std::int32_t, velmorant::PARAM_COUNT>;
using Record = std::array<double, velmorant::RECORD_SLOTS>;

// Owns the five bar arrays; each holds exactly n elements unless a test adds
// trailing extras on purpose.
struct Series {
  std::vector<std::int32_t> dates;
  std::vector<double> high;
  std::vector<double> low;
  std::vector<double> close;
  std::vector<double> volume;

  std::int32_t n() const { return static_cast<std::int32_t>(dates.size()); }
  velmorant::BarSeries bars() const {
    return velmorant::BarSeries{dates.data(), high.data(), low.data(), close.data(), volume.data(), n()};
  }
};

// A well-behaved series: weekday dates, a positive random walk of closes,
// highs above and lows below the close, positive volumes.
inline Series walkSeries(std::size_t n, std::uint64_t seed, Ymd start = Ymd{2001, 1, 2}) {
  Rng rng(seed);
  Series s;
  s.dates = encodeDates(weekdaysFrom(start, n));
  double price = rng.uniform(10, 200);
  for (std::size_t i = 0; i < n; ++i) {
    price *= 1.0 + rng.uniform(-0.025, 0.026);
    s.close.push_back(price);
    s.high.push_back(price * (1.0 + rng.uniform(0, 0.02)));
    s.low.push_back(price * (1.0 - rng.uniform(0, 0.02)));
    s.volume.push_back(std::floor(rng.uniform(1e4, 5e6)));
  }
  return s;
}


inline Params defaultParams(std::int32_t lookbackBars = 253) {
  // lookback, prior extra, high window, volume window, EMA A/B/C, RSI, ADX.
  return Params{lookbackBars, 63, 252, 20, 10, 50, 200, 14, 14};
}

struct ExpectedRecord {
  Record value;
  std::array<bool, velmorant::RECORD_SLOTS> set;  // false: must hold the exact NaN fill
};

inline std::int32_t wrappingSum(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Closes of [from, n) with none at or below zero; NaN passes. The window is
// clipped to the series.
inline bool allPositive(const std::vector<double>& close, std::int64_t from, std::int64_t n) {
  for (std::int64_t i = from < 0 ? 0 : from; i < n; ++i) {
    if (close[static_cast<std::size_t>(i)] <= 0) return false;
  }
  return true;
}

// One close per run of equal keys, the run's last.
template <typename KeyOf>
std::vector<double> lastPerRun(const Series& s, KeyOf keyOf) {
  std::vector<double> out;
  for (std::size_t i = 0; i < static_cast<std::size_t>(s.n()); ++i) {
    if (i > 0 && keyOf(s.dates[i]) == keyOf(s.dates[i - 1])) {
      out.back() = s.close[i];
    } else {
      out.push_back(s.close[i]);
    }
  }
  return out;
}

inline ExpectedRecord expectedRecord(const Series& s, const Params& p) {
  using namespace velmorant;
  ExpectedRecord e{};
  e.value.fill(NaN);
  e.set.fill(false);
  const std::int32_t n = s.n();
  auto put = [&e](int slot, double v) {
    e.value[static_cast<std::size_t>(slot)] = v;
    e.set[static_cast<std::size_t>(slot)] = true;
  };
  put(SLOT_BAR_COUNT, n);
  put(SLOT_LAST_INDEX, static_cast<double>(n) - 1.0);

  const std::int32_t lookback = p[PARAM_LOOKBACK_BARS];
  if (n < lookback || n < 253) {
    put(SLOT_STATUS, 1);
    return e;
  }
  const std::int64_t windowStart = lookback > 0 ? std::int64_t{n} - lookback : std::int64_t{n};
  if (s.close[static_cast<std::size_t>(n - 1)] <= 0 || !allPositive(s.close, windowStart, n)) {
    put(SLOT_STATUS, 2);
    return e;
  }
  put(SLOT_STATUS, 0);
  const double* close = s.close.data();
  put(SLOT_LAST_CLOSE, close[n - 1]);

  put(SLOT_MOMENTUM, momentumScore(close, n - 1));
  const std::int32_t sum = wrappingSum(lookback, p[PARAM_PRIOR_EXTRA_BARS]);
  if (n >= sum && n >= 316 && allPositive(s.close, sum > 0 ? std::int64_t{n} - sum : std::int64_t{n}, n)) {
    put(SLOT_MOMENTUM_PRIOR, momentumScore(close, n - 64));
  }

  put(SLOT_EMA_A, emaSeries(close, n, p[PARAM_EMA_PERIOD_A]));
  put(SLOT_EMA_B, emaSeries(close, n, p[PARAM_EMA_PERIOD_B]));
  put(SLOT_EMA_C, emaSeries(close, n, p[PARAM_EMA_PERIOD_C]));
  put(SLOT_AVG_DOLLAR_VOLUME, averageDollarVolume(close, s.volume.data(), n, p[PARAM_VOLUME_WINDOW]));
  const HighestHigh h = highestHigh(s.high.data(), n, p[PARAM_HIGH_WINDOW]);
  put(SLOT_HIGH_MAX, h.value);
  put(SLOT_HIGH_MAX_INDEX, h.index);
  const std::int32_t rsiPeriod = p[PARAM_RSI_PERIOD];
  put(SLOT_RSI_DAILY, rsiWilder(close, n, rsiPeriod));
  put(SLOT_ADX, adxWilder(s.high.data(), s.low.data(), close, n, p[PARAM_ADX_PERIOD]));

  const std::vector<double> weekly = lastPerRun(s, [](std::int32_t d) { return weekKey(d); });
  const std::vector<double> monthly = lastPerRun(s, [](std::int32_t d) { return monthKey(d); });
  put(SLOT_RSI_WEEKLY, rsiWilder(weekly.data(), static_cast<std::int32_t>(weekly.size()), rsiPeriod));
  put(SLOT_RSI_MONTHLY, rsiWilder(monthly.data(), static_cast<std::int32_t>(monthly.size()), rsiPeriod));
  return e;
}

inline const char* slotName(std::size_t slot) {
  static constexpr const char* names[velmorant::RECORD_SLOTS] = {
      "status",  "lastClose",    "emaA",     "emaB",      "emaC",       "momentum", "momentumPrior", "avgDollarVolume",
      "highMax", "highMaxIndex", "rsiDaily", "rsiWeekly", "rsiMonthly", "adx",      "lastIndex",     "barCount"};
  return names[slot];
}

// Set slots: equal bit for bit, any NaN matching any NaN. Unset slots: the
// exact quiet-NaN fill.
inline ::testing::AssertionResult matchesExpected(const Record& actual, const ExpectedRecord& expected) {
  std::ostringstream problems;
  for (std::size_t slot = 0; slot < actual.size(); ++slot) {
    if (expected.set[slot]) {
      if (!sameValue(actual[slot], expected.value[slot])) {
        problems << "\n  slot " << slot << " (" << slotName(slot) << "): got " << describe(actual[slot])
                 << ", expected " << describe(expected.value[slot]);
      }
    } else if (bitsOf(actual[slot]) != QUIET_NAN_BITS) {
      problems << "\n  slot " << slot << " (" << slotName(slot) << "): got " << describe(actual[slot])
               << ", expected the unset fill 0x7ff8000000000000";
    }
  }
  const std::string text = problems.str();
  if (text.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << text;
}

// Runs one evaluation into a record pre-filled with a value no slot should
// keep.
template <typename Evaluate>
Record runEvaluation(Evaluate evaluate, const Series& s, const Params& p, velmorant::EvaluateStatus* status = nullptr) {
  Record r;
  r.fill(-12345.678);
  const velmorant::EvaluateStatus st = evaluate(s.bars(), p.data(), r.data());
  if (status != nullptr) *status = st;
  return r;
}

inline std::string describeParams(const Params& p) {
  std::ostringstream out;
  out << "params [";
  for (std::size_t i = 0; i < p.size(); ++i) out << (i ? ", " : "") << p[i];
  out << "]";
  return out.str();
}

}  // namespace velmorant_test
