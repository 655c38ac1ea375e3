'use strict';
// The report formats on a small made-up result: display filters and
// order, CSV cells (text defused, numbers untouched), JSON escaping, the
// table's escaping and its bounded "Not rated" list.

const test = require('node:test');
const assert = require('node:assert/strict');

const { defaultParams } = require('../../lib/api.js');
const { trendChecks } = require('../../lib/screen/rank.js');
const { render, selectRows } = require('../../lib/screen/report.js');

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

function result(rated, unrated = []) {
  return {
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

// A row as screen() leaves it: where its symbol was read from rides along,
// not enumerable.
function readFrom(row, file) {
  return Object.defineProperty(row, 'origin', { value: { file, path: file }, enumerable: false });
}

test('csv: text cells defused and free of control characters, numbers as they are', () => {
  const r = result([
    readFrom(ratedRow('=HYPERLINK("x")', 50, { lastClose: -1.5, momentum: -0.25 }), '-data/x,1.csv'),
    readFrom(ratedRow('PLAIN', 40), 'data/plain.csv'),
    ratedRow('SAMPLE', 30),
  ], [readFrom(unratedRow('@\x1bX', '-bad, "odd"'), '=d\x1b[2J.csv')]);
  const lines = render(r, 'csv', {}).trim().split('\n');
  assert.ok(lines[0].endsWith(',failedChecks,file'), lines[0]);
  assert.ok(lines[1].startsWith('"\'=HYPERLINK(""x"")",OK,50,-1.5,'), lines[1]);
  assert.ok(lines[1].includes(',-0.25,'), 'a negative number is not a formula');
  assert.ok(lines[1].endsWith(',"\'-data/x,1.csv"'), lines[1]);
  assert.ok(lines[2].endsWith(',data/plain.csv'), lines[2]);
  assert.ok(lines[3].endsWith(','), 'a sample symbol has no file');
  assert.equal(lines[4], '\'@\\eX,SHORT_HISTORY,,,,,,,,,false,,,,,,,10,2024-12-31,"\'-bad, ""odd""",,\'=d\\e[2J.csv');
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

test('table: counts the reader adds are shown when present', () => {
  const r = result([ratedRow('AAA', 50)]);
  r.files = {
    ignored: 1,
    missingDays: [{ file: 'y\x1b.csv', count: 2, line: 5 }, { file: 'z.csv', count: 1, line: 9 }],
    repeatedDates: [{ file: 'z.csv', count: 3, line: 4 }],
    incompleteBars: [{ file: 'z.csv', count: 1, line: 2 }],
  };
  const text = render(r, 'table', {});
  assert.match(text, /3 missing days \(rows without prices\) skipped, 3 repeated dates \(later rows of a date, with other values\) skipped, 1 incomplete bar \(high, low or close empty or null\) skipped, 1 \.txt file without bar columns ignored/);
  assert.match(text, /^Rows skipped:\n {2}y\\e\.csv: 2 missing days \(first line 5\)\n {2}z\.csv: 1 missing day \(line 9\), 3 repeated dates \(first line 4\), 1 incomplete bar \(line 2\)$/m);
  assert.deepEqual(JSON.parse(render(r, 'json', {})).files, r.files);
});
