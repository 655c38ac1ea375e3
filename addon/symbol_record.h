// Layouts exchanged with JavaScript: the Int32Array parameter vector given to
// computeSymbol and the 16-slot Float64Array record it returns.
#pragma once

#include <cstdint>

#include <node_api.h>

#include "indicators/momentum.h"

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

// Record slots.
enum RecordSlot : int {
  SLOT_STATUS = 0,
  SLOT_LAST_CLOSE = 1,
  SLOT_EMA_A = 2,
  SLOT_EMA_B = 3,
  SLOT_EMA_C = 4,
  SLOT_MOMENTUM = 5,
  SLOT_MOMENTUM_PRIOR = 6,
  SLOT_AVG_DOLLAR_VOLUME = 7,
  SLOT_HIGH_MAX = 8,
  SLOT_HIGH_MAX_INDEX = 9,
  SLOT_RSI_DAILY = 10,
  SLOT_RSI_WEEKLY = 11,
  SLOT_RSI_MONTHLY = 12,
  SLOT_ADX = 13,
  SLOT_LAST_INDEX = 14,
  SLOT_BAR_COUNT = 15,
  RECORD_SLOTS = 16,
};

inline constexpr double STATUS_OK = 0;
inline constexpr double STATUS_SHORT_HISTORY = 1;
inline constexpr double STATUS_BAD_PRICE = 2;

// Fewest bars for which the momentum score at the last bar exists: the bar
// MOMENTUM_REACH bars before it must exist (253, not 252).
inline constexpr std::int32_t MIN_HISTORY_BARS = MOMENTUM_REACH + 1;
// Fewest bars for the score MOMENTUM_HORIZON bars before the last one
// (316, not 315).
inline constexpr std::int32_t MIN_PRIOR_BARS = MIN_HISTORY_BARS + MOMENTUM_HORIZON;

// Copies the 16 slots into a new 128-byte ArrayBuffer and returns a
// Float64Array over it, or a null handle if either could not be created.
napi_value packSymbolRecord(napi_env env, const double* slots);

}  // namespace velmorant
