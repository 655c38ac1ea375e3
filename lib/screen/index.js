'use strict';
// `velmorant/screen`: the screener's pieces for programs. The CSV reader,
// the input walk, a whole screen, the RS rating, the trend filter and the
// screen's fields.

const csv = require('./read/csv');
const { collectInputs } = require('./inputs/collect');
const { screen } = require('./screen');
const rank = require('./rate/rank');
const { normaliseSymbol, symbolFromFileName } = require('./symbols');
const fields = require('./run/fields');

module.exports = {
  readBarsFile: csv.readBarsFile,
  parseBars: csv.parseBars,
  InputError: csv.InputError,
  collectInputs,
  screen,
  rsRatings: rank.rsRatings,
  trendChecks: rank.trendChecks,
  fromHighPct: rank.fromHighPct,
  isStale: rank.isStale,
  weekdaysBetween: rank.weekdaysBetween,
  normaliseSymbol,
  symbolFromFileName,
  DEFAULT_NEAR_HIGH_PCT: rank.DEFAULT_NEAR_HIGH_PCT,
  DEFAULT_MAX_STALE_WEEKDAYS: rank.DEFAULT_MAX_STALE_WEEKDAYS,
  FIELD_NAMES: fields.FIELD_NAMES,
  computeFields: fields.computeFields,
};
