'use strict';
// The report's columns, each declared once: its name (the field of JSON,
// JSON Lines, the CSV header, --sort and the page's data), how to read it
// from a rated row and from a symbol not rated, its label and text for
// people (table and page), its unit, and how --sort orders it. Which
// outputs carry a column, and in which order, is the lists of OUTPUTS
// below; every format, the sort and the page's table derive from these.
//
// A column:
//   value(r)        the value of a rated row (r of result.rated)
//   unrated(u)      the value of a symbol not rated (absent: null)
//   label           the heading in the table and on the page
//   text(v, r, result)  the value as text for people (absent: the value)
//   slot            the record slot the column holds, if it holds one
//   unit            what a number counts: 'price', 'percent', 'index'
//                   (0-100), 'currency', 'score' (momentum), 'bars'
//   sort            accepted by --sort: { text } sorts A to Z first,
//                   numbers high to low; `descending` overrides that
//   joiner          a list written in one CSV cell, joined by this
//   className       the class of its cells on the page

const { priceText } = require('./price-text');
const { failedCheckNames, warningsOf, sourceFile, trendText, fixed, humanValue } = require('./row-text');

const oneDecimal = (v) => fixed(v, 1);
// A column holding a record slot: `slot` names it, the value is read from it.
const fromRecord = (slot) => ({ slot, value: (r) => r.record[slot] });

const COLUMNS = [
  { name: 'symbol', label: 'Symbol', value: (r) => r.symbol, unrated: (u) => u.symbol, sort: { text: true } },
  { name: 'status', value: (r) => r.record.statusName, unrated: (u) => u.status },
  { name: 'rating', label: 'RS', unit: 'index', value: (r) => r.rating, text: (v) => String(v), sort: {} },
  { name: 'close', label: 'Close', unit: 'price', ...fromRecord('lastClose'), text: (v) => priceText(v), sort: {} },
  {
    name: 'fromHighPct', label: 'From high', unit: 'percent', value: (r) => r.fromHighPct, sort: {},
    text: (v) => (Number.isFinite(v) ? `${v.toFixed(1)}%` : '-'),
  },
  { name: 'rsiDaily', label: 'RSI d', unit: 'index', ...fromRecord('rsiDaily'), text: oneDecimal, sort: {} },
  { name: 'rsiWeekly', label: 'RSI w', unit: 'index', ...fromRecord('rsiWeekly'), text: oneDecimal, sort: {} },
  { name: 'rsiMonthly', label: 'RSI m', unit: 'index', ...fromRecord('rsiMonthly'), text: oneDecimal, sort: {} },
  { name: 'adx', label: 'ADX', unit: 'index', ...fromRecord('adx'), text: oneDecimal, sort: {} },
  { name: 'avgValue', label: 'Avg value', unit: 'currency', value: (r) => r.avgValue, text: humanValue, sort: {} },
  // The Trend column: its value is whether every check passes, its text
  // says which failed.
  {
    name: 'passes', label: 'Trend', className: 'trend', value: (r) => r.passes, unrated: () => false,
    text: (v, r, result) => trendText(result, r),
  },
  { name: 'momentum', unit: 'score', ...fromRecord('momentum'), sort: {} },
  { name: 'momentumPrior', unit: 'score', ...fromRecord('momentumPrior') },
  { name: 'emaA', unit: 'price', ...fromRecord('emaA') },
  { name: 'emaB', unit: 'price', ...fromRecord('emaB') },
  { name: 'emaC', unit: 'price', ...fromRecord('emaC') },
  { name: 'highMax', unit: 'price', ...fromRecord('highMax') },
  { name: 'bars', unit: 'bars', value: (r) => r.bars, unrated: (u) => u.bars, sort: {} },
  { name: 'firstDate', value: (r) => r.firstDate, unrated: (u) => u.firstDate },
  {
    name: 'lastDate', label: 'Last date', value: (r) => r.lastDate, unrated: (u) => u.lastDate,
    text: (v) => v ?? '-', sort: { text: true, descending: true },
  },
  { name: 'reason', value: () => '', unrated: (u) => u.reason },
  { name: 'checks', value: (r) => r.checks },
  { name: 'failedChecks', value: (r) => failedCheckNames(r), joiner: ' ' },
  { name: 'warnings', value: (r) => warningsOf(r), unrated: (u) => warningsOf(u), joiner: '; ' },
  { name: 'file', value: (r) => sourceFile(r), unrated: (u) => sourceFile(u) },
];

const COLUMN = Object.freeze(Object.fromEntries(COLUMNS.map((c) => [c.name, Object.freeze({
  unrated: () => null,
  text: (v) => v,
  ...c,
})])));

// The columns each output carries, in its order.
const OUTPUTS = {
  table: ['symbol', 'rating', 'close', 'fromHighPct', 'rsiDaily', 'rsiWeekly', 'rsiMonthly', 'adx', 'avgValue', 'lastDate', 'passes'],
  csv: [
    'symbol', 'status', 'rating', 'close', 'fromHighPct', 'rsiDaily', 'rsiWeekly', 'rsiMonthly', 'adx', 'avgValue', 'passes',
    'momentum', 'momentumPrior', 'emaA', 'emaB', 'emaC', 'highMax', 'bars', 'lastDate', 'reason', 'failedChecks',
    'warnings', 'file',
  ],
  // A rated row of JSON and JSON Lines (the record follows in JSON, the
  // status in JSON Lines), and a symbol not rated.
  json: [
    'symbol', 'file', 'rating', 'close', 'fromHighPct', 'rsiDaily', 'rsiWeekly', 'rsiMonthly', 'adx', 'avgValue', 'passes',
    'checks', 'failedChecks', 'bars', 'firstDate', 'lastDate', 'warnings',
  ],
  jsonUnrated: ['symbol', 'file', 'status', 'reason', 'bars', 'firstDate', 'lastDate', 'warnings'],
  // The page's data for a rated row (warnings are added when there are
  // any), and its ranked table, which is the text table's.
  page: [
    'symbol', 'rating', 'close', 'fromHighPct', 'rsiDaily', 'rsiWeekly', 'rsiMonthly', 'adx', 'avgValue', 'passes',
    'lastDate', 'bars', 'momentum', 'momentumPrior', 'emaA', 'emaB', 'emaC', 'highMax', 'checks',
  ],
};

const columnsOf = (output) => Object.freeze(OUTPUTS[output].map((name) => COLUMN[name]));

// The columns --sort accepts, in the order of COLUMNS.
const SORT_COLUMNS = Object.freeze(COLUMNS.filter((c) => c.sort).map((c) => COLUMN[c.name]));

// Numbers (the columns with a unit) are right-aligned in the table and on
// the page.
function isNumeric(c) {
  return c.unit !== undefined;
}

// The record slots that hold prices (written by the price rule), and the
// column name of each slot a column holds (lastClose is `close`).
const PRICE_SLOTS = Object.freeze(new Set(COLUMNS.filter((c) => c.slot && c.unit === 'price').map((c) => c.slot)));
const FIELD_OF_SLOT = Object.freeze(Object.fromEntries(COLUMNS.filter((c) => c.slot).map((c) => [c.slot, c.name])));

// An object of the named columns' values for a rated row or, with
// `unrated`, a symbol not rated.
function rowObject(columns, row, unrated = false) {
  const o = {};
  for (const c of columns) o[c.name] = unrated ? c.unrated(row) : c.value(row);
  return o;
}

module.exports = {
  COLUMN,
  TABLE_COLUMNS: columnsOf('table'),
  CSV_COLUMNS: columnsOf('csv'),
  JSON_COLUMNS: columnsOf('json'),
  JSON_UNRATED_COLUMNS: columnsOf('jsonUnrated'),
  PAGE_COLUMNS: columnsOf('page'),
  SORT_COLUMNS,
  rowObject,
  isNumeric,
  PRICE_SLOTS,
  FIELD_OF_SLOT,
};
