// The record's indicators in one forward pass over the bars.
//
// Each indicator is a loop-carried dependency chain (the RSI smoothing is a
// multiply, an add and a divide per bar); run one after another they leave
// the core waiting on each chain in turn. Advancing all of them in the same
// loop lets the independent chains overlap, so the longest one sets the pace.
// Every chain is driven by the same step functions as the whole-series
// kernels, in the same element order, so the values are bit-identical.
#include "addon/evaluate_record.h"
#include "addon/symbol_record.h"
#include "calendar/period_closes.h"
#include "indicators/indicators.h"

namespace velmorant {

namespace {

struct PassState {
  EmaState emaA;
  EmaState emaB;
  EmaState emaC;
  RsiState rsi;
  AdxState adx;
  double volumeSum;
  double highBest;
  std::int64_t highIndex;
};

struct PassInputs {
  const double* high;
  const double* low;
  const double* close;
  const double* volume;
  std::int32_t volumeStart;  // first bar of the traded-value window (n when empty)
  std::int32_t highStart;    // first bar of the highest-high window (n when empty)
};

// The window statistics for bar i: branch-free selects, so that the window
// edges cost no mispredicted branch. Outside the traded-value window the sum
// adds +0.0 to +0.0, which leaves it exactly as if the bar were skipped.
inline void windowStep(PassState& s, const PassInputs& in, std::int32_t i) {
  const bool inVolume = i >= in.volumeStart;
  const double traded = in.close[i] * in.volume[i];
  s.volumeSum = s.volumeSum + (inVolume ? traded : 0.0);
  const double h = in.high[i];
  const bool better = i >= in.highStart && h > s.highBest;
  s.highBest = better ? h : s.highBest;
  s.highIndex = better ? i : s.highIndex;
}

enum class RsiPhase { none, seeding, smoothing };

// Bars [from, to) with 1 <= from: every chain advances by one bar.
template <RsiPhase phase>
inline bool runBars(PassState& state, const PassInputs& in, PeriodCloseBuilder& periods, const std::int32_t* dates,
                    std::int32_t from, std::int32_t to) {
  // A local copy whose address never escapes stays in registers; through the
  // reference every chain would pass through memory on every bar.
  PassState s = state;
  const double* close = in.close;
  bool ok = true;
  for (std::int32_t i = from; i < to; ++i) {
    const double c = close[i];
    emaStep(s.emaA, c);
    emaStep(s.emaB, c);
    emaStep(s.emaC, c);
    if constexpr (phase == RsiPhase::seeding) rsiSeedStep(s.rsi, c - close[i - 1]);
    if constexpr (phase == RsiPhase::smoothing) rsiSmoothStep(s.rsi, c - close[i - 1]);
    adxMoveStep(s.adx, in.high[i], in.low[i], in.high[i - 1], in.low[i - 1], close[i - 1]);
    adxIndexStep(s.adx);
    windowStep(s, in, i);
    if (!periods.add(dates[i], c)) {
      ok = false;
      break;
    }
  }
  state = s;
  return ok;
}

inline std::int32_t windowStart(std::int32_t window, std::int32_t n) {
  const std::int32_t w = window < n ? window : n;
  return w > 0 ? n - w : n;
}

}  // namespace

EvaluateStatus evaluateRecord(const BarSeries& bars, const std::int32_t* params, double* record) {
  if (!openRecord(bars, params, record)) return EvaluateStatus::done;
  const std::int32_t n = bars.n;  // at least MIN_HISTORY_BARS here
  const double* close = bars.close;

  record[SLOT_MOMENTUM] = momentumScore(close, n - 1);
  if (priorScoreAvailable(bars, params)) record[SLOT_MOMENTUM_PRIOR] = momentumScore(close, n - 1 - MOMENTUM_HORIZON);

  const std::int32_t volumeWindow = params[PARAM_VOLUME_WINDOW];
  const std::int32_t highWindow = params[PARAM_HIGH_WINDOW];
  const std::int32_t rsiPeriod = params[PARAM_RSI_PERIOD];
  const PassInputs in{bars.high, bars.low, close, bars.volume, windowStart(volumeWindow, n), windowStart(highWindow, n)};
  const std::int32_t highWidth = highWindow < n ? highWindow : n;

  PassState s{emaStart(close[0], params[PARAM_EMA_PERIOD_A]),
              emaStart(close[0], params[PARAM_EMA_PERIOD_B]),
              emaStart(close[0], params[PARAM_EMA_PERIOD_C]),
              rsiStart(rsiPeriod),
              adxStart(params[PARAM_ADX_PERIOD], bars.high[0], bars.low[0]),
              0.0,
              HIGH_FLOOR,
              static_cast<std::int64_t>(n) - highWidth};
  adxIndexStep(s.adx);
  windowStep(s, in, 0);

  WeeklyCloses weekly;
  MonthlyCloses monthly;
  if (!weekly.reserve(weeklyReserve(n)) || !monthly.reserve(monthlyReserve(n))) return EvaluateStatus::outOfMemory;
  PeriodCloseBuilder periods(weekly, monthly);
  if (!periods.add(bars.dates[0], close[0])) return EvaluateStatus::outOfMemory;

  bool ok;
  const bool rsiDefined = rsiPeriod >= 1 && rsiPeriod < n;
  if (rsiDefined) {
    ok = runBars<RsiPhase::seeding>(s, in, periods, bars.dates, 1, rsiPeriod + 1);
    rsiSeedFinish(s.rsi);
    ok = ok && runBars<RsiPhase::smoothing>(s, in, periods, bars.dates, rsiPeriod + 1, n);
  } else {
    ok = runBars<RsiPhase::none>(s, in, periods, bars.dates, 1, n);
  }
  if (!ok) return EvaluateStatus::outOfMemory;

  record[SLOT_EMA_A] = s.emaA.value;
  record[SLOT_EMA_B] = s.emaB.value;
  record[SLOT_EMA_C] = s.emaC.value;
  const std::int32_t volumeWidth = volumeWindow < n ? volumeWindow : n;
  record[SLOT_AVG_DOLLAR_VOLUME] = (s.volumeSum / static_cast<double>(volumeWidth)) / DOLLAR_VOLUME_SCALE;
  record[SLOT_HIGH_MAX] = s.highBest;
  record[SLOT_HIGH_MAX_INDEX] = static_cast<double>(s.highIndex);
  record[SLOT_RSI_DAILY] = rsiDefined ? rsiFinish(s.rsi) : kNaN;
  record[SLOT_ADX] = s.adx.adx;
  record[SLOT_RSI_WEEKLY] = rsiWilder(weekly.data(), static_cast<std::int32_t>(weekly.size()), rsiPeriod);
  record[SLOT_RSI_MONTHLY] = rsiWilder(monthly.data(), static_cast<std::int32_t>(monthly.size()), rsiPeriod);
  return EvaluateStatus::done;
}

}  // namespace velmorant
