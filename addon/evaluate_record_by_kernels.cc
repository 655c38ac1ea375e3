/*
 * Computes the symbol record one indicator at a time: openRecord fills every slot with NaN and
 * applies the history gate, then momentum, the three EMAs, the window statistics, daily RSI and
 * ADX each run as a whole-series kernel over the bars, and the weekly and monthly RSI run over
 * period closes built first.
 */
#include "addon/evaluate_record_by_kernels.h"

#include "addon/fill_momentum.h"
#include "addon/open_record.h"
#include "addon/symbol_record.h"
#include "calendar/period_closes.h"
#include "indicators/indicators.h"

namespace velmorant {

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
  // Building the period closes is the only step that allocates; if it fails, the slots already
  // written stay set and both period RSI slots remain NaN.
  if (!periodCloses(bars.dates, close, n, weekly, monthly)) return EvaluateStatus::outOfMemory;
  record[SLOT_RSI_WEEKLY] = rsiWilder(weekly.data(), static_cast<std::int32_t>(weekly.size()), rsiPeriod);
  record[SLOT_RSI_MONTHLY] = rsiWilder(monthly.data(), static_cast<std::int32_t>(monthly.size()), rsiPeriod);
  return EvaluateStatus::done;
}

}  // namespace velmorant
