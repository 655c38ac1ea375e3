'use strict';
// The layouts computeSymbol exchanges with JavaScript, written once for the
// whole JavaScript side: the Int32Array parameter vector, the 16-slot
// Float64Array record, the status codes and the fixed constants the record's
// rules use. The C++ side has its own copy in addon/symbol_record.h (and the
// kernel headers); test/js/layout-agreement.test.js fails when the two, the
// tables of docs/api.md or the type declarations disagree.

const PARAM_NAMES = Object.freeze([
  'lookbackBars', 'priorExtraBars', 'highWindow', 'volumeWindow',
  'emaPeriodA', 'emaPeriodB', 'emaPeriodC', 'rsiPeriod', 'adxPeriod',
]);

const SLOT_NAMES = Object.freeze([
  'status', 'lastClose', 'emaA', 'emaB', 'emaC', 'momentum', 'momentumPrior', 'avgDollarVolume',
  'highMax', 'highMaxIndex', 'rsiDaily', 'rsiWeekly', 'rsiMonthly', 'adx', 'lastIndex', 'barCount',
]);

// Elements of the parameter vector that are read; later ones are ignored.
const PARAM_COUNT = PARAM_NAMES.length;
const RECORD_SLOTS = SLOT_NAMES.length;

const STATUS_OK = 0;
const STATUS_SHORT_HISTORY = 1;
const STATUS_BAD_PRICE = 2;
const STATUS_NAMES = Object.freeze(['OK', 'SHORT_HISTORY', 'BAD_PRICE']);

// Momentum horizons: returns over 1, 2, 3 and 4 times 63 bars; the prior
// score is taken 63 bars before the last bar.
const MOMENTUM_HORIZON = 63;
const MOMENTUM_REACH = 4 * MOMENTUM_HORIZON;
// Fewest bars for which the momentum score exists (it reads 252 bars back),
// and for the score 63 bars earlier.
const MIN_HISTORY_BARS = MOMENTUM_REACH + 1;
const MIN_PRIOR_BARS = MIN_HISTORY_BARS + MOMENTUM_HORIZON;

// avgDollarVolume (slot 7) is in units of this many price-currency units.
const DOLLAR_VOLUME_SCALE = 10000000;
// Starting value of the running maximum of the highest high.
const HIGH_FLOOR = -1e300;

// Defaults for daily bars of US equities: a year of trading days (253) as
// look-back and high window, a quarter (63) more for the prior momentum,
// fifty days of traded value, the 50/150/200-day EMAs, 14-period RSI and ADX.
const DEFAULT_PARAMS = Object.freeze({
  lookbackBars: 253,
  priorExtraBars: 63,
  highWindow: 253,
  volumeWindow: 50,
  emaPeriodA: 50,
  emaPeriodB: 150,
  emaPeriodC: 200,
  rsiPeriod: 14,
  adxPeriod: 14,
});

function indexTable(names) {
  const table = {};
  names.forEach((name, i) => { table[name] = i; });
  return Object.freeze(table);
}

const PARAM = indexTable(PARAM_NAMES);
const SLOT = indexTable(SLOT_NAMES);
const STATUS = Object.freeze({ OK: STATUS_OK, SHORT_HISTORY: STATUS_SHORT_HISTORY, BAD_PRICE: STATUS_BAD_PRICE });

module.exports = {
  PARAM_NAMES,
  SLOT_NAMES,
  PARAM_COUNT,
  RECORD_SLOTS,
  PARAM,
  SLOT,
  STATUS,
  STATUS_OK,
  STATUS_SHORT_HISTORY,
  STATUS_BAD_PRICE,
  STATUS_NAMES,
  MOMENTUM_HORIZON,
  MOMENTUM_REACH,
  MIN_HISTORY_BARS,
  MIN_PRIOR_BARS,
  DOLLAR_VOLUME_SCALE,
  HIGH_FLOOR,
  DEFAULT_PARAMS,
};
