'use strict';
// The settings of one screen, made once from the options it was given and
// frozen: what was read and how, the record parameters, the rating and
// trend-filter limits, and which rows the reports show. The screen returns
// them as result.settings, and every later step (the workers and the merge
// of a file's parts, the reports and their charts, `show`) reads them from
// there instead of working a setting out again.

const { PARAM_NAMES, defaultParams } = require('../api');
const { checkSampleOptions, sampleCalendar } = require('./inputs/sample');
const { DEFAULT_NEAR_HIGH_PCT, DEFAULT_MAX_STALE_WEEKDAYS, DEFAULT_TREND } = require('./rate/rank');
const { columnCatalogue, resolveColumnNames } = require('./report/columns');
const { tailLayout } = require('./cache/symbol-state');
const { checkWhere } = require('./report/where-fields');

function frozenList(values) {
  return Object.freeze(Array.from(values));
}

// options: those screen() takes (see screen.js). Returns
//   paths        the files and folders given (empty for the sample)
//   sample       { symbols, years, seed, bars? } of the built-in universe,
//                or null when files are read
//   read         { raw, parser, dateFormat }: how bar files are read
//   params       the record parameter vector, as a list of numbers
//   nearHighPct  the trend filter's distance from the high, in percent
//   trend        'ema' or 'sma': the averages the trend filter compares
//   maxStale     weekdays a symbol's last bar may lag and still be rated
//   view         { top, sort, minValue, onlyPassing, only, columns, where }:
//                the rows a report shows (only: a list of symbols, or null
//                for all; where: a filter expression, or null), and the
//                columns of its table and CSV (null: their own); sort.key
//                and columns are the run's column names, each name given
//                looked up in any case (an unknown one is columns.js's
//                UnknownColumnError); where is read against the run's
//                columns (one that cannot be read is where-fields.js's
//                WhereOptionError)
//   workers, workerMemoryMb, partBytes  as given (undefined: the pool's
//                and the splitter's own choice)
//   cache        the folder of the screen's cache (cache/), or null for
//                none: files are read, and the sample generated, whole
//   groups       { file, columns } of the groups file given, or null
//   diff         { file, format } of the earlier screen given, or null
//   benchmark    null without one; { symbol } until it is read, then
//                withBenchmark's { symbol, file, dates, close }
function screenSettings(options = {}) {
  const paths = options.paths || [];
  const fromFiles = paths.length > 0 || Boolean(options.inputs);
  const only = options.only === undefined || options.only === null ? null : frozenList(options.only);
  const settings = {
    paths: frozenList(paths),
    sample: fromFiles ? null : Object.freeze(checkSampleOptions(options.sample)),
    read: Object.freeze({ raw: Boolean(options.raw), parser: options.parser, dateFormat: options.dateFormat }),
    params: frozenList(options.params || defaultParams()),
    nearHighPct: options.nearHighPct ?? DEFAULT_NEAR_HIGH_PCT,
    trend: options.trend ?? DEFAULT_TREND,
    maxStale: options.maxStale ?? DEFAULT_MAX_STALE_WEEKDAYS,
  };
  const run = {
    workers: options.workers,
    workerMemoryMb: options.workerMemoryMb,
    partBytes: options.partBytes,
    cache: fromFiles && typeof options.cache === 'string' ? options.cache : null,
    // The columns a groups file and an earlier screen add (columns.js);
    // their values stay with screen() and the result.
    groups: options.groups ? Object.freeze({ file: options.groups.file ?? null, columns: frozenList(options.groups.columns) }) : null,
    diff: options.previous ? Object.freeze({ file: options.previous.file ?? null, format: options.previous.format ?? null }) : null,
    // The symbol until the benchmark is read (withBenchmark): the run's
    // columns depend on whether it has one.
    benchmark: options.benchmark === undefined ? null : Object.freeze({ symbol: options.benchmark }),
  };
  // The columns the run has follow from its other settings.
  const catalogue = columnCatalogue({ settings: { ...settings, ...run } });
  const sort = options.sort ?? null;
  const where = options.where ?? null;
  if (where !== null) checkWhere(where, catalogue);
  // The keys keep the order they have always had (view after maxStale).
  return Object.freeze({
    ...settings,
    view: Object.freeze({
      top: options.top ?? 0,
      sort: sort === null ? null : Object.freeze({
        key: resolveColumnNames([sort.key], catalogue, { option: 'sort', sortable: true })[0],
        direction: sort.direction ?? null,
      }),
      minValue: options.minValue ?? 0,
      onlyPassing: Boolean(options.onlyPassing),
      only,
      columns: options.columns ? frozenList(resolveColumnNames(options.columns, catalogue)) : null,
      where,
    }),
    ...run,
  });
}

// The settings with the benchmark of --benchmark (inputs/benchmark.js's
// readBenchmark: { symbol, file, dates, close }): the workers measure every
// symbol against its dates and closes, which travel to them as typed arrays
// with the rest of the settings.
function withBenchmark(settings, benchmark) {
  return Object.freeze({ ...settings, benchmark });
}

// The record parameters by name ({ lookbackBars: 253, ... }).
function namedParams(settings) {
  const named = {};
  PARAM_NAMES.forEach((name, i) => { named[name] = settings.params[i]; });
  return named;
}

// What a task runs with (task.js's ctx), from the settings: the workers
// make it from their copy of the settings, the merge of a file's parts
// from the screen's own.
function taskContext(settings) {
  return {
    params: Int32Array.from(settings.params),
    raw: settings.read.raw,
    parser: settings.read.parser,
    dateFormat: settings.read.dateFormat,
    seed: settings.sample ? settings.sample.seed : 0,
    calendar: settings.sample ? sampleCalendar(settings.sample) : null,
    // The layout of each symbol's tail of bars in the cache
    // (cache/symbol-state.js), null when the parameters reach too far back.
    tail: tailLayout(settings.params),
    // The benchmark's dates and closes, once read (withBenchmark).
    benchmark: settings.benchmark && settings.benchmark.dates
      ? { dates: settings.benchmark.dates, close: settings.benchmark.close } : null,
  };
}

module.exports = { screenSettings, withBenchmark, namedParams, taskContext };
