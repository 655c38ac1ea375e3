#include "addon/evaluate_record.h"

#include "addon/symbol_record.h"
#include "calendar/period_closes.h"
#include "indicators/indicators.h"

namespace velmorant {

// Sets up the record and applies the history gate. Returns true when the
// success path should run.
bool openRecord(const BarSeries& bars, const std::int32_t* params, double* record) {
  const std::int32_t n = bars.n;
  for (int slot = 0; slot < RECORD_SLOTS; ++slot) record[slot] = kNaN;
  record[SLOT_BAR_COUNT] = static_cast<double>(n);
  record[SLOT_LAST_INDEX] = static_cast<double>(n) - 1.0;

  const std::int32_t lookback = params[PARAM_LOOKBACK_BARS];
  if (n < lookback || n < MIN_HISTORY_BARS) {
    record[SLOT_STATUS] = STATUS_SHORT_HISTORY;
    return false;
  }
  // A close at or below zero (not NaN) at the last bar or inside the last
  // `lookback` bars; lookback <= n here, so the window starts at bar >= 0.
  bool bad = bars.close[n - 1] <= 0;
  for (std::int32_t i = lookback > 0 ? n - lookback : n; i < n && !bad; ++i) bad = bars.close[i] <= 0;
  if (bad) {
    record[SLOT_STATUS] = STATUS_BAD_PRICE;
    return false;
  }
  record[SLOT_STATUS] = STATUS_OK;
  record[SLOT_LAST_CLOSE] = bars.close[n - 1];
  return true;
}

namespace {

// Whether the score 63 bars before the last one may be computed: enough bars
// for lookbackBars + priorExtraBars (summed with 32-bit wrap-around), for the
// oldest bar it reads, and no close at or below zero in that window.
bool priorScoreAvailable(const BarSeries& bars, const std::int32_t* params) {
  const std::int32_t n = bars.n;
  const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(params[PARAM_LOOKBACK_BARS]) +
                                             static_cast<std::uint32_t>(params[PARAM_PRIOR_EXTRA_BARS]));
  if (n < sum || n < MIN_PRIOR_BARS) return false;
  for (std::int32_t i = sum > 0 ? n - sum : n; i < n; ++i) {
    if (bars.close[i] <= 0) return false;
  }
  return true;
}

}  // namespace

void fillMomentum(const BarSeries& bars, const std::int32_t* params, double* record) {
  const std::int32_t last = bars.n - 1;
  record[SLOT_MOMENTUM] = momentumScore(bars.close, last);
  if (priorScoreAvailable(bars, params)) record[SLOT_MOMENTUM_PRIOR] = momentumScore(bars.close, last - MOMENTUM_HORIZON);
}

EvaluateStatus evaluateRecordByKernels(const BarSeries& bars, const std::int32_t* params, double* record) {
  if (!openRecord(bars, params, record)) return EvaluateStatus::done;
  const std::int32_t n = bars.n;
  const double* close = bars.close;

  fillMomentum(bars, params, record);

  record[SLOT_EMA_A] = emaSeries(close, n, params[PARAM_EMA_PERIOD_A]);
  record[SLOT_EMA_B] = emaSeries(close, n, params[PARAM_EMA_PERIOD_B]);
  record[SLOT_EMA_C] = emaSeries(close, n, params[PARAM_EMA_PERIOD_C]);

  record[SLOT_AVG_DOLLAR_VOLUME] = averageDollarVolume(close, bars.volume, n, params[PARAM_VOLUME_WINDOW]);
  const HighestHigh high = highestHigh(bars.high, n, params[PARAM_HIGH_WINDOW]);
  record[SLOT_HIGH_MAX] = high.value;
  record[SLOT_HIGH_MAX_INDEX] = high.index;

  const std::int32_t rsiPeriod = params[PARAM_RSI_PERIOD];
  record[SLOT_RSI_DAILY] = rsiWilder(close, n, rsiPeriod);
  record[SLOT_ADX] = adxWilder(bars.high, bars.low, close, n, params[PARAM_ADX_PERIOD]);

  WeeklyCloses weekly;
  MonthlyCloses monthly;
  if (!periodCloses(bars.dates, close, n, weekly, monthly)) return EvaluateStatus::outOfMemory;
  record[SLOT_RSI_WEEKLY] = rsiWilder(weekly.data(), static_cast<std::int32_t>(weekly.size()), rsiPeriod);
  record[SLOT_RSI_MONTHLY] = rsiWilder(monthly.data(), static_cast<std::int32_t>(monthly.size()), rsiPeriod);
  return EvaluateStatus::done;
}

}  // namespace velmorant
