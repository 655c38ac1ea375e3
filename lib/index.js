'use strict';
// Package entry (CommonJS). The three functions come from the engine in use
// (the compiled module, or the JavaScript engine when it does not load); the
// named constants and helpers around them from api.js.

const native = require('./engine');
const api = require('./api');

module.exports = {
  computeSymbol: native.computeSymbol,
  emaLast: native.emaLast,
  version: native.version,
  engine: native.engine,
  computeBars: api.makeComputeBars(native.computeSymbol),
  defaultParams: api.defaultParams,
  decodeRecord: api.decodeRecord,
  barsToArrays: api.barsToArrays,
  toDateKey: api.toDateKey,
  statusName: api.statusName,
  PARAM: api.PARAM,
  SLOT: api.SLOT,
  STATUS: api.STATUS,
  PARAM_NAMES: api.PARAM_NAMES,
  SLOT_NAMES: api.SLOT_NAMES,
  STATUS_NAMES: api.STATUS_NAMES,
  DEFAULT_PARAMS: api.DEFAULT_PARAMS,
  STATUS_OK: api.STATUS_OK,
  STATUS_SHORT_HISTORY: api.STATUS_SHORT_HISTORY,
  STATUS_BAD_PRICE: api.STATUS_BAD_PRICE,
  MIN_HISTORY_BARS: api.MIN_HISTORY_BARS,
  DOLLAR_VOLUME_SCALE: api.DOLLAR_VOLUME_SCALE,
};
