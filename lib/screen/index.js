'use strict';
// `velmorant/screen`: the screener's pieces for programs. The CSV reader,
// the input walk, a groups file, a whole screen, the RS rating, the trend
// filter and the screen's fields.

const csv = require('./read/csv');
const { collectInputs } = require('./inputs/collect');
const { readGroupsFile, parseGroups } = require('./inputs/groups-file');
const { RESERVED_NAMES } = require('./report/columns');
const { screen } = require('./screen');
const rank = require('./rate/rank');
const { normaliseSymbol, symbolFromFileName } = require('./symbols');
const { BenchmarkError } = require('./inputs/benchmark');
const fields = require('./run/fields');

module.exports = {
  readBarsFile: csv.readBarsFile,
  parseBars: csv.parseBars,
  InputError: csv.InputError,
  collectInputs,
  // The screen's own field names are refused as group columns unless the
  // caller says otherwise.
  readGroupsFile: (file, options = { reserved: RESERVED_NAMES }) => readGroupsFile(file, options),
  parseGroups: (text, file, options = { reserved: RESERVED_NAMES }) => parseGroups(text, file, options),
  screen,
  BenchmarkError,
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
