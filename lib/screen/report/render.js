'use strict';
// What a screen report shows and in which format: the display filters
// (--min-value, --only-passing, --only, --where), the order (--sort), the
// row limit (--top), and the table of output formats. Each format renders
// in its own file; they all take (result, view) and return the whole text.

const path = require('path');
const {
  SORT_COLUMNS, columnCatalogue, resolveColumnNames, sortsDescending, outputColumns,
} = require('./columns');
const { compiledWhere } = require('./where-fields');
const {
  sourceFile, warningsOf, failedCheckNames, checkList, describeRow, failedChecks, trendText, fixed, humanValue,
} = require('./row-text');
const { terminalText } = require('../escape');
const { symbolFromFileName } = require('../symbols');

const DEFAULT_FORMAT = 'table';
// Rows the table shows when --top is not given; other formats show all.
const TABLE_TOP = 50;
// At most this many "Not rated" lines in the table while --top is in effect.
const NOT_RATED_PREVIEW = 10;

// How many lines a list under the table shows: a few while --top is in
// effect, all with --top 0.
function listLimit(view, length) {
  return view.top > 0 ? Math.min(view.top, NOT_RATED_PREVIEW, length) : length;
}

// The names --sort accepts among the fixed columns, aliases last.
const SORT_NAMES = [...SORT_COLUMNS.map((c) => c.name), ...SORT_COLUMNS.flatMap((c) => c.aliases)];

function isMissing(v) {
  return v === null || v === undefined || Number.isNaN(v);
}

// Rows in --sort order ({ key: a column name of the run, direction });
// missing values last in either direction. Ties keep the rating order.
// `catalogue`: the run's columns (columns.js's columnCatalogue).
function sortRows(rows, sort, catalogue = columnCatalogue()) {
  if (!sort) return rows;
  const [key] = resolveColumnNames([sort.key], catalogue, { option: 'sort', sortable: true });
  const column = catalogue.find(key);
  const descending = sort.direction ? sort.direction === 'desc' : sortsDescending(column);
  const keyed = rows.map((r, i) => ({ r, i, v: column.value(r) }));
  keyed.sort((x, y) => {
    const xm = isMissing(x.v);
    const ym = isMissing(y.v);
    if (xm || ym) return (xm - ym) || x.i - y.i;
    const c = x.v < y.v ? -1 : x.v > y.v ? 1 : 0;
    return (descending ? -c : c) || x.i - y.i;
  });
  return keyed.map((k) => k.r);
}

// The display filters a view sets, in the order they apply: each keeps a
// rated row or says, in words, why it leaves it out (for the symbols an
// earlier screen showed and this one does not).
function displayFilters(result, {
  minValue = 0, onlyPassing = false, only = null, where = null,
} = {}) {
  const filters = [];
  if (only) {
    const keep = new Set(only);
    filters.push({ keep: (r) => keep.has(r.symbol), why: () => 'not among the --only and --watchlist symbols' });
  }
  if (minValue > 0) {
    filters.push({
      keep: (r) => r.avgValue >= minValue,
      why: (r) => `average traded value ${humanValue(r.avgValue)}, below --min-value ${humanValue(minValue)}`,
    });
  }
  if (onlyPassing) {
    filters.push({
      keep: (r) => r.passes,
      why: (r) => `fails the trend filter (${failedChecks(result, r).map((c) => c.short).join(', ')}) under --only-passing`,
    });
  }
  if (where !== null) filters.push({ keep: compiledWhere(result, where).test, why: () => `does not pass --where ${where}` });
  return filters;
}

// view: { top, minValue, onlyPassing, only (symbols, or null for all),
// where (a filter expression, or null), sort }: by default the screen's
// own, result.settings.view.
// The rated rows that pass the display filters, in order, not limited.
function filteredRows(result, view = {}) {
  let rows = result.rated;
  for (const f of displayFilters(result, view)) rows = rows.filter(f.keep);
  return sortRows(rows, view.sort ?? null, columnCatalogue(result));
}

// The rated rows to show, after the display filters, in order, limited.
function selectRows(result, view = {}) {
  const rows = filteredRows(result, view);
  const top = view.top ?? 0;
  return top > 0 ? rows.slice(0, top) : rows;
}

// The columns of the table or the CSV (`output`): those --columns names
// (view.columns, names of the run's columns), or the output's own
// (columns.js's outputColumns, with the run's columns).
function shownColumns(result, view, output) {
  if (!view || !view.columns) return outputColumns(output, result);
  const catalogue = columnCatalogue(result);
  return resolveColumnNames(view.columns, catalogue).map((name) => catalogue.find(name));
}

// The symbols not rated that the report lists: those of --only, and none
// under --only-passing, as for the rated rows.
function selectUnrated(result, { onlyPassing = false, only = null } = {}) {
  if (onlyPassing) return [];
  if (!only) return result.unrated;
  const keep = new Set(only);
  return result.unrated.filter((u) => keep.has(u.symbol));
}

// The skipped files and the symbols left out of a file for a clash that a
// report lists, by the same rule: under --only those named after one of
// its symbols (a clash by its symbol, a file by its name), none under
// --only-passing.
function selectSkipped(result, { onlyPassing = false, only = null } = {}) {
  const all = [...result.skipped, ...(result.clashes ?? [])];
  if (onlyPassing) return [];
  if (!only) return all;
  const keep = new Set(only);
  return all.filter((s) => keep.has(s.symbol ?? symbolFromFileName(String(s.file))));
}

// The rows of the report that carry warnings: the shown rated rows, then
// the unrated ones the report lists.
function warnedRows(result, view = {}) {
  return [...selectRows(result, view), ...selectUnrated(result, view)].filter((r) => warningsOf(r).length > 0);
}

// "file line 3: reason", every part from the input escaped for a terminal.
function describeSkip(s) {
  const where = s.line > 0 ? `${terminalText(s.file)} line ${s.line}` : terminalText(s.file);
  return `${where}: ${terminalText(s.reason)}`;
}

function plural(n, word, many = `${word}s`) {
  return `${n} ${n === 1 ? word : many}`;
}

// What was screened, in words; `pathText` makes each input path safe for
// where the text is shown.
function describeSource(source, pathText = (p) => p) {
  if (source.kind === 'sample') {
    return `the built-in sample universe (seed ${source.seed}, ${plural(source.symbols, 'symbol')}, ${source.firstDate} to ${source.lastDate})`;
  }
  return `${plural(source.files, 'file')} in ${source.paths.map(pathText).join(', ')}`;
}

// Output formats: name → the module that renders it (exporting
// render(result, view); the html module exports renderHtml(result, view,
// options)), the file extension that chooses it for a report written
// to a file when no format is given, and whether the report holds a
// summary (the counts of the run; the command line says them on stderr
// for a format without one).
const FORMAT_TABLE = {
  table: { module: './table', summary: true },
  csv: { module: './csv', extension: '.csv', summary: false },
  json: { module: './json', extension: '.json', summary: true },
  jsonl: { module: './jsonl', extension: '.jsonl', summary: false },
  html: { module: './html-page', extension: '.html', summary: true },
};
const FORMATS = Object.keys(FORMAT_TABLE);
const FORMAT_EXTENSIONS = FORMATS.map((f) => FORMAT_TABLE[f].extension).filter(Boolean);

// The format a file's extension names (any case), or null.
function formatOfFile(file) {
  const extension = path.extname(String(file)).toLowerCase();
  return FORMATS.find((f) => FORMAT_TABLE[f].extension === extension) ?? null;
}

// Whether a report in `format` holds a summary of the run.
function hasSummary(format) {
  return FORMAT_TABLE[format].summary;
}

// The module that renders `format`; each is loaded only when asked for.
function formatModule(format) {
  return require(FORMAT_TABLE[format].module);
}

// `view` defaults to the screen's own (result.settings.view).
function render(result, format, view = result.settings.view, options = {}) {
  const m = formatModule(format);
  return format === 'html' ? m.renderHtml(result, view, options) : m.render(result, view, options);
}

module.exports = {
  DEFAULT_FORMAT,
  TABLE_TOP,
  NOT_RATED_PREVIEW,
  listLimit,
  FORMATS,
  FORMAT_EXTENSIONS,
  formatOfFile,
  hasSummary,
  SORT_NAMES,
  shownColumns,
  render,
  selectRows,
  filteredRows,
  displayFilters,
  selectUnrated,
  selectSkipped,
  sortRows,
  checkList,
  describeRow,
  warningsOf,
  warnedRows,
  failedChecks,
  failedCheckNames,
  sourceFile,
  trendText,
  describeSkip,
  plural,
  fixed,
  humanValue,
  describeSource,
};
