'use strict';
// The options of screen(), declared once: for each, the value it takes in
// words (for the message and the type declarations) and its check.
// screen() checks them all before it walks a path or starts a worker, so a
// mistaken option is an error naming it, not a walk from the wrong place or
// a run in which every file is skipped.
//
// A value of the wrong kind is a TypeError; a value of the right kind
// outside what the option allows (a date order that does not exist, no
// workers) is a RangeError. An option given as undefined is absent.

const { paramsVector, describe, PARAM_NAMES } = require('../api');
const { DATE_FORMATS } = require('./read/fields');
const { checkSampleOptions } = require('./inputs/sample');
const { TREND_KINDS } = require('./rate/rank');
const { RESERVED_NAMES } = require('./report/columns');
const { columnNameProblem } = require('./inputs/groups-file');
const { benchmarkSymbol } = require('./inputs/benchmark');

const PARSERS = ['auto', 'csv-parse'];

function isObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value) && !ArrayBuffer.isView(value);
}

function oneOf(values) {
  return values.map((v) => `'${v}'`).join(', ').replace(/, ([^,]*)$/, ' or $1');
}

const SORT_DIRECTIONS = ['asc', 'desc'];

function isSort(v) {
  return v === null || (isObject(v) && typeof v.key === 'string'
    && (v.direction === undefined || v.direction === null || typeof v.direction === 'string'));
}

function isGroups(v) {
  return isObject(v) && Array.isArray(v.columns) && v.columns.length > 0 && v.columns.every((c) => typeof c === 'string')
    && v.bySymbol instanceof Map && (v.file === undefined || v.file === null || typeof v.file === 'string');
}

function isPrevious(v) {
  return isObject(v) && Array.isArray(v.symbols) && v.symbols.every((s) => typeof s === 'string')
    && (v.file === undefined || typeof v.file === 'string') && (v.format === undefined || typeof v.format === 'string');
}

function isSymbolList(v) {
  if (v === null) return true;
  if (typeof v !== 'object' || typeof v[Symbol.iterator] !== 'function') return false;
  for (const s of v) if (typeof s !== 'string') return false;
  return true;
}

function wholeNumber(min) {
  return { expects: `a whole number, ${min} or more`, kind: Number.isInteger, allowed: (v) => v >= min };
}

// name → { expects: the value in words, kind(v): the right kind of value,
// allowed(v): within what the option takes, convert(v): the value screen()
// works with (when it is not the value as given), got(v): the value in
// words when describe() says too little }.
const SCREEN_OPTIONS = {
  paths: {
    expects: 'a non-empty array of strings, the files and folders to screen (leave it out to screen the built-in sample)',
    kind: (v) => Array.isArray(v) && v.length > 0 && v.every((p) => typeof p === 'string'),
    got: (v) => {
      if (!Array.isArray(v)) return describe(v);
      if (v.length === 0) return 'an empty array';
      const i = v.findIndex((p) => typeof p !== 'string');
      return `an array holding ${describe(v[i])} at index ${i}`;
    },
  },
  inputs: {
    expects: 'what collectInputs returns: { files, problems }',
    kind: (v) => isObject(v) && Array.isArray(v.files) && Array.isArray(v.problems),
  },
  sample: {
    expects: 'an object { symbols, years, seed }',
    kind: isObject,
    convert: checkSampleOptions,
  },
  params: {
    expects: `an object of named parameters or an Int32Array of ${PARAM_NAMES.length} values`,
    kind: () => true,
    convert: (v) => paramsVector(v, 'screen'),
  },
  raw: {
    expects: 'true or false',
    kind: (v) => typeof v === 'boolean',
  },
  parser: {
    expects: oneOf(PARSERS),
    kind: (v) => typeof v === 'string',
    allowed: (v) => PARSERS.includes(v),
  },
  dateFormat: {
    expects: oneOf(DATE_FORMATS),
    kind: (v) => typeof v === 'string',
    allowed: (v) => DATE_FORMATS.includes(v),
  },
  workers: wholeNumber(1),
  workerMemoryMb: {
    expects: 'a number of MiB above 0',
    kind: Number.isFinite,
    allowed: (v) => v > 0,
  },
  partBytes: wholeNumber(1),
  nearHighPct: {
    expects: 'a finite number (percent)',
    kind: Number.isFinite,
  },
  maxStale: wholeNumber(0),
  only: {
    expects: 'an array (or other iterable) of symbols, or null for all',
    kind: isSymbolList,
  },
  onlyPassing: {
    expects: 'true or false',
    kind: (v) => typeof v === 'boolean',
  },
  minValue: {
    expects: 'a number of currency units a day, 0 or more',
    kind: Number.isFinite,
    allowed: (v) => v >= 0,
  },
  trend: {
    expects: oneOf(TREND_KINDS),
    kind: (v) => typeof v === 'string',
    allowed: (v) => TREND_KINDS.includes(v),
  },
  // The column names of `sort` and `columns` are looked up in the run's
  // columns when its settings are made (settings.js), before anything is
  // read: an unknown one is a RangeError there.
  sort: {
    expects: `{ key, direction } with key a column name and direction ${oneOf(SORT_DIRECTIONS)} or null, or null for the rating order`,
    kind: isSort,
    allowed: (v) => v === null || v.direction == null || SORT_DIRECTIONS.includes(v.direction),
  },
  columns: {
    expects: 'a non-empty array of column names (the columns of the table and the CSV, in order), or null for the defaults',
    kind: (v) => v === null || (Array.isArray(v) && v.length > 0 && v.every((name) => typeof name === 'string')),
  },
  // A filter expression is read against the run's columns when its
  // settings are made, before anything is read: one that cannot be read is
  // a RangeError there (where-fields.js's WhereOptionError).
  where: {
    expects: 'a filter expression (a string such as "rsiDaily > 60 and adx >= 25"), or null for none',
    kind: (v) => v === null || typeof v === 'string',
  },
  top: wholeNumber(0),
  cache: {
    expects: 'a folder to keep the screen\'s cache in, or false for none',
    kind: (v) => v === false || (typeof v === 'string' && v !== ''),
  },
  groups: {
    expects: 'what readGroupsFile returns: { columns, bySymbol } with columns named as fields of their own (not as the screen\'s) and bySymbol a Map of symbol to values',
    kind: isGroups,
    allowed: (v) => v.columns.every((c) => columnNameProblem(c, RESERVED_NAMES) === null)
      && new Set(v.columns.map((c) => c.toLowerCase())).size === v.columns.length,
  },
  previous: {
    expects: 'an earlier screen as readPreviousScreen returns it: { file, format, symbols } with symbols the rows it showed, in order',
    kind: isPrevious,
    allowed: (v) => new Set(v.symbols).size === v.symbols.length,
  },
  benchmark: {
    expects: 'one symbol of the screened data, such as \'SPY\', to measure the others against',
    kind: (v) => typeof v === 'string',
    allowed: (v) => {
      try {
        benchmarkSymbol(v);
        return true;
      } catch (err) {
        if (err instanceof RangeError) return false;
        throw err;
      }
    },
    convert: benchmarkSymbol,
  },
  onProgress: {
    expects: 'a function (done, total)',
    kind: (v) => typeof v === 'function',
  },
};

const OPTION_NAMES = Object.keys(SCREEN_OPTIONS);

// The options as screen() works with them: every one checked, `params` as
// the parameter vector, `sample` with its defaults filled in. Throws
// before anything is read.
function checkScreenOptions(options) {
  if (options === undefined || options === null) return {};
  if (!isObject(options)) throw new TypeError(`screen: options must be an object, got ${describe(options)}`);
  const checked = {};
  for (const name of Object.keys(options)) {
    const o = Object.prototype.hasOwnProperty.call(SCREEN_OPTIONS, name) ? SCREEN_OPTIONS[name] : null;
    if (o === null) throw new TypeError(`screen: unknown option "${name}"; the options are ${OPTION_NAMES.join(', ')}`);
    const value = options[name];
    if (value === undefined) continue;
    const got = () => (o.got ? o.got(value) : describe(value));
    if (!o.kind(value)) throw new TypeError(`screen: ${name} must be ${o.expects}, got ${got()}`);
    if (o.allowed && !o.allowed(value)) throw new RangeError(`screen: ${name} must be ${o.expects}, got ${got()}`);
    checked[name] = o.convert ? o.convert(value) : value;
  }
  return checked;
}

module.exports = { SCREEN_OPTIONS, checkScreenOptions };
