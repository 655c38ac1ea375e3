'use strict';
// Package entry (CommonJS). computeSymbol and version come straight from the
// engine (the compiled module, or the JavaScript engine when it does not
// load: lib/engine.js); emaLast and computeBars are the JavaScript face over
// it, and the named constants and helpers come from api.js. createSeries and
// restoreSeries (series.js) run on the JavaScript engine's kernels whatever
// the engine, with the same records.

const engine = require('./engine');
const api = require('./api');
const series = require('./series');

module.exports = {
  computeSymbol: engine.computeSymbol,
  emaLast: api.makeEmaLast(engine.emaLast),
  version: engine.version,
  engine: engine.engine,
  computeBars: api.makeComputeBars(engine.computeSymbol),
  createSeries: series.createSeries,
  restoreSeries: series.restoreSeries,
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
