'use strict';
// The report formats on a small made-up result: display filters and
// order, CSV cells (text defused, numbers untouched), JSON escaping, the
// table's escaping and its bounded "Not rated" and warnings lists.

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

test('csv: text cells defused and free of control characters, numbers as they are', () => {
  const r = result([ratedRow('=HYPERLINK("x")', 50, { lastClose: -1.5, momentum: -0.25 })], [unratedRow('@\x1bX', '-bad, "odd"')]);
  const lines = render(r, 'csv', {}).trim().split('\n');
  assert.ok(lines[1].startsWith('"\'=HYPERLINK(""x"")",OK,50,-1.5,'), lines[1]);
  assert.ok(lines[1].includes(',-0.25,'), 'a negative number is not a formula');
  assert.equal(lines[2], '\'@\\eX,SHORT_HISTORY,,,,,,,,,false,,,,,,,10,2024-12-31,"\'-bad, ""odd""",,');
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
  r.files = { ignored: 1, missingDays: [{ file: 'y\x1b.csv', count: 2 }, { file: 'z.csv', count: 1 }] };
  const text = render(r, 'table', {});
  assert.match(text, /3 missing days \(rows without prices\) skipped, 1 \.txt file without bar columns ignored/);
  assert.match(text, /^ {2}y\\e\.csv: 2\n {2}z\.csv: 1$/m);
  assert.deepEqual(JSON.parse(render(r, 'json', {})).files, r.files);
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
  assert.equal(csv[0].split(',').pop(), 'warnings');
  assert.ok(csv[1].endsWith(',"possible unadjusted split on 2024-06-10: close 120.5 → 60.3 (2:1) \\e[31m0; '
    + '2 bars outside the low-high range by up to 0.20 % of the price, kept; =1+1, ""x"""'), csv[1]);
  assert.ok(csv[2].endsWith(',2024-12-31,,,'), `no warnings, an empty cell: ${csv[2]}`);
  assert.ok(csv[15].startsWith('BAD0,BAD_BAR,') && csv[15].endsWith(',possible unadjusted split on 2024-01-02: close 10 → 100 (1:10)'), csv[15]);

  const doc = JSON.parse(render(r, 'json', {}));
  assert.deepEqual(doc.rated[0].warnings, rated[0].warnings);
  assert.deepEqual(doc.rated[1].warnings, []);
  assert.deepEqual(doc.notRated[0].warnings, bad[0].warnings);
  const lines = render(r, 'jsonl', {}).trim().split('\n').map((l) => JSON.parse(l));
  assert.deepEqual(lines.map((l) => l.warnings.length), [2, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1]);
  // A row made without warnings reads as having none.
  assert.deepEqual(JSON.parse(render(result([ratedRow('AAA', 50)]), 'json', {})).rated[0].warnings, []);
});
