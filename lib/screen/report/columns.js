'use strict';
// The report's columns, each declared once: its name (the field of JSON,
// JSON Lines, the CSV header, --columns, --sort and the page's data), its
// type, how to read it from a rated row and from a symbol not rated, its
// label and text for people (table and page), its unit, and how --sort
// orders it. Which outputs carry a column by default, and in which order,
// is the lists of OUTPUTS below; every format, the sort, --columns and the
// page's table derive from these.
//
// A column:
//   type            'number', 'text' or 'flag' (true or false): what a
//                   filter may compare it with; 'list' (texts) and 'checks'
//                   (an object of flags) for the structured columns
//   value(r)        the value of a rated row (r of result.rated)
//   unrated(u)      the value of a symbol not rated (absent: null)
//   partial(u)      the value of a symbol whose history is too short for
//                   a record, from what that history defines (u.partial,
//                   u.fields), for the outputs that give it (JSON, JSON
//                   Lines); absent: the column has none
//   label           the heading in the table and on the page (absent: the
//                   name); a function of the result when it depends on the
//                   run's settings
//   text(v, r, result)  the value as text for people (absent: by its unit)
//   slot            the record slot the column holds, if it holds one
//   field           the field (run/fields.js) the column holds, if any
//   unit            what a number counts: 'price', 'percent', 'index'
//                   (0-100), 'currency', 'score' (momentum), 'bars',
//                   'volume' (shares), 'ratio'
//   sorts           false for a column --sort does not take (one that is
//                   the same for every rated row, or one that follows from
//                   the order)
//   filters         false for a column --where cannot read (one that
//                   follows from the rows shown)
//   inTable, everyRow  for a run column: see outputColumns
//   descending      --sort orders it high to low (or Z to A) unless told;
//                   absent: numbers and flags high to low, text A to Z
//   aliases         other names --columns and --sort accept for it
//   joiner          a list written in one CSV cell, joined by this
//   className       the class of its cells on the page
//   meaning         what a field's value is, in words (show)
//
// The columns of a run (columnCatalogue) are these, then those that each
// entry of RUN_COLUMN_SOURCES adds for the run: columns that exist only
// with some setting, or whose names are known only when the run starts.
// --columns, --sort and anything else that names columns look them up in
// the run's catalogue.

const { priceText } = require('./price-text');
const { editDistance } = require('../edit-distance');
const { failedCheckNames, warningsOf, sourceFile, trendText, fixed, humanValue } = require('./row-text');
const { BENCHMARK_FIELDS, BENCHMARK_AT, REL_PERF_BARS } = require('../run/benchmark');
const {
  FIELD_NAMES, FIELD, LOW_WINDOW, ATR_PERIOD, VOLUME_BARS,
} = require('../run/fields');
const { PARAM } = require('../../api');

const oneDecimal = (v) => fixed(v, 1);
const percentText = (v) => (Number.isFinite(v) ? `${v.toFixed(1)}%` : '-');
// A column holding a record slot: `slot` names it, the value is read from it.
const fromRecord = (slot) => ({ slot, type: 'number', value: (r) => r.record[slot] });
// The slot of the partial record (task.js's partialRecord) a column holds.
const fromPartial = (slot) => ({ partial: (u) => (u.partial ? u.partial[slot] : null) });
// A column holding a field: every row has its fields, a young one too.
const fromFields = (name) => {
  const slot = FIELD[name];
  const value = (r) => (r.fields ? r.fields[slot] : NaN);
  return { field: name, type: 'number', value, partial: value };
};
// An EMA's heading, with its period in the run.
const emaLabel = (letter) => (result) => `EMA${result && result.settings ? result.settings.params[PARAM[`emaPeriod${letter}`]] : letter}`;

// Text for people of a number without a text of its own, by unit.
const UNIT_TEXT = {
  price: priceText,
  percent: percentText,
  index: oneDecimal,
  currency: humanValue,
  volume: humanValue,
  score: (v) => fixed(v, 3),
  ratio: (v) => fixed(v, 2),
  bars: (v) => (Number.isFinite(v) ? String(v) : '-'),
};

// The fields (run/fields.js) as columns: heading, unit and meaning of
// each (the meaning is what `show` says of it).
const FIELD_COLUMNS = {
  change1d: { label: 'Chg 1d', unit: 'percent', meaning: 'percent change of the close over 1 bar' },
  change5d: { label: 'Chg 5d', unit: 'percent', meaning: 'percent change of the close over 5 bars' },
  change21d: { label: 'Chg 21d', unit: 'percent', meaning: 'percent change of the close over 21 bars' },
  change63d: { label: 'Chg 63d', unit: 'percent', meaning: 'percent change of the close over 63 bars' },
  fromLowPct: { label: 'From low', unit: 'percent', meaning: `percent above the lowest low of the last ${LOW_WINDOW} bars` },
  atr14: { label: 'ATR', unit: 'price', meaning: `Wilder's average true range over ${ATR_PERIOD} bars` },
  atrPct: { label: 'ATR %', unit: 'percent', meaning: 'atr14 as a percent of the close' },
  relVolume: { label: 'Rel vol', unit: 'ratio', meaning: 'last volume over avgVolume50' },
  avgVolume50: { label: 'Avg vol', unit: 'volume', meaning: `mean volume of the ${VOLUME_BARS} bars before the last` },
  sma50: { label: 'SMA50', unit: 'price', meaning: 'mean of the last 50 closes' },
  sma150: { label: 'SMA150', unit: 'price', meaning: 'mean of the last 150 closes' },
  sma200: { label: 'SMA200', unit: 'price', meaning: 'mean of the last 200 closes' },
};

const COLUMNS = [
  { name: 'symbol', label: 'Symbol', type: 'text', value: (r) => r.symbol, unrated: (u) => u.symbol },
  { name: 'status', label: 'Status', type: 'text', value: (r) => r.record.statusName, unrated: (u) => u.status, sorts: false },
  { name: 'rating', label: 'RS', type: 'number', unit: 'index', value: (r) => r.rating, text: (v) => String(v), aliases: ['rs'] },
  { name: 'close', label: 'Close', unit: 'price', ...fromRecord('lastClose'), ...fromPartial('lastClose'), text: (v) => priceText(v) },
  { name: 'fromHighPct', label: 'From high', type: 'number', unit: 'percent', value: (r) => r.fromHighPct, text: percentText },
  { name: 'rsiDaily', label: 'RSI d', unit: 'index', ...fromRecord('rsiDaily'), ...fromPartial('rsiDaily'), text: oneDecimal },
  { name: 'rsiWeekly', label: 'RSI w', unit: 'index', ...fromRecord('rsiWeekly'), text: oneDecimal },
  { name: 'rsiMonthly', label: 'RSI m', unit: 'index', ...fromRecord('rsiMonthly'), text: oneDecimal },
  { name: 'adx', label: 'ADX', unit: 'index', ...fromRecord('adx'), text: oneDecimal },
  { name: 'avgValue', label: 'Avg value', type: 'number', unit: 'currency', value: (r) => r.avgValue, text: humanValue },
  // The Trend column: its value is whether every check passes, its text
  // says which failed.
  {
    name: 'passes', label: 'Trend', type: 'flag', className: 'trend', value: (r) => r.passes, unrated: () => false,
    text: (v, r, result) => trendText(result, r),
  },
  { name: 'momentum', label: 'Momentum', unit: 'score', ...fromRecord('momentum') },
  { name: 'momentumPrior', label: 'Momentum prior', unit: 'score', ...fromRecord('momentumPrior') },
  { name: 'emaA', label: emaLabel('A'), unit: 'price', ...fromRecord('emaA'), ...fromPartial('emaA') },
  { name: 'emaB', label: emaLabel('B'), unit: 'price', ...fromRecord('emaB'), ...fromPartial('emaB') },
  { name: 'emaC', label: emaLabel('C'), unit: 'price', ...fromRecord('emaC'), ...fromPartial('emaC') },
  { name: 'highMax', label: 'High', unit: 'price', ...fromRecord('highMax') },
  { name: 'highMaxIndex', label: 'High bar', unit: 'bars', ...fromRecord('highMaxIndex') },
  { name: 'bars', label: 'Bars', type: 'number', unit: 'bars', value: (r) => r.bars, unrated: (u) => u.bars },
  { name: 'firstDate', label: 'First date', type: 'text', value: (r) => r.firstDate, unrated: (u) => u.firstDate },
  {
    name: 'lastDate', label: 'Last date', type: 'text', value: (r) => r.lastDate, unrated: (u) => u.lastDate,
    text: (v) => v ?? '-', descending: true,
  },
  { name: 'reason', label: 'Reason', type: 'text', value: () => '', unrated: (u) => u.reason, sorts: false },
  { name: 'checks', type: 'checks', value: (r) => r.checks },
  { name: 'failedChecks', label: 'Failed checks', type: 'list', value: (r) => failedCheckNames(r), joiner: ' ' },
  { name: 'warnings', label: 'Warnings', type: 'list', value: (r) => warningsOf(r), unrated: (u) => warningsOf(u), joiner: '; ' },
  { name: 'file', label: 'File', type: 'text', value: (r) => sourceFile(r), unrated: (u) => sourceFile(u) },
  ...FIELD_NAMES.map((name) => ({ name, ...FIELD_COLUMNS[name], ...fromFields(name) })),
];

// The types a column may have; the first three are values a filter or a
// sort can compare.
const COLUMN_TYPES = Object.freeze(['number', 'text', 'flag', 'list', 'checks']);
const SORTABLE_TYPES = new Set(['number', 'text', 'flag']);

// A column with its defaults filled in, frozen. Run-time columns (of
// RUN_COLUMN_SOURCES) are made with it too.
function makeColumn(c) {
  if (!COLUMN_TYPES.includes(c.type)) throw new Error(`column ${c.name}: type must be one of ${COLUMN_TYPES.join(', ')}`);
  const unitText = c.unit !== undefined ? UNIT_TEXT[c.unit] : undefined;
  return Object.freeze({
    unrated: () => null,
    text: unitText ?? ((v) => v),
    label: c.name,
    aliases: [],
    ...c,
  });
}

const COLUMN = Object.freeze(Object.fromEntries(COLUMNS.map((c) => [c.name, makeColumn(c)])));

// The fields against a benchmark (run/benchmark.js) as columns, which a
// run has when it has a benchmark: each reads the row's `relative` (screen.js),
// and a symbol not rated has none of them.
const BENCHMARK_COLUMN_TEXT = {
  rsLine: { label: 'RS line', type: 'number', unit: 'ratio', text: priceText },
  rsLineHigh: { label: 'RS high', type: 'flag', text: (v) => (v === true ? 'yes' : v === false ? 'no' : '-') },
  ...Object.fromEntries(REL_PERF_BARS.map((k) => [`relPerf${k}`, { label: `Rel ${k}`, type: 'number', unit: 'percent' }])),
};
const BENCHMARK_COLUMNS = Object.freeze(BENCHMARK_FIELDS.map((name) => {
  const at = BENCHMARK_AT[name];
  const value = BENCHMARK_COLUMN_TEXT[name].type === 'flag'
    ? (r) => (r.relative ? r.relative[at] === 1 : null)
    : (r) => (r.relative ? r.relative[at] : NaN);
  return makeColumn({ name, ...BENCHMARK_COLUMN_TEXT[name], value });
}));

function benchmarkColumns(result) {
  return result.settings && result.settings.benchmark ? BENCHMARK_COLUMNS : [];
}

// The columns each output carries by default, in its order. The fields
// come last in every output that has them (they were added after the
// others), and the text table has none of them unless --columns asks.
const OUTPUTS = {
  table: ['symbol', 'rating', 'close', 'fromHighPct', 'rsiDaily', 'rsiWeekly', 'rsiMonthly', 'adx', 'avgValue', 'lastDate', 'passes'],
  csv: [
    'symbol', 'status', 'rating', 'close', 'fromHighPct', 'rsiDaily', 'rsiWeekly', 'rsiMonthly', 'adx', 'avgValue', 'passes',
    'momentum', 'momentumPrior', 'emaA', 'emaB', 'emaC', 'highMax', 'bars', 'lastDate', 'reason', 'failedChecks',
    'warnings', 'file', ...FIELD_NAMES,
  ],
  // A rated row of JSON (the whole record follows), a symbol not rated in
  // JSON and JSON Lines, and what a symbol whose history is too short for
  // a record adds to that (with partial: true).
  json: [
    'symbol', 'file', 'rating', 'close', 'fromHighPct', 'rsiDaily', 'rsiWeekly', 'rsiMonthly', 'adx', 'avgValue', 'passes',
    'checks', 'failedChecks', 'bars', 'firstDate', 'lastDate', 'warnings', ...FIELD_NAMES,
  ],
  // A rated row of JSON Lines: JSON's without the record, with the status.
  jsonl: [
    'symbol', 'file', 'rating', 'close', 'fromHighPct', 'rsiDaily', 'rsiWeekly', 'rsiMonthly', 'adx', 'avgValue', 'passes',
    'checks', 'failedChecks', 'bars', 'firstDate', 'lastDate', 'warnings', 'status', ...FIELD_NAMES,
  ],
  jsonUnrated: ['symbol', 'file', 'status', 'reason', 'bars', 'firstDate', 'lastDate', 'warnings'],
  jsonPartial: ['close', 'emaA', 'emaB', 'emaC', 'rsiDaily', ...FIELD_NAMES],
  // The page's data for a rated row (warnings are added when there are
  // any), and its ranked table, which is the text table's.
  page: [
    'symbol', 'rating', 'close', 'fromHighPct', 'rsiDaily', 'rsiWeekly', 'rsiMonthly', 'adx', 'avgValue', 'passes',
    'lastDate', 'bars', 'momentum', 'momentumPrior', 'emaA', 'emaB', 'emaC', 'highMax', 'checks', ...FIELD_NAMES,
  ],
};

const columnsOf = (output) => Object.freeze(OUTPUTS[output].map((name) => COLUMN[name]));
const FIXED_OUTPUT_COLUMNS = Object.freeze(Object.fromEntries(Object.keys(OUTPUTS).map((output) => [output, columnsOf(output)])));

// Whether --sort can order rows by a column.
function isSortable(c) {
  return SORTABLE_TYPES.has(c.type) && c.sorts !== false;
}

// Whether --sort orders a column high to low (Z to A) unless told.
function sortsDescending(c) {
  return c.descending ?? c.type !== 'text';
}

// The fixed columns --sort accepts, in the order of COLUMNS.
const SORT_COLUMNS = Object.freeze(COLUMNS.map((c) => COLUMN[c.name]).filter(isSortable));

// Numbers are right-aligned in the table and on the page.
function isNumeric(c) {
  return c.type === 'number';
}

// A column's heading in a run.
function columnLabel(c, result) {
  return typeof c.label === 'function' ? c.label(result) : c.label;
}

// The record slots that hold prices (written by the price rule), and the
// column name of each slot a column holds (lastClose is `close`).
const PRICE_SLOTS = Object.freeze(new Set(COLUMNS.filter((c) => c.slot && c.unit === 'price').map((c) => c.slot)));
const FIELD_OF_SLOT = Object.freeze(Object.fromEntries(COLUMNS.filter((c) => c.slot).map((c) => [c.slot, c.name])));

// Sources of the columns a run adds to the fixed ones: each a function of
// the run's result (or of { settings } before the run, when --columns and
// --sort are checked) returning the columns (makeColumn's) it adds, none
// when the run has nothing for it. The names must not clash with others.
const RUN_COLUMN_SOURCES = [benchmarkColumns];

// The columns the run's sources add, in their order.
function runColumns(result) {
  const added = [];
  for (const source of RUN_COLUMN_SOURCES) added.push(...source(result));
  return added;
}

// The outputs that carry the run's own columns after their fixed ones
// (the text table shows them when --columns names them).
const RUN_COLUMN_OUTPUTS = new Set(['csv', 'json', 'jsonl', 'page']);

// The columns `output` carries for a run: its fixed ones (OUTPUTS), then
// for the outputs of RUN_COLUMN_OUTPUTS the run's own. A run column may
// ask for more: `inTable`, to stand after the symbol in the text table
// (without --columns) and the page's ranked table; `everyRow`, to be in
// JSON's and JSON Lines' objects of the symbols not rated too.
function outputColumns(output, result) {
  const fixed = FIXED_OUTPUT_COLUMNS[output];
  if (!result) return fixed;
  let added = runColumns(result);
  if (output === 'table') {
    added = added.filter((c) => c.inTable);
    return added.length === 0 ? fixed : Object.freeze([fixed[0], ...added, ...fixed.slice(1)]);
  }
  if (output === 'jsonUnrated') added = added.filter((c) => c.everyRow);
  else if (!RUN_COLUMN_OUTPUTS.has(output)) return fixed;
  return added.length === 0 ? fixed : Object.freeze([...fixed, ...added]);
}

// ---- columns a run adds ----
// With a groups file (settings.groups, rate/groups.js): each group column
// as the file names it (text), then the group's rating and rank; compared
// with an earlier screen (settings.diff, changes.js): each shown row's
// change. No group column may take the name of a field of the screen's own
// (RESERVED_NAMES).

// A median of whole ratings may end in .5: shown as it is.
const wholeOrHalf = (v) => (v === null || v === undefined ? '-' : String(v));

// The first group column stands in the table after the symbol.
function groupColumn(name, i) {
  const value = (r) => (r.groups ? r.groups[name] ?? null : null);
  return makeColumn({
    name, label: name, type: 'text', value, unrated: value, text: (v) => v ?? '-', everyRow: true, inTable: i === 0,
  });
}

const GROUP_RATING = makeColumn({
  name: 'groupRating', label: 'Group RS', type: 'number', value: (r) => r.groupRating ?? null,
  unrated: (u) => u.groupRating ?? null, text: wholeOrHalf, everyRow: true,
});
const GROUP_RANK = makeColumn({
  name: 'groupRank', label: 'Group rank', type: 'number', value: (r) => r.groupRank ?? null,
  unrated: (u) => u.groupRank ?? null, text: wholeOrHalf, descending: false, everyRow: true,
});

RUN_COLUMN_SOURCES.push((run) => (run.settings.groups ? [...run.settings.groups.columns.map(groupColumn), GROUP_RATING, GROUP_RANK] : []));

// The change follows from the rows shown, so it can neither order nor
// filter them (`sorts` and `filters` false). A symbol not rated has none,
// unless the earlier screen showed it: then it is dropped.
function changeColumn(run) {
  // changes.js reads the rows through render.js, which reads this file.
  const changes = () => require('./changes').changesOf(run);
  return makeColumn({
    name: 'change', label: 'Change', type: 'text', sorts: false, filters: false, inTable: true,
    value: (r) => changes().changeOf.get(r) ?? null,
    unrated: (u) => (changes().droppedSymbols.has(u.symbol) ? 'dropped' : null),
  });
}

RUN_COLUMN_SOURCES.push((run) => (run.settings.diff ? [changeColumn(run)] : []));

const RUN_COLUMN_NAMES = Object.freeze(['groupRating', 'groupRank', 'change']);
// Every name a row of some output already has, in any case: the fixed
// columns and their aliases, the run's columns, the record of JSON, the
// flags of JSON and JSON Lines rows and the kind of JSON Lines' other
// lines.
const RESERVED_NAMES = Object.freeze([
  ...COLUMNS.flatMap((c) => [c.name, ...(c.aliases ?? [])]), ...BENCHMARK_COLUMNS.map((c) => c.name), ...RUN_COLUMN_NAMES,
  'record', 'rated', 'partial', 'kind',
]);

// The columns of a run: { columns, find(name) }, `columns` the fixed ones
// then the run's own, `find` a column by its name or an alias in any case
// (undefined for none). `result` may be null: the fixed columns only.
function columnCatalogue(result = null) {
  const columns = [...COLUMNS.map((c) => COLUMN[c.name])];
  if (result !== null) columns.push(...runColumns(result));
  const byName = new Map();
  for (const c of columns) {
    for (const name of [c.name, ...c.aliases]) {
      const key = name.toLowerCase();
      if (byName.has(key)) throw new Error(`two columns are named ${name}`);
      byName.set(key, c);
    }
  }
  return Object.freeze({
    columns: Object.freeze(columns),
    find: (name) => byName.get(String(name).toLowerCase()),
    names: Object.freeze([...byName.keys()]),
  });
}

// The column name closest to `name` (in any case), if one is close enough
// to be a slip: at most a third of its letters wrong, or one it starts.
function closestColumn(catalogue, name) {
  const wanted = String(name).toLowerCase();
  let best = null;
  let bestDistance = Infinity;
  for (const c of catalogue.columns) {
    for (const candidate of [c.name, ...c.aliases]) {
      const distance = editDistance(wanted, candidate.toLowerCase());
      if (distance < bestDistance) {
        best = c.name;
        bestDistance = distance;
      }
    }
  }
  if (best !== null && bestDistance <= Math.max(1, Math.floor(wanted.length / 3))) return best;
  const started = wanted.length >= 3 ? catalogue.columns.find((c) => c.name.toLowerCase().startsWith(wanted)) : undefined;
  return started ? started.name : null;
}

// A column name that is not one of the run's. `option` is the screen()
// option that named it ('columns' or 'sort'), `allowed` the names it may
// be (aliases last), `suggestion` the closest of them or null; `detail`
// says it all without the option's name.
class UnknownColumnError extends RangeError {
  constructor(option, name, catalogue, allowed) {
    const suggestion = closestColumn({ columns: catalogue.columns.filter((c) => allowed.includes(c.name)) }, name);
    const guess = suggestion ? `; did you mean ${suggestion}?` : '';
    const detail = option === 'sort'
      ? `needs a column (${allowed.join(', ')}), optionally with :asc or :desc, got "${name}"${guess}`
      : `unknown column "${name}"${guess}${guess ? ' ' : '; '}the columns are ${allowed.join(', ')}`;
    super(`screen: ${option} ${detail}`);
    this.option = option;
    this.column = name;
    this.suggestion = suggestion;
    this.detail = detail;
  }
}

// The canonical names of the columns `names` asks for (any case, aliases
// allowed), in the order given; an unknown name is an UnknownColumnError.
// `sortable`: only columns --sort can order by.
function resolveColumnNames(names, catalogue, { option = 'columns', sortable = false } = {}) {
  const usable = catalogue.columns.filter((c) => !sortable || isSortable(c));
  const allowed = [...usable.map((c) => c.name), ...usable.flatMap((c) => c.aliases)];
  return names.map((name) => {
    const c = catalogue.find(name);
    if (c === undefined || !allowed.includes(c.name)) throw new UnknownColumnError(option, name, catalogue, allowed);
    return c.name;
  });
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
  COLUMN_TYPES,
  TABLE_COLUMNS: FIXED_OUTPUT_COLUMNS.table,
  CSV_COLUMNS: FIXED_OUTPUT_COLUMNS.csv,
  JSON_COLUMNS: FIXED_OUTPUT_COLUMNS.json,
  JSONL_COLUMNS: FIXED_OUTPUT_COLUMNS.jsonl,
  JSON_UNRATED_COLUMNS: FIXED_OUTPUT_COLUMNS.jsonUnrated,
  JSON_PARTIAL_COLUMNS: FIXED_OUTPUT_COLUMNS.jsonPartial,
  PAGE_COLUMNS: FIXED_OUTPUT_COLUMNS.page,
  BENCHMARK_COLUMNS,
  outputColumns,
  runColumns,
  SORT_COLUMNS,
  RUN_COLUMN_SOURCES,
  RESERVED_NAMES,
  UnknownColumnError,
  makeColumn,
  columnCatalogue,
  resolveColumnNames,
  closestColumn,
  columnLabel,
  isSortable,
  sortsDescending,
  rowObject,
  isNumeric,
  PRICE_SLOTS,
  FIELD_OF_SLOT,
};
