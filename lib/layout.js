'use strict';
// The layouts computeSymbol exchanges with JavaScript: the Int32Array
// parameter vector, the 16-slot Float64Array record, the status codes and
// the fixed constants the record's rules use. The names, defaults and base
// constants are written once, in record-layout.json; this file derives the
// rest. scripts/generate-layout.js writes the C++ headers (addon/
// symbol_record.h, indicators/constants.h) and the layout block of
// index.d.ts from what this file exports; test/js/engine/layout-agreement.test.js
// also holds the tables of docs/api.md to it.

const source = require('./record-layout.json');

const PARAM_NAMES = Object.freeze(source.params.map((param) => param.name));
const SLOT_NAMES = Object.freeze([...source.slots]);
// Status names indexed by status code.
const STATUS_NAMES = Object.freeze([...source.statuses]);

// Elements of the parameter vector that are read; later ones are ignored.
const PARAM_COUNT = PARAM_NAMES.length;
const RECORD_SLOTS = SLOT_NAMES.length;

function indexTable(names) {
  const table = {};
  names.forEach((name, i) => { table[name] = i; });
  return Object.freeze(table);
}

const PARAM = indexTable(PARAM_NAMES);
const SLOT = indexTable(SLOT_NAMES);
const STATUS = indexTable(STATUS_NAMES);

const STATUS_OK = STATUS.OK;
const STATUS_SHORT_HISTORY = STATUS.SHORT_HISTORY;
const STATUS_BAD_PRICE = STATUS.BAD_PRICE;

// Momentum horizons: returns over 1, 2, 3 and 4 times 63 bars; the prior
// score is taken 63 bars before the last bar.
const { MOMENTUM_HORIZON } = source.constants;
const MOMENTUM_REACH = 4 * MOMENTUM_HORIZON;
// Fewest bars for which the momentum score exists (it reads 252 bars back),
// and for the score 63 bars earlier.
const MIN_HISTORY_BARS = MOMENTUM_REACH + 1;
const MIN_PRIOR_BARS = MIN_HISTORY_BARS + MOMENTUM_HORIZON;

// avgDollarVolume (slot 7) is in units of this many price-currency units.
const { DOLLAR_VOLUME_SCALE } = source.constants;
// Starting value of the running maximum of the highest high.
const { HIGH_FLOOR } = source.constants;

// Defaults for daily bars of US equities: a year of trading days (253) as
// look-back and high window, a quarter (63) more for the prior momentum,
// fifty days of traded value, the 50/150/200-day EMAs, 14-period RSI and ADX.
const DEFAULT_PARAMS = Object.freeze(Object.fromEntries(source.params.map((param) => [param.name, param.default])));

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
