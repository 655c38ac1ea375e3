'use strict';
// What a screen report shows and in which format: the display filters
// (--min-value, --only-passing, --only), the order (--sort), the row limit
// (--top), and the table of output formats. Each format renders in its own
// file; they all take (result, view) and return the whole text.

const { PARAM } = require('../api');
const { describeChecks } = require('./rank');
const { terminalText } = require('./escape');

const DEFAULT_FORMAT = 'table';
// Rows the table shows when --top is not given; other formats show all.
const TABLE_TOP = 50;
// At most this many "Not rated" lines in the table while --top is in effect.
const NOT_RATED_PREVIEW = 10;

// --sort names → how to read the value from a rated row. `text` columns
// sort A to Z by default, numbers high to low.
const SORT_COLUMNS = {
  symbol: { get: (r) => r.symbol, text: true },
  rating: { get: (r) => r.rating },
  close: { get: (r) => r.record.lastClose },
  fromHighPct: { get: (r) => r.fromHighPct },
  rsiDaily: { get: (r) => r.record.rsiDaily },
  rsiWeekly: { get: (r) => r.record.rsiWeekly },
  rsiMonthly: { get: (r) => r.record.rsiMonthly },
  adx: { get: (r) => r.record.adx },
  avgValue: { get: (r) => r.avgValue },
  momentum: { get: (r) => r.record.momentum },
  bars: { get: (r) => r.bars },
  lastDate: { get: (r) => r.lastDate, text: true, descending: true },
};
const SORT_NAMES = [...Object.keys(SORT_COLUMNS), 'rs'];
// Lower-case spellings accepted by --sort, including the table's "rs".
const SORT_KEYS = Object.fromEntries([
  ...Object.keys(SORT_COLUMNS).map((k) => [k.toLowerCase(), k]),
  ['rs', 'rating'],
]);

function isMissing(v) {
  return v === null || v === undefined || Number.isNaN(v);
}

// Rows in --sort order; missing values last in either direction. Ties keep
// the rating order.
function sortRows(rows, sort) {
  if (!sort) return rows;
  const column = SORT_COLUMNS[sort.key];
  const descending = sort.direction ? sort.direction === 'desc' : (column.descending ?? !column.text);
  const keyed = rows.map((r, i) => ({ r, i, v: column.get(r) }));
  keyed.sort((x, y) => {
    const xm = isMissing(x.v);
    const ym = isMissing(y.v);
    if (xm || ym) return (xm - ym) || x.i - y.i;
    const c = x.v < y.v ? -1 : x.v > y.v ? 1 : 0;
    return (descending ? -c : c) || x.i - y.i;
  });
  return keyed.map((k) => k.r);
}

// view: { top, minValue, onlyPassing, only (Set of symbols or null), sort }
// The rated rows to show, after the display filters, in order, limited.
function selectRows(result, { top = 0, minValue = 0, onlyPassing = false, only = null, sort = null } = {}) {
  let rows = result.rated;
  if (only) rows = rows.filter((r) => only.has(r.symbol));
  if (minValue > 0) rows = rows.filter((r) => r.avgValue >= minValue);
  if (onlyPassing) rows = rows.filter((r) => r.passes);
  rows = sortRows(rows, sort);
  if (top > 0) rows = rows.slice(0, top);
  return rows;
}

// The symbols not rated that the report lists (none under --only-passing).
function selectUnrated(result, { onlyPassing = false, only = null } = {}) {
  if (onlyPassing) return [];
  return only ? result.unrated.filter((u) => only.has(u.symbol)) : result.unrated;
}

// What the checks of a row's bars found, as plain-text strings (screen.js
// gives every row its `warnings`; a row made elsewhere may have none).
function warningsOf(row) {
  return Array.isArray(row.warnings) ? row.warnings : [];
}

// The rows of the report that carry warnings: the shown rated rows, then
// the unrated ones the report lists.
function warnedRows(result, view = {}) {
  return [...selectRows(result, view), ...selectUnrated(result, view)].filter((r) => warningsOf(r).length > 0);
}

// The names of the checks a rated row fails, in the filter's order.
function failedCheckNames(row) {
  return Object.keys(row.checks).filter((check) => !row.checks[check]);
}

// The checks a rated row fails, each with its short label ("<EMA50").
function failedChecks(result, row) {
  const p = result.params;
  const periods = { A: p[PARAM.emaPeriodA], B: p[PARAM.emaPeriodB], C: p[PARAM.emaPeriodC] };
  return describeChecks(row.record, row.checks, { nearHighPct: result.nearHighPct, periods }).filter((c) => !c.pass);
}

// "file line 3: reason", every part from the input escaped for a terminal.
function describeSkip(s) {
  const where = s.line > 0 ? `${terminalText(s.file)} line ${s.line}` : terminalText(s.file);
  return `${where}: ${terminalText(s.reason)}`;
}

function plural(n, word, many = `${word}s`) {
  return `${n} ${n === 1 ? word : many}`;
}

function fixed(v, digits) {
  return Number.isFinite(v) ? v.toFixed(digits) : '-';
}

// An amount with a K, M, B or T suffix ("16.4M"); "-" when unknown.
function humanValue(v) {
  if (!Number.isFinite(v)) return '-';
  const units = [[1e12, 'T'], [1e9, 'B'], [1e6, 'M'], [1e3, 'K']];
  for (const [size, suffix] of units) {
    if (Math.abs(v) >= size) return `${(v / size).toFixed(v / size >= 100 ? 0 : 1)}${suffix}`;
  }
  return v.toFixed(0);
}

// What was screened, in words; `pathText` makes each input path safe for
// where the text is shown.
function describeSource(source, pathText = (p) => p) {
  if (source.kind === 'sample') {
    return `the built-in sample universe (seed ${source.seed}, ${plural(source.symbols, 'symbol')}, ${source.firstDate} to ${source.lastDate})`;
  }
  return `${plural(source.files, 'file')} in ${source.paths.map(pathText).join(', ')}`;
}

// Output formats: name → module exporting render(result, view); the html
// module exports renderHtml(result, view, options).
const FORMAT_MODULES = {
  table: './report-table',
  csv: './report-csv',
  json: './report-json',
  jsonl: './report-jsonl',
  html: './html-report',
};
const FORMATS = Object.keys(FORMAT_MODULES);

// The module that renders `format`; each is loaded only when asked for.
function formatModule(format) {
  return require(FORMAT_MODULES[format]);
}

function render(result, format, view, options = {}) {
  const m = formatModule(format);
  return format === 'html' ? m.renderHtml(result, view, options) : m.render(result, view, options);
}

module.exports = {
  DEFAULT_FORMAT,
  TABLE_TOP,
  NOT_RATED_PREVIEW,
  FORMATS,
  SORT_KEYS,
  SORT_NAMES,
  render,
  selectRows,
  selectUnrated,
  sortRows,
  warningsOf,
  warnedRows,
  failedChecks,
  failedCheckNames,
  describeSkip,
  plural,
  fixed,
  humanValue,
  describeSource,
};
