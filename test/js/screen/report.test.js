'use strict';
// The report formats on a small made-up result: display filters and
// order, CSV cells (text defused, numbers untouched), JSON escaping, the
// table's escaping and its bounded "Not rated" and warnings lists.

const test = require('node:test');
const assert = require('node:assert/strict');

const { defaultParams } = require('../../../lib/api.js');
const { trendChecks } = require('../../../lib/screen/rate/rank.js');
const { render, selectRows } = require('../../../lib/screen/report/render.js');
const { screenSettings } = require('../../../lib/screen/settings.js');
const { priceText, pairTexts, columnTexts, axisTexts } = require('../../../lib/screen/report/price-text.js');
const { FIELD_NAMES } = require('../../../lib/screen/run/fields.js');

// The rows made here have no fields: a CSV line of them ends in one empty
// cell per field, after the columns the fields follow. The line without
// those cells (which it must end in).
const FIELD_CELLS = ','.repeat(FIELD_NAMES.length);
function beforeFields(line) {
  assert.ok(line.endsWith(FIELD_CELLS), `empty field cells at the end: ${line}`);
  return line.slice(0, -FIELD_CELLS.length);
}

function ratedRow(symbol, rating, fields) {
  const record = {
    status: 0, statusName: 'OK', lastClose: 100, emaA: 95, emaB: 90, emaC: 85, momentum: rating / 100,
    momentumPrior: 0, avgDollarVolume: 1, highMax: 110, highMaxIndex: 300, rsiDaily: 50, rsiWeekly: 50,
    rsiMonthly: 50, adx: 20, lastIndex: 399, barCount: 400, ...fields,
  };
  const { passes, ...checks } = trendChecks(record);
  return {
    symbol, rating, record, checks, passes, bars: 400, firstDate: '2023-06-01', lastDate: '2024-12-31',
    fromHighPct: (record.lastClose / record.highMax - 1) * 100, avgValue: record.avgDollarVolume * 1e7,
  };
}

function result(rated, unrated = [], options = {}) {
  return {
    settings: screenSettings({ paths: ['data\x1b[2J'], ...options }),
    source: { kind: 'files', paths: ['data\x1b[2J'], files: rated.length + unrated.length, unreadablePaths: 0 },
    params: Array.from(defaultParams()),
    nearHighPct: 25,
    maxStale: 5,
    rated,
    unrated,
    skipped: [],
    stats: { symbols: rated.length + unrated.length },
  };
}

const unratedRow = (symbol, reason) => ({
  symbol, status: 'SHORT_HISTORY', reason, bars: 10, firstDate: '2024-12-01', lastDate: '2024-12-31',
});

test('rows: --only, --min-value, --only-passing, then --sort, then --top', () => {
  const r = result([
    ratedRow('AAA', 99, { rsiDaily: 40 }),
    ratedRow('BBB', 80, { rsiDaily: NaN }),
    ratedRow('CCC', 60, { rsiDaily: 70, emaA: 101 }),
    ratedRow('DDD', 40, { rsiDaily: 55, avgDollarVolume: 0.01 }),
  ]);
  const order = (view) => selectRows(r, view).map((x) => x.symbol);
  assert.deepEqual(order({}), ['AAA', 'BBB', 'CCC', 'DDD']);
  assert.deepEqual(order({ sort: { key: 'rsiDaily', direction: null } }), ['CCC', 'DDD', 'AAA', 'BBB']);
  assert.deepEqual(order({ sort: { key: 'rsiDaily', direction: 'asc' } }), ['AAA', 'DDD', 'CCC', 'BBB']);
  assert.deepEqual(order({ sort: { key: 'symbol', direction: 'desc' } }), ['DDD', 'CCC', 'BBB', 'AAA']);
  assert.deepEqual(order({ sort: { key: 'rsiDaily', direction: null }, top: 2 }), ['CCC', 'DDD']);
  assert.deepEqual(order({ only: new Set(['DDD', 'BBB', 'ZZZ']) }), ['BBB', 'DDD']);
  assert.deepEqual(order({ minValue: 1e6 }), ['AAA', 'BBB', 'CCC']);
  assert.deepEqual(order({ onlyPassing: true }), ['AAA', 'BBB', 'DDD']);
});

test('rows: --where filters the rated rows with the other filters, before --sort and --top', () => {
  const r = result([
    ratedRow('AAA', 99, { rsiDaily: 40, adx: 30 }),
    ratedRow('BBB', 80, { rsiDaily: NaN, adx: 35 }),
    ratedRow('CCC', 60, { rsiDaily: 70, adx: 10, emaA: 101 }),
    ratedRow('DDD', 40, { rsiDaily: 55, adx: 25, avgDollarVolume: 0.01 }),
  ]);
  const order = (view) => selectRows(r, view).map((x) => x.symbol);
  assert.deepEqual(order({ where: 'adx >= 25' }), ['AAA', 'BBB', 'DDD']);
  assert.deepEqual(order({ where: 'adx >= 25', top: 2 }), ['AAA', 'BBB']);
  assert.deepEqual(order({ where: 'adx >= 25', sort: { key: 'adx', direction: 'asc' }, top: 2 }), ['DDD', 'AAA']);
  assert.deepEqual(order({ where: 'rsiDaily > 50', onlyPassing: true }), ['DDD']);
  assert.deepEqual(order({ where: 'not rsiDaily > 50', minValue: 1e6 }), ['AAA', 'BBB']);
  assert.deepEqual(order({ where: 'symbol == "ccc" or passes and close > 99', only: ['CCC', 'DDD'] }), ['CCC', 'DDD']);
  assert.deepEqual(order({ where: 'rsiDaily > 100' }), []);
  assert.throws(() => selectRows(r, { where: 'rsi > 1' }), { name: 'WhereError', message: 'unknown field "rsi"; did you mean rsiDaily?' });
});

test('every format with a summary says how many rated rows pass --where', () => {
  const r = result([
    ratedRow('AAA', 99, { adx: 30 }),
    ratedRow('BBB', 80, { adx: 35 }),
    ratedRow('CCC', 60, { adx: 10, emaA: 101 }),
  ], [unratedRow('UUU', 'short')]);
  const view = { where: 'adx > 20', onlyPassing: true, top: 1 };
  const table = render(r, 'table', view);
  assert.match(table, /, 2 pass the trend filter \(\w+ engine\); where: 2 of 3 rated symbols pass; 1 shown\.\n$/);
  assert.match(render(r, 'table', { where: 'adx > 30' }), /; where: 1 of 3 rated symbols passes; 1 shown\.\n$/);
  assert.doesNotMatch(render(r, 'table', {}), /where/);
  const doc = JSON.parse(render(r, 'json', view));
  assert.deepEqual(doc.summary.where, { expression: 'adx > 20', passed: 2, rated: 3 });
  assert.equal(doc.summary.shown, 1);
  assert.equal('where' in JSON.parse(render(r, 'json', {})).summary, false);
  // CSV and JSON Lines keep to their rows (the command line says the count
  // on stderr); the symbols not rated are listed as without --where.
  const csv = render(r, 'csv', view).trim().split('\n');
  assert.deepEqual(csv.slice(1).map((l) => l.split(',')[0]), ['AAA']);
  const csvAll = render(r, 'csv', { where: 'adx > 20' }).trim().split('\n');
  assert.deepEqual(csvAll.slice(1).map((l) => l.split(',')[0]), ['AAA', 'BBB', 'UUU']);
  const jsonl = render(r, 'jsonl', { where: 'adx > 20' }).trim().split('\n').map((l) => JSON.parse(l).symbol);
  assert.deepEqual(jsonl, ['AAA', 'BBB', 'UUU']);
});

// A row as screen() leaves it: where its symbol was read from rides along,
// not enumerable.
function readFrom(row, file) {
  return Object.defineProperty(row, 'origin', { value: { file, path: file }, enumerable: false });
}

test('every format takes its columns from the one column table: headings, CSV header, JSON keys, --sort names', () => {
  const { COLUMN, TABLE_COLUMNS, CSV_COLUMNS, JSON_COLUMNS, JSON_UNRATED_COLUMNS, SORT_COLUMNS } = require('../../../lib/screen/report/columns.js');
  const { SORT_NAMES } = require('../../../lib/screen/report/render.js');
  const { COLUMNS: PAGE_TABLE } = require('../../../lib/screen/report/html-page.js');
  for (const list of [TABLE_COLUMNS, CSV_COLUMNS, JSON_COLUMNS, JSON_UNRATED_COLUMNS, SORT_COLUMNS]) {
    for (const c of list) assert.equal(c, COLUMN[c.name], c.name);
  }
  const r = result([ratedRow('AAA', 50, { rsiDaily: 61.25 })], [unratedRow('BBB', 'short')]);
  const table = render(r, 'table', {}).split('\n');
  assert.equal(table[2].split(/ {2,}/).join('|'), TABLE_COLUMNS.map((c) => c.label).join('|'));
  assert.match(table[3], /\b61\.3\b/);
  assert.equal(PAGE_TABLE, TABLE_COLUMNS);
  const csv = render(r, 'csv', {}).trim().split('\n');
  assert.equal(csv[0], CSV_COLUMNS.map((c) => c.name).join(','));
  assert.ok(csv.slice(1).every((line) => line.split(',').length === CSV_COLUMNS.length));
  const doc = JSON.parse(render(r, 'json', {}));
  assert.deepEqual(Object.keys(doc.rated[0]), [...JSON_COLUMNS.map((c) => c.name), 'record']);
  assert.deepEqual(Object.keys(doc.notRated[0]), JSON_UNRATED_COLUMNS.map((c) => c.name));
  assert.equal(doc.rated[0].rsiDaily, 61.25);
  assert.deepEqual(SORT_NAMES, [...SORT_COLUMNS.map((c) => c.name), 'rs']);
});

test('csv: text cells defused and free of control characters, numbers as they are', () => {
  const r = result([
    readFrom(ratedRow('=HYPERLINK("x")', 50, { lastClose: -1.5, momentum: -0.25 }), '-data/x,1.csv'),
    readFrom(ratedRow('PLAIN', 40), 'data/plain.csv'),
    ratedRow('SAMPLE', 30),
  ], [readFrom(unratedRow('@\x1bX', '-bad, "odd"'), '=d\x1b[2J.csv')]);
  const lines = render(r, 'csv', {}).trim().split('\n');
  assert.ok(lines[0].endsWith(`,failedChecks,warnings,file,${FIELD_NAMES.join(',')}`), lines[0]);
  assert.ok(lines[1].startsWith('"\'=HYPERLINK(""x"")",OK,50,-1.5,'), lines[1]);
  assert.ok(lines[1].includes(',-0.25,'), 'a negative number is not a formula');
  assert.ok(beforeFields(lines[1]).endsWith(',"\'-data/x,1.csv"'), lines[1]);
  assert.ok(beforeFields(lines[2]).endsWith(',data/plain.csv'), lines[2]);
  assert.ok(beforeFields(lines[3]).endsWith(','), 'a sample symbol has no file');
  assert.equal(beforeFields(lines[4]), '\'@\\eX,SHORT_HISTORY,,,,,,,,,false,,,,,,,10,2024-12-31,"\'-bad, ""odd""",,,\'=d\\e[2J.csv');
  for (const line of lines) assert.equal(line.replace(/"[^"]*"/g, '').split(',').length, lines[0].split(',').length, line);
});

test('json and jsonl: each row names the file its symbol was read from, null for the sample', () => {
  const r = result([readFrom(ratedRow('AAA', 50), 'data/aaa.csv'), ratedRow('SAMPLE', 40)], [readFrom(unratedRow('BBB', 'short'), 'data/b\x1b.csv')]);
  const doc = JSON.parse(render(r, 'json', {}));
  assert.deepEqual([...doc.rated, ...doc.notRated].map((x) => [x.symbol, x.file]), [['AAA', 'data/aaa.csv'], ['SAMPLE', null], ['BBB', 'data/b\x1b.csv']]);
  const text = render(r, 'jsonl', {});
  assert.ok(text.includes('"file":"data/b\\u001b.csv"'));
  assert.deepEqual(text.trim().split('\n').map((l) => JSON.parse(l).file), ['data/aaa.csv', null, 'data/b\x1b.csv']);
});

test('json and jsonl: text escaped as JSON escapes it, read back unchanged', () => {
  const symbol = '\x1b]0;t\x07\u202e';
  const r = result([ratedRow(symbol, 50)], [unratedRow('X\x00', 'short')]);
  for (const format of ['json', 'jsonl']) {
    const text = render(r, format, {});
    assert.doesNotMatch(text, /[\x00-\x08\x0b-\x1f]/, format);
    assert.ok(text.includes('\\u001b]0;t\\u0007'), format);
  }
  const doc = JSON.parse(render(r, 'json', {}));
  assert.equal(doc.rated[0].symbol, symbol);
  assert.equal(doc.notRated[0].symbol, 'X\x00');
  const lines = render(r, 'jsonl', {}).trim().split('\n').map((l) => JSON.parse(l));
  assert.deepEqual(lines.map((l) => [l.rated, l.symbol]), [[true, symbol], [false, 'X\x00']]);
});

test('table: input text escaped, the Not rated list bounded by --top with a way to see all', () => {
  const unrated = Array.from({ length: 14 }, (_, i) => unratedRow(`U${String(i).padStart(2, '0')}\x07`, `short \x1b[31m${i}`));
  const r = result([ratedRow('A\u202eB', 50)], unrated);
  const text = render(r, 'table', { top: 50 });
  assert.doesNotMatch(text, /[\x00-\x09\x0b-\x1f\u202e]/);
  assert.match(text, /^Screen of 15 files in data\\e\[2J$/m);
  assert.match(text, /^A\\u202eB /m);
  assert.match(text, /^ {2}U00\\x07 +short \\e\[31m0$/m);
  assert.match(text, /Not rated \(14\):/);
  assert.equal(text.split('\n').filter((l) => /^ {2}U\d\d/.test(l)).length, 10);
  assert.match(text, /^ {2}\.\.\. and 4 more \(--top 0 lists all; --format csv gives each with its reason\)$/m);
  assert.equal(render(r, 'table', { top: 0 }).split('\n').filter((l) => /^ {2}U\d\d/.test(l)).length, 14);
  assert.equal(render(r, 'table', { top: 2 }).split('\n').filter((l) => /^ {2}U\d\d/.test(l)).length, 2);
});

// A row as the screen leaves it: where it was read from, not enumerable.
function from(row, file) {
  Object.defineProperty(row, 'origin', { value: { file, path: file }, enumerable: false });
  return row;
}

test('table: counts the reader adds are shown when present', () => {
  const r = result([from(ratedRow('AAA', 50), 'y\x1b.csv'), from(ratedRow('BBB', 40), 'z.csv')]);
  r.files = {
    ignored: 1,
    missingDays: [{ file: 'y\x1b.csv', count: 2, line: 5 }, { file: 'z.csv', count: 1, line: 9 }],
    repeatedDates: [{ file: 'z.csv', count: 3, line: 4 }],
    incompleteBars: [{ file: 'z.csv', count: 1, line: 2 }],
  };
  const text = render(r, 'table', {});
  assert.match(text, /3 missing days \(rows without prices\) skipped, 3 repeated dates \(later rows of a date, with other values\) skipped, 1 incomplete bar \(high, low or close empty or null\) skipped, 1 \.txt file without bar columns ignored/);
  assert.match(text, /^Rows skipped in the files of the symbols listed \(2 files\):\n {2}y\\e\.csv: 2 missing days \(first line 5\)\n {2}z\.csv: 1 missing day \(line 9\), 3 repeated dates \(first line 4\), 1 incomplete bar \(line 2\)$/m);
  assert.deepEqual(JSON.parse(render(r, 'json', {})).files, r.files);
});

test('table: rows skipped listed for the symbols listed only, bounded like Not rated', () => {
  const rated = Array.from({ length: 14 }, (_, i) => from(ratedRow(`R${String(i).padStart(2, '0')}`, 90 - i), `r${i}.csv`));
  const unrated = [from(unratedRow('U1', 'short'), 'u1.csv'), from(unratedRow('U2', 'short'), 'u2.csv')];
  const r = result(rated, unrated);
  r.files = {
    ignored: 1,
    missingDays: [{ file: 'y\x1b.csv', count: 2 }, { file: 'u2.csv', count: 4 }, ...rated.map((_, i) => ({ file: `r${i}.csv`, count: 1 }))],
  };
  const listed = (text) => text.split('\n').filter((l) => /^ {2}\S+\.csv: \d+ missing days?$/.test(l));
  const all = render(r, 'table', { top: 0 });
  assert.match(all, /20 missing days \(rows without prices\) skipped, 1 \.txt file without bar columns ignored/);
  assert.match(all, /^Rows skipped in the files of the symbols listed \(15 files\):$/m);
  // In the order of the table, then of the Not rated list; y\e.csv holds no symbol listed.
  assert.deepEqual(listed(all), [...rated.map((_, i) => `  r${i}.csv: 1 missing day`), '  u2.csv: 4 missing days']);

  const cases = [
    { view: { top: 3 }, lines: ['  r0.csv: 1 missing day', '  r1.csv: 1 missing day', '  r2.csv: 1 missing day'], more: 1 }, // R00-R02, U1, U2 listed
    { view: { top: 50 }, lines: rated.slice(0, 10).map((_, i) => `  r${i}.csv: 1 missing day`), more: 5 },
    { view: { top: 50, only: ['R05', 'U2', 'U1'] }, lines: ['  r5.csv: 1 missing day', '  u2.csv: 4 missing days'], more: 0 },
    { view: { top: 50, only: ['U1'] }, lines: [], more: 0 },
    { view: { top: 50, onlyPassing: true, only: ['R05', 'U2'] }, lines: ['  r5.csv: 1 missing day'], more: 0 },
  ];
  for (const { view, lines, more } of cases) {
    const text = render(r, 'table', view);
    assert.deepEqual(listed(text), lines, JSON.stringify(view));
    assert.equal(/^Rows skipped in the files/m.test(text), lines.length > 0, JSON.stringify(view));
    assert.equal(text.includes(`  ... and ${more} more (--top 0 lists all)\n`), more > 0, JSON.stringify(view));
  }
  assert.deepEqual(JSON.parse(render(r, 'json', {})).files, r.files);
  const escaped = result([from(ratedRow('E', 50), 'y\x1b.csv')]);
  escaped.files = { ignored: 0, missingDays: [{ file: 'y\x1b.csv', count: 2 }] };
  assert.match(render(escaped, 'table', {}), /^ {2}y\\e\.csv: 2 missing days$/m);
});

test('prices keep their significant digits from 0.0001 to 10,000,000 in the table; csv and json keep every digit', () => {
  const cases = [
    [0.00018, '0.00018'],
    [0.000176543, '0.0001765'],
    [0.0001, '0.0001'],
    [0.6834, '0.6834'],
    [0.5, '0.50'],
    [2.845, '2.845'],
    [412.49, '412.49'],
    [412.494, '412.49'],
    [2104350, '2104350.00'],
    [10000000, '10000000.00'],
    [NaN, '-'],
  ];
  for (const [close, want] of cases) assert.equal(priceText(close), want, String(close));
  const rows = cases.map(([close], i) => ratedRow(`P${i}`, 90 - i, { lastClose: close, emaA: close * 0.98 }));
  const r = result(rows);
  const table = render(r, 'table', {});
  for (const [i, [, want]] of cases.entries()) assert.match(table, new RegExp(`^P${i} +\\d+ +${want.replace('.', '\\.')} `, 'm'), want);
  const csv = render(r, 'csv', {}).trim().split('\n').slice(1).map((l) => l.split(','));
  const doc = JSON.parse(render(r, 'json', {}));
  const jsonl = render(r, 'jsonl', {}).trim().split('\n').map((l) => JSON.parse(l));
  for (const [i, [close]] of cases.entries()) {
    const ema = close * 0.98;
    assert.equal(csv[i][3], Number.isNaN(close) ? '' : String(close));
    assert.equal(csv[i][13], Number.isNaN(ema) ? '' : String(ema));
    assert.ok(Object.is(doc.rated[i].close, Number.isNaN(close) ? null : close));
    assert.ok(Object.is(doc.rated[i].record.emaA, Number.isNaN(ema) ? null : ema));
    assert.ok(Object.is(jsonl[i].close, Number.isNaN(close) ? null : close));
  }
});

test('two values compared share their decimals, as many as it takes to tell them apart; so does a column of bars', () => {
  const cases = [
    [[0.00018, 0.000176543], ['0.0001800', '0.0001765']],
    [[412.49, 380.27], ['412.49', '380.27']],
    [[412.49, 412.4901], ['412.4900', '412.4901']],
    [[2104350, 2104350.25], ['2104350.00', '2104350.25']],
    [[2104350, 2104350.0000001], ['2104350.0000000', '2104350.0000001']],
    [[2.84, 2.79], ['2.84', '2.79']],
    [[0.00018, 0.00017], ['0.00018', '0.00017']],
    [[1 + 2 ** -52, 1], ['1.0000000000000002', '1.0000000000000000']],
    [[5, 5], ['5.00', '5.00']],
    [[NaN, 3], ['-', '3.00']],
    [[0.973, 1.002, 3], ['0.973', '1.002']],
    [[0.97312, 0.97315, 3], ['0.97312', '0.97315']],
  ];
  for (const [args, want] of cases) assert.deepEqual(pairTexts(...args), want, String(args));
  // A column of bars: each price as it was read, the column's decimals shared.
  const columns = [
    [[115.68, 116.17, 115.1], ['115.68', '116.17', '115.10']],
    [[1.2345, 2.84, 3], ['1.2345', '2.8400', '3.0000']],
    [[0.00018, 0.0002, NaN], ['0.00018', '0.00020', '-']],
    [[2104350, 2104350.5], ['2104350.00', '2104350.50']],
    [[1 / 3], ['0.3333333333333333']],
  ];
  for (const [values, want] of columns) assert.deepEqual(columnTexts(values), want, String(values));
});

test('axis labels: decimals from the tick step, K/M/B for large values, never two alike', () => {
  const cases = [
    [[0.00015, 0.00016, 0.00017, 0.00018], 0.00001, ['0.00015', '0.00016', '0.00017', '0.00018']],
    [[0.00002, 0.000025, 0.00003], 0.000005, ['0.000020', '0.000025', '0.000030']],
    [[2100000, 2102000, 2104000, 2106000], 2000, ['2.100M', '2.102M', '2.104M', '2.106M']],
    [[2e6, 2.5e6, 3e6], 5e5, ['2.0M', '2.5M', '3.0M']],
    [[120000, 125000, 130000], 5000, ['120K', '125K', '130K']],
    [[9500, 10000, 10500], 500, ['9500', '10000', '10500']],
    [[1.5, 1.75, 2], 0.25, ['1.50', '1.75', '2.00']],
    [[-1e-12, 0.1, 0.2], 0.1, ['0', '0.1', '0.2']],
    [[0, 100, 200], 100, ['0', '100', '200']],
    [[0, 2e5, 4e5], 2e5, ['0', '200K', '400K']],
    [[0, 5e5, 1e6, 1.5e6], 5e5, ['0', '0.5M', '1.0M', '1.5M']],
    [[2e9, 4e9], 2e9, ['2B', '4B']],
    // A step that does not match the ticks still gives distinct labels.
    [[2104350, 2104351, 2104352], 10, ['2.104350M', '2.104351M', '2.104352M']],
  ];
  for (const [values, step, want] of cases) assert.deepEqual(axisTexts(values, step), want, String(values));
});

test('warnings: under the table (bounded by --top), joined in a CSV cell, an array in JSON and JSON Lines', () => {
  const warned = (row, warnings) => Object.assign(row, { warnings });
  // Every other rated row has a warning (7 of 14), and 4 unrated ones.
  const rated = Array.from({ length: 14 }, (_, i) => warned(ratedRow(`R${String(i).padStart(2, '0')}`, 90 - i),
    i % 2 === 0 ? [`possible unadjusted split on 2024-06-10: close 120.5 → 60.3 (2:1) \x1b[31m${i}`] : []));
  rated[0].warnings.push('2 bars outside the low-high range by up to 0.20 % of the price, kept; =1+1, "x"');
  const bad = Array.from({ length: 4 }, (_, i) => warned(
    { ...unratedRow(`BAD${i}`, 'impossible bar on 2024-03-05: close 78874 above high 79.66'), status: 'BAD_BAR' },
    ['possible unadjusted split on 2024-01-02: close 10 → 100 (1:10)']));
  const r = result(rated, bad);

  const table = render(r, 'table', { top: 50 });
  assert.doesNotMatch(table, /[\x00-\x09\x0b-\x1f]/);
  assert.match(table, /^Warnings \(11 symbols\):$/m);
  assert.match(table, /^ {2}R00 {3}possible unadjusted split on 2024-06-10: close 120\.5 → 60\.3 \(2:1\) \\e\[31m0$/m);
  assert.match(table, /^ {8}2 bars outside the low-high range/m, 'a second warning of a symbol goes under the first');
  assert.match(table, /^ {2}BAD0 {2}possible unadjusted split on 2024-01-02/m, 'the listed unrated rows come after the rated');
  assert.match(table, /^ {2}\.\.\. and 1 more \(--top 0 lists all; --format csv gives each with its warnings\)$/m);
  const listed = (view) => {
    const text = render(r, 'table', view);
    return text.slice(text.indexOf('Warnings')).split('\n').filter((l) => /^ {2}[A-Z]/.test(l)).length;
  };
  assert.equal(listed({ top: 0 }), 11);
  assert.equal(listed({ top: 2 }), 2, 'R00 of the two rows shown, then one of the unrated');
  assert.match(render(r, 'table', { top: 2 }), /^ {2}\.\.\. and 3 more /m);
  assert.doesNotMatch(render(result([ratedRow('AAA', 50)]), 'table', {}), /Warnings/);

  const csv = render(r, 'csv', {}).trim().split('\n');
  assert.deepEqual(csv[0].split(',').slice(-2 - FIELD_NAMES.length, -FIELD_NAMES.length), ['warnings', 'file']);
  assert.ok(beforeFields(csv[1]).endsWith(',"possible unadjusted split on 2024-06-10: close 120.5 → 60.3 (2:1) \\e[31m0; '
    + '2 bars outside the low-high range by up to 0.20 % of the price, kept; =1+1, ""x""",'), csv[1]);
  assert.ok(beforeFields(csv[2]).endsWith(',2024-12-31,,,,'), `no warnings, an empty cell: ${csv[2]}`);
  assert.ok(csv[15].startsWith('BAD0,BAD_BAR,') && beforeFields(csv[15]).endsWith(',possible unadjusted split on 2024-01-02: close 10 → 100 (1:10),'), csv[15]);

  const doc = JSON.parse(render(r, 'json', {}));
  assert.deepEqual(doc.rated[0].warnings, rated[0].warnings);
  assert.deepEqual(doc.rated[1].warnings, []);
  assert.deepEqual(doc.notRated[0].warnings, bad[0].warnings);
  const lines = render(r, 'jsonl', {}).trim().split('\n').map((l) => JSON.parse(l));
  assert.deepEqual(lines.map((l) => l.warnings.length), [2, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1]);
  // A row made without warnings reads as having none.
  assert.deepEqual(JSON.parse(render(result([ratedRow('AAA', 50)]), 'json', {})).rated[0].warnings, []);
});

test('the run\'s column catalogue: every column typed, run-time columns from a source, names found in any case', () => {
  const {
    COLUMN, COLUMN_TYPES, RUN_COLUMN_SOURCES, columnCatalogue, makeColumn, resolveColumnNames, UnknownColumnError,
  } = require('../../../lib/screen/report/columns.js');
  for (const c of Object.values(COLUMN)) assert.ok(COLUMN_TYPES.includes(c.type), `${c.name}: ${c.type}`);
  for (const name of FIELD_NAMES) assert.equal(COLUMN[name].type, 'number', name);
  assert.equal(COLUMN.passes.type, 'flag');
  assert.equal(COLUMN.symbol.type, 'text');

  // A source of columns named at run time: here, a column per name the
  // settings list under a key of the test's own (the groups file's source
  // reads settings.groups), present only when the run has them.
  const source = (run) => (run.settings && run.settings.testColumns
    ? run.settings.testColumns.map((name) => makeColumn({ name, type: 'text', value: (r) => r.groups[name], unrated: (u) => u.groups[name] }))
    : []);
  RUN_COLUMN_SOURCES.push(source);
  try {
    const plain = result([ratedRow('AAA', 50)]);
    assert.equal(columnCatalogue(plain).find('sector'), undefined);
    const r = result([Object.assign(ratedRow('AAA', 50), { groups: { sector: 'Energy' } }), Object.assign(ratedRow('BBB', 40), { groups: { sector: '=x' } })]);
    r.settings = { ...r.settings, testColumns: ['sector'] };
    const catalogue = columnCatalogue(r);
    assert.equal(catalogue.find('SECTOR').name, 'sector');
    assert.equal(catalogue.find('RS').name, 'rating');
    assert.deepEqual(resolveColumnNames(['Symbol', 'sector', 'rs'], catalogue), ['symbol', 'sector', 'rating']);
    const view = { columns: ['symbol', 'sector'] };
    assert.equal(render(r, 'csv', view), 'symbol,sector\nAAA,Energy\nBBB,\'=x\n');
    assert.match(render(r, 'table', view), /^Symbol {2}sector\nAAA {5}Energy\nBBB {5}=x$/m);
    assert.throws(() => resolveColumnNames(['sectr'], catalogue), (err) => err instanceof UnknownColumnError && err.suggestion === 'sector');
    assert.throws(() => resolveColumnNames(['sector'], columnCatalogue(plain)), UnknownColumnError);
    // A run-time column may not take a name the table has.
    r.settings = { ...r.settings, testColumns: ['Close'] };
    assert.throws(() => columnCatalogue(r), /two columns are named close/i);
  } finally {
    RUN_COLUMN_SOURCES.splice(RUN_COLUMN_SOURCES.indexOf(source), 1);
  }
});
