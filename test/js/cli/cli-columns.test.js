'use strict';
// The command line's columns and fields: --columns choosing and ordering
// the table's and the CSV's columns, --sort by any field, --trend sma, and
// what a young symbol (too few bars for a record) shows in JSON, JSON Lines
// and `show`.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { FIELD_NAMES } = require('../../../lib/screen/run/fields.js');
const { COLUMN } = require('../../../lib/screen/report/columns.js');
const reference = require('../support/reference/record.js');

// The command line run in this process: its exit status and what it wrote.
async function velmorant(...args) {
  const { main } = require('../../../lib/screen/cli/main.js');
  const out = { stdout: '', stderr: '' };
  const io = { stdout: { write: (s) => { out.stdout += s; } }, stderr: { write: (s) => { out.stderr += s; } } };
  const quiet = args[0] === 'sample' ? [] : ['--no-progress'];
  return { code: await main([...args, ...quiet], io), ...out };
}

async function json(...args) {
  const r = await velmorant(...args, '--format', 'json');
  assert.equal(r.code, 0, r.stderr);
  return JSON.parse(r.stdout);
}

let work;
let universe; // 12 symbols of two years, and YNG, listed 40 bars ago
const YOUNG_BARS = 40;

test.before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-columns-'));
  universe = path.join(work, 'universe');
  assert.equal((await velmorant('sample', universe, '--symbols', '12', '--years', '2', '--seed', '3')).code, 0);
  const donor = fs.readdirSync(universe).sort()[0];
  const lines = fs.readFileSync(path.join(universe, donor), 'utf8').trim().split('\n');
  fs.writeFileSync(path.join(universe, 'yng.csv'), `${[lines[0], ...lines.slice(-YOUNG_BARS)].join('\n')}\n`);
});

test.after(() => {
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

// The closes of the young symbol's file.
function youngCloses() {
  const lines = fs.readFileSync(path.join(universe, 'yng.csv'), 'utf8').trim().split('\n');
  const header = lines[0].split(',');
  return Float64Array.from(lines.slice(1).map((l) => Number(l.split(',')[header.indexOf('Close')])));
}

test('--columns chooses and orders the table\'s and the CSV\'s columns, in any case, rs for rating', async () => {
  const table = await velmorant('screen', universe, '--columns', 'Symbol,rs,CLOSE,change21d,relVolume,emaA');
  assert.equal(table.code, 0, table.stderr);
  const lines = table.stdout.split('\n');
  assert.deepEqual(lines[2].split(/ {2,}/), ['Symbol', 'RS', 'Close', 'Chg 21d', 'Rel vol', 'EMA50']);
  const doc = await json('screen', universe);
  const first = lines[3].trim().split(/ +/);
  assert.equal(first[0], doc.rated[0].symbol);
  assert.equal(first[3], `${doc.rated[0].change21d.toFixed(1)}%`);

  const csv = await velmorant('screen', universe, '--format', 'csv', '--columns', 'symbol,change1d,sma200,passes,file');
  assert.equal(csv.code, 0, csv.stderr);
  const rows = csv.stdout.trim().split('\n');
  assert.equal(rows[0], 'symbol,change1d,sma200,passes,file');
  const byRow = Object.fromEntries(doc.rated.map((r) => [r.symbol, r]));
  for (const line of rows.slice(1, 1 + doc.rated.length)) {
    const [symbol, change1d, sma200, passes, file] = line.split(',');
    const r = byRow[symbol];
    assert.deepEqual([Number(change1d), Number(sma200), passes, file], [r.change1d, r.sma200, String(r.passes), r.file], line);
  }
  // The young symbol's line has no fields in the CSV.
  assert.ok(rows.includes(`YNG,,,false,${path.join(universe, 'yng.csv')}`), rows.join('\n'));

  // JSON and JSON Lines carry every column whatever --columns says.
  const withColumns = await json('screen', universe, '--columns', 'symbol');
  assert.deepEqual(withColumns.rated, doc.rated);
  for (const name of FIELD_NAMES) assert.equal(typeof doc.rated[0][name], 'number', name);
});

test('--columns and --sort refuse a name that is no column, with the closest one when there is one', async () => {
  const cases = [
    [['--columns', 'symbol,chnage21d'], /^velmorant: --columns: unknown column "chnage21d"; did you mean change21d\? the columns are symbol, status, rating/],
    [['--columns', 'symbol,colour'], /^velmorant: --columns: unknown column "colour"; the columns are symbol, /],
    [['--columns', ','], /^velmorant: --columns needs at least one column, such as --columns symbol,rating,close/],
    [['--columns', 'symbol,a b'], /^velmorant: --columns: "a b" is not a column name; the columns are symbol, /],
    [['--sort', 'relvolum'], /^velmorant: --sort needs a column \(symbol, rating, .*\), optionally with :asc or :desc, got "relvolum"; did you mean relVolume\?/],
    [['--sort', 'checks'], /^velmorant: --sort needs a column .* got "checks"/],
    [['--sort', 'close:up'], /^velmorant: --sort needs a column/],
  ];
  for (const [args, message] of cases) {
    const r = await velmorant('screen', universe, ...args);
    assert.equal(r.code, 2, args.join(' '));
    assert.match(r.stderr, message, args.join(' '));
    assert.equal(r.stdout, '');
  }
});

test('--sort takes any field: numbers high to low, text A to Z, flags true first, unless :asc or :desc', async () => {
  const values = async (sort, key) => (await json('screen', universe, '--sort', sort)).rated.map((r) => r[key]);
  const down = await values('change21d', 'change21d');
  assert.deepEqual(down, [...down].sort((a, b) => b - a));
  const up = await values('ATRPCT:asc', 'atrPct');
  assert.deepEqual(up, [...up].sort((a, b) => a - b));
  const files = await values('file:desc', 'file');
  assert.deepEqual(files, [...files].sort().reverse());
  const passes = await values('passes', 'passes');
  assert.deepEqual(passes, [...passes].sort((a, b) => b - a));
});

test('--trend sma: the checks compare the simple averages, named SMA50, SMA150 and SMA200', async () => {
  const doc = await json('screen', universe, '--trend', 'sma');
  for (const r of doc.rated) {
    assert.deepEqual(Object.keys(r.checks), ['aboveSma50', 'aboveSma150', 'aboveSma200', 'sma150AboveSma200', 'nearHigh', 'momentumRising']);
    assert.equal(r.checks.aboveSma50, r.close > r.sma50);
    assert.equal(r.checks.aboveSma200, r.close > r.sma200);
    assert.equal(r.checks.sma150AboveSma200, r.sma150 > r.sma200);
    assert.equal(r.passes, Object.values(r.checks).every(Boolean));
  }
  const ema = await json('screen', universe);
  assert.deepEqual(doc.rated.map((r) => [r.symbol, r.checks.nearHigh, r.checks.momentumRising]).sort(),
    ema.rated.map((r) => [r.symbol, r.checks.nearHigh, r.checks.momentumRising]).sort(), 'the other checks are the same');
  assert.deepEqual(await json('screen', universe, '--trend', 'ema'), ema, 'ema is the default');
  const failing = doc.rated.find((r) => !r.checks.aboveSma200);
  if (failing) {
    const table = await velmorant('screen', universe, '--trend', 'sma', '--only', failing.symbol);
    assert.match(table.stdout, /<SMA200/);
  }
  const shown = JSON.parse((await velmorant('show', doc.rated[0].symbol, universe, '--trend', 'sma', '--format', 'json')).stdout);
  assert.deepEqual(shown.checks.map((c) => c.label.split(' ').pop()), ['SMA50', 'SMA150', 'SMA200', 'SMA200', 'high', 'ago']);
  const bad = await velmorant('screen', universe, '--trend', 'wma');
  assert.equal(bad.code, 2);
  assert.match(bad.stderr, /^velmorant: --trend must be ema or sma, got "wma"/);
});

test('a young symbol: JSON and JSON Lines give what its bars define, marked partial, from the record\'s kernels', async () => {
  const close = youngCloses();
  const n = close.length;
  const expected = {
    close: close[n - 1],
    emaA: reference.emaSeries(close, n, 50),
    emaB: reference.emaSeries(close, n, 150),
    emaC: reference.emaSeries(close, n, 200),
    rsiDaily: reference.rsiWilder(close, n, 14),
  };
  const doc = await json('screen', universe);
  const young = doc.notRated.find((u) => u.symbol === 'YNG');
  assert.equal(young.status, 'SHORT_HISTORY');
  assert.equal(young.partial, true);
  for (const [name, value] of Object.entries(expected)) assert.equal(young[name], value, name);
  assert.equal(young.change21d, (close[n - 1] / close[n - 22] - 1) * 100);
  assert.equal(young.change63d, null, 'more bars back than it has');
  assert.equal(young.sma50, null);
  assert.ok(!doc.rated.some((r) => r.symbol === 'YNG'), 'never rated');
  // The other symbols not rated are as they were.
  for (const u of doc.notRated.filter((x) => x.symbol !== 'YNG')) assert.equal(u.partial, undefined, u.symbol);

  const lines = (await velmorant('screen', universe, '--format', 'jsonl')).stdout.trim().split('\n').map((l) => JSON.parse(l));
  const line = lines.find((l) => l.symbol === 'YNG');
  assert.deepEqual({ ...line, rated: undefined }, { ...young, rated: undefined });
  assert.equal(line.rated, false);

  const shown = JSON.parse((await velmorant('show', 'yng', universe, '--format', 'json')).stdout);
  assert.equal(shown.partial, true);
  const { close: last, ...averages } = expected;
  assert.deepEqual(shown.partialRecord, { lastClose: last, ...averages });
  assert.equal(shown.record.emaA, null, 'the record itself stays as the engine gave it');
  assert.equal(shown.fields.change21d, young.change21d);
  const text = (await velmorant('show', 'yng', universe)).stdout;
  assert.match(text, new RegExp(`What its ${YOUNG_BARS} bars define of the record \\(partial, not rated\\):\\n {2}lastClose +\\d`));
  assert.match(text, /^ {2}change63d +- +percent change of the close over 63 bars$/m);
});

test('show lists every field by name, in text and in JSON', async () => {
  const doc = await json('screen', universe);
  const pick = doc.rated[1];
  const shown = JSON.parse((await velmorant('show', pick.symbol, universe, '--format', 'json')).stdout);
  assert.deepEqual(Object.keys(shown.fields), FIELD_NAMES);
  for (const name of FIELD_NAMES) assert.equal(shown.fields[name], pick[name], name);
  assert.equal(shown.partial, undefined);
  const text = (await velmorant('show', pick.symbol, universe)).stdout;
  for (const name of FIELD_NAMES) assert.match(text, new RegExp(`^ {2}${name} +-?\\d.* {2}${COLUMN[name].meaning}$`, 'm'), name);
});
