// Generated from lib/record-layout.json by `node scripts/generate-layout.js`;
// change that file and run the command rather than editing this one.
//
// Layouts exchanged with JavaScript: the Int32Array parameter vector given to
// computeSymbol and the 16-slot Float64Array record it returns, the status
// codes and the fewest bars the record's rules need. Free of Node-API: the
// core, the tests and the fuzzers use it as well as the module's entries.
#pragma once

#include <cstdint>

namespace velmorant {

// Parameter vector: at least PARAM_COUNT elements; later ones are ignored.
enum ParamIndex : int {
  PARAM_LOOKBACK_BARS = 0,     // lookbackBars
  PARAM_PRIOR_EXTRA_BARS = 1,  // priorExtraBars
  PARAM_HIGH_WINDOW = 2,       // highWindow
  PARAM_VOLUME_WINDOW = 3,     // volumeWindow
  PARAM_EMA_PERIOD_A = 4,      // emaPeriodA
  PARAM_EMA_PERIOD_B = 5,      // emaPeriodB
  PARAM_EMA_PERIOD_C = 6,      // emaPeriodC
  PARAM_RSI_PERIOD = 7,        // rsiPeriod
  PARAM_ADX_PERIOD = 8,        // adxPeriod
  PARAM_COUNT = 9,
};

// The parameter vector defaultParams() gives on the JavaScript side;
// computeSymbol itself has no defaults. The benchmarks and fuzzers use it.
inline constexpr std::int32_t DEFAULT_PARAMS[PARAM_COUNT] = {253, 63, 253, 50, 50, 150, 200, 14, 14};

// Record slots.
enum RecordSlot : int {
  SLOT_STATUS = 0,             // status
  SLOT_LAST_CLOSE = 1,         // lastClose
  SLOT_EMA_A = 2,              // emaA
  SLOT_EMA_B = 3,              // emaB
  SLOT_EMA_C = 4,              // emaC
  SLOT_MOMENTUM = 5,           // momentum
  SLOT_MOMENTUM_PRIOR = 6,     // momentumPrior
  SLOT_AVG_DOLLAR_VOLUME = 7,  // avgDollarVolume
  SLOT_HIGH_MAX = 8,           // highMax
  SLOT_HIGH_MAX_INDEX = 9,     // highMaxIndex
  SLOT_RSI_DAILY = 10,         // rsiDaily
  SLOT_RSI_WEEKLY = 11,        // rsiWeekly
  SLOT_RSI_MONTHLY = 12,       // rsiMonthly
  SLOT_ADX = 13,               // adx
  SLOT_LAST_INDEX = 14,        // lastIndex
  SLOT_BAR_COUNT = 15,         // barCount
  RECORD_SLOTS = 16,
};

// Status codes, held in SLOT_STATUS.
inline constexpr double STATUS_OK = 0;
inline constexpr double STATUS_SHORT_HISTORY = 1;
inline constexpr double STATUS_BAD_PRICE = 2;

// Fewest bars for which the momentum score at the last bar exists: the bar
// MOMENTUM_REACH bars before it must exist.
inline constexpr std::int32_t MIN_HISTORY_BARS = 253;
// Fewest bars for the score MOMENTUM_HORIZON bars before the last one.
inline constexpr std::int32_t MIN_PRIOR_BARS = 316;

}  // namespace velmorant
