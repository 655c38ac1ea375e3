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

// ---- columns a run adds ----
// With a groups file (--groups): each group column, as the file names it,
// then the group's rating and rank (rate/groups.js); with an earlier screen
// to compare with (--diff): each shown row's change (changes.js). Their
// names are the file's or these, and no group column may take the name of
// a field of the screen's own (RESERVED_NAMES).

const RUN_COLUMN_NAMES = Object.freeze(['groupRating', 'groupRank', 'change']);
// Every name a row of some output already has: its columns, the run's
// columns, the record of JSON, the rated flag of JSON Lines and the kind of
// its other lines.
const RESERVED_NAMES = Object.freeze([...COLUMNS.map((c) => c.name), ...RUN_COLUMN_NAMES, 'record', 'rated', 'kind']);

// A median of whole ratings may end in .5.
const ratingText = (v) => (v === null ? '-' : String(v));

function runColumn(c) {
  return Object.freeze({ text: (v) => v, ...c, unrated: c.unrated ?? c.value });
}

function groupColumn(name) {
  return runColumn({
    name, label: name, value: (r) => (r.groups ? r.groups[name] ?? null : null), text: (v) => v ?? '-', sort: { text: true },
  });
}

const GROUP_RATING = runColumn({
  name: 'groupRating', label: 'Group RS', unit: 'index', value: (r) => r.groupRating ?? null, text: ratingText, sort: {},
});
const GROUP_RANK = runColumn({
  name: 'groupRank', label: 'Group rank', unit: 'rank', value: (r) => r.groupRank ?? null, text: ratingText,
  sort: { descending: false },
});

// A symbol not rated has no change, unless the earlier screen showed it:
// then it is dropped.
function changeColumn({ changeOf, dropped }) {
  const gone = new Set(dropped.map((d) => d.symbol));
  return runColumn({
    name: 'change', label: 'Change', value: (r) => changeOf.get(r) ?? null, unrated: (u) => (gone.has(u.symbol) ? 'dropped' : null),
  });
}

// The columns a run adds, by name: { groups: [the group columns],
// groupRating, groupRank, change } (each null or empty when the run has
// none). `result.groups` is the screen's (rate/groups.js); `changes` what
// changes.js found, or null.
function runColumns(result, changes = null) {
  const g = result.groups ?? null;
  return {
    groups: g ? g.columns.map(groupColumn) : [],
    groupRating: g ? GROUP_RATING : null,
    groupRank: g ? GROUP_RANK : null,
    change: changes ? changeColumn(changes) : null,
  };
}

// The columns of `output` in a run: the output's own (OUTPUTS) with the
// run's columns where that output takes them: the table and the page's
// ranked table put the change and the first group column after the symbol;
// the others add every run column at the end (JSON's symbols not rated
// without the change, which the dropped list says).
function columnsFor(output, result, changes = null) {
  const base = columnsOf(output);
  const run = runColumns(result, changes);
  const present = (list) => list.filter((c) => c !== null);
  if (output === 'table') return [base[0], ...present([run.change, run.groups[0] ?? null]), ...base.slice(1)];
  const tail = [...run.groups, ...present([run.groupRating, run.groupRank, output === 'jsonUnrated' ? null : run.change])];
  return [...base, ...tail];
}

// An object of the named columns' values for a rated row or, with
// `unrated`, a symbol not rated.
function rowObject(columns, row, unrated = false) {
  const o = {};
  for (const c of columns) o[c.name] = unrated ? c.unrated(row) : c.value(row);
  return o;
}

module.exports = {
  COLUMN,
  RESERVED_NAMES,
  columnsFor,
  runColumns,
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
