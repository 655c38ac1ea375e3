'use strict';
// End to end: `velmorant sample` writes a small universe, `velmorant
// screen` reads it back, and every figure it prints is checked against
// records computed here directly from the same files.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { computeSymbol, decodeRecord, defaultParams, PARAM } = require('../../lib/index.js');

const root = path.resolve(__dirname, '..', '..');
const bin = path.join(root, 'bin', 'velmorant');
const fixtures = path.join(root, 'test', 'fixtures', 'csv');

function velmorantWith(env, args) {
  const r = spawnSync(process.execPath, [bin, ...args], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...env } });
  return { code: r.status, stdout: r.stdout, stderr: r.stderr };
}

function velmorant(...args) {
  return velmorantWith({}, args);
}

// Reads a file in the sample's own layout with nothing but string splits.
function readSampleFile(file) {
  const lines = fs.readFileSync(file, 'utf8').trim().split('\n');
  assert.equal(lines[0], 'Date,Open,High,Low,Close,Volume');
  const n = lines.length - 1;
  const a = { dates: new Int32Array(n), high: new Float64Array(n), low: new Float64Array(n), close: new Float64Array(n), volume: new Float64Array(n) };
  lines.slice(1).forEach((line, i) => {
    const [date, , high, low, close, volume] = line.split(',');
    a.dates[i] = Number(date.replace(/-/g, ''));
    a.high[i] = Number(high);
    a.low[i] = Number(low);
    a.close[i] = Number(close);
    a.volume[i] = Number(volume);
  });
  return a;
}

function directRecords(dir, params) {
  const out = new Map();
  for (const name of fs.readdirSync(dir).filter((f) => /^[A-Z]+\.csv$/.test(f))) {
    const a = readSampleFile(path.join(dir, name));
    out.set(name.slice(0, -4), decodeRecord(computeSymbol(a.dates, a.high, a.low, a.close, a.volume, params)));
  }
  return out;
}

// Ratings the slow way: percentile of mid-rank among all rated scores.
function naiveRatings(scores) {
  const n = scores.length;
  return scores.map((s) => {
    const below = scores.filter((t) => t < s).length;
    const equal = scores.filter((t) => t === s).length;
    const mid = below + (equal - 1) / 2;
    return 1 + Math.round(98 * (n > 1 ? mid / (n - 1) : 0.5));
  });
}

const asJson = (v) => (Number.isFinite(v) ? v : null);

let work;
let universe;

test.before(() => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-screen-'));
  universe = path.join(work, 'universe');
  const r = velmorant('sample', universe, '--symbols', '40', '--years', '2', '--seed', '11');
  assert.equal(r.code, 0, r.stderr);
  assert.match(r.stdout, /Wrote 40 symbol files/);
  assert.equal(r.stderr, '');
});

test.after(() => {
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

test('screen --format json matches records, ratings and filter computed directly', () => {
  const r = velmorant('screen', universe, '--format', 'json', '--workers', '2');
  assert.equal(r.code, 0, r.stderr);
  assert.equal(r.stderr, '');
  const doc = JSON.parse(r.stdout);
  const direct = directRecords(universe, defaultParams());
  assert.equal(direct.size, 40);
  assert.equal(doc.summary.symbols, 40);
  assert.equal(doc.rated.length + doc.notRated.length, 40);

  const ratedDirect = [...direct].filter(([, rec]) => rec.status === 0);
  assert.equal(doc.rated.length, ratedDirect.length);
  const ratings = naiveRatings(ratedDirect.map(([, rec]) => rec.momentum));
  const expectedRating = new Map(ratedDirect.map(([sym], i) => [sym, ratings[i]]));

  for (const row of doc.rated) {
    const rec = direct.get(row.symbol);
    assert.ok(rec, row.symbol);
    for (const [key, value] of Object.entries(rec)) assert.equal(row.record[key], typeof value === 'number' ? asJson(value) : value, `${row.symbol} ${key}`);
    assert.equal(row.rating, expectedRating.get(row.symbol), `${row.symbol} rating`);
    assert.equal(row.close, rec.lastClose);
    assert.equal(row.rsiWeekly, asJson(rec.rsiWeekly));
    assert.equal(row.avgValue, rec.avgValue, `${row.symbol} traded value in currency`);
    const passes = rec.lastClose > rec.emaA && rec.lastClose > rec.emaB && rec.lastClose > rec.emaC
      && rec.emaB > rec.emaC && rec.lastClose >= rec.highMax * 0.75 && rec.momentum > rec.momentumPrior;
    assert.equal(row.passes, passes, `${row.symbol} passes`);
  }
  for (let i = 1; i < doc.rated.length; i++) assert.ok(doc.rated[i - 1].rating >= doc.rated[i].rating, 'sorted by rating');
  for (const u of doc.notRated) assert.notEqual(direct.get(u.symbol).status, 0);
});

test('--params overrides reach the computation', () => {
  const r = velmorant('screen', universe, '--format', 'json', '--params', 'highWindow=20,rsiPeriod=9', '--top', '3');
  assert.equal(r.code, 0, r.stderr);
  const doc = JSON.parse(r.stdout);
  assert.equal(doc.params.highWindow, 20);
  assert.equal(doc.params.rsiPeriod, 9);
  assert.equal(doc.rated.length, 3);
  const direct = directRecords(universe, defaultParams({ highWindow: 20, rsiPeriod: 9 }));
  for (const row of doc.rated) {
    assert.equal(row.record.highMax, direct.get(row.symbol).highMax);
    assert.equal(row.record.highMaxIndex >= direct.get(row.symbol).barCount - 20, true);
    assert.equal(row.rsiDaily, direct.get(row.symbol).rsiDaily);
  }
  assert.equal(defaultParams({ highWindow: 20 })[PARAM.highWindow], 20);
});

test('broken files are reported with file, line and reason and skipped; --strict fails the run', () => {
  const mixed = path.join(work, 'mixed');
  fs.mkdirSync(mixed);
  for (const f of fs.readdirSync(universe).slice(0, 5)) fs.copyFileSync(path.join(universe, f), path.join(mixed, f));
  fs.copyFileSync(path.join(fixtures, 'bad_number.csv'), path.join(mixed, 'BROKEN.csv'));
  fs.copyFileSync(path.join(fixtures, 'duplicate.csv'), path.join(mixed, 'TWICE.csv'));
  fs.writeFileSync(path.join(mixed, 'EMPTY.csv'), '');

  const r = velmorant('screen', mixed);
  assert.equal(r.code, 0, r.stderr);
  assert.match(r.stdout, /^Screen of 8 files in /);
  assert.match(r.stdout, /5 symbols screened, .*3 files skipped/);
  const warnings = r.stderr.trim().split('\n');
  assert.deepEqual(warnings, [
    `velmorant: skipped ${path.join(mixed, 'BROKEN.csv')} line 3: non-numeric Close "n/a"`,
    `velmorant: skipped ${path.join(mixed, 'EMPTY.csv')}: empty file`,
    `velmorant: skipped ${path.join(mixed, 'TWICE.csv')} line 4: duplicate date 2024-01-02 (also on line 2)`,
    'velmorant: 3 of 8 input files skipped',
  ]);

  const strict = velmorant('screen', mixed, '--strict', '--format', 'csv');
  assert.equal(strict.code, 1);
  assert.equal(strict.stdout.trim().split('\n').length, 6, 'the screen is still printed');
  assert.match(strict.stderr, /--strict/);
});

test('the table, csv and display filters', () => {
  const table = velmorant('screen', universe, '--top', '5');
  assert.equal(table.code, 0, table.stderr);
  const lines = table.stdout.split('\n');
  assert.match(lines[2], /^Symbol\s+RS\s+Close\s+From high\s+RSI d\s+RSI w\s+RSI m\s+ADX\s+Avg value\s+Last date\s+Trend$/);
  assert.match(lines[3], /^[A-Z]+\s+\d+\s+\d+\.\d\d\s+-?\d+\.\d%/);
  assert.match(table.stdout, /5 shown\.\n$/);

  const json = JSON.parse(velmorant('screen', universe, '--format', 'json').stdout);
  const passing = json.rated.filter((r) => r.passes).map((r) => r.symbol);
  const only = JSON.parse(velmorant('screen', universe, '--format', 'json', '--only-passing').stdout);
  assert.deepEqual(only.rated.map((r) => r.symbol), passing);

  const values = json.rated.map((r) => r.avgValue).sort((a, b) => a - b);
  const cut = values[Math.floor(values.length / 2)];
  const csv = velmorant('screen', universe, '--format', 'csv', '--min-value', String(cut));
  assert.equal(csv.code, 0, csv.stderr);
  const rows = csv.stdout.trim().split('\n');
  assert.equal(rows[0].split(',')[0], 'symbol');
  const ok = rows.slice(1).filter((row) => row.split(',')[1] === 'OK');
  assert.equal(ok.length, values.filter((v) => v >= cut).length);
  assert.equal(rows.length - 1 - ok.length, json.notRated.length, 'not-rated symbols follow with their status');
});

test('the built-in universe is the one `sample` writes, and prints no stderr when not on a terminal', () => {
  const dir = path.join(work, 'same');
  assert.equal(velmorant('sample', dir, '--symbols', '25', '--years', '2', '--seed', '3').code, 0);
  const fromFiles = JSON.parse(velmorant('screen', dir, '--format', 'json').stdout);
  const builtIn = velmorant('screen', '--sample-symbols', '25', '--sample-years', '2', '--sample-seed', '3', '--format', 'json');
  assert.equal(builtIn.code, 0, builtIn.stderr);
  assert.equal(builtIn.stderr, '');
  const doc = JSON.parse(builtIn.stdout);
  assert.equal(doc.source.kind, 'sample');
  assert.deepEqual(doc.rated, fromFiles.rated);
  assert.deepEqual(doc.notRated, fromFiles.notRated);
});

test('the default screen covers a few hundred symbols with a spread of ratings and outcomes', () => {
  const r = velmorant('screen', '--format', 'json', '--top', '0');
  assert.equal(r.code, 0, r.stderr);
  assert.equal(r.stderr, '', 'no progress bar when stderr is not a terminal');
  const doc = JSON.parse(r.stdout);
  assert.equal(doc.summary.symbols, 300);
  const ratings = new Set(doc.rated.map((x) => x.rating));
  assert.ok(ratings.has(1) && ratings.has(99) && ratings.size > 80);
  assert.ok(doc.summary.passing > 10 && doc.summary.passing < doc.rated.length / 2);
  assert.ok(doc.notRated.some((u) => u.status === 'SHORT_HISTORY'));
  assert.ok(doc.notRated.some((u) => u.status === 'BAD_PRICE'));
});

test('exit codes: usage errors are 2, nothing to screen is 3, a failure of the computation is 4', () => {
  for (const args of [[], ['frobnicate'], ['screen', '--format', 'xml'], ['screen', '--params', 'nope=1'],
    ['screen', '--params', 'rsiPeriod=x'], ['screen', '--top', '-1'], ['screen', '--bogus'],
    ['screen', universe, '--seed', '4'], ['sample'], ['sample', work, '--symbols', '0']]) {
    const r = velmorant(...args);
    assert.equal(r.code, 2, `${args.join(' ')}: ${r.stderr}`);
    assert.match(r.stderr, /^velmorant: /);
    assert.equal(r.stdout, '');
  }
  const empty = path.join(work, 'empty');
  fs.mkdirSync(empty);
  const none = velmorant('screen', empty);
  assert.equal(none.code, 3);
  assert.match(none.stderr, /nothing to screen/);
  assert.equal(velmorant('screen', path.join(work, 'missing')).code, 3);
  const broken = velmorantWith({ VELMORANT_BUILD: 'NoSuchBuild' }, ['screen', '--sample-symbols', '3']);
  assert.equal(broken.code, 4);
  assert.match(broken.stderr, /^velmorant: the native module was not found/);
  assert.equal(broken.stdout, '');
  const help = velmorant('--help');
  assert.equal(help.code, 0);
  assert.match(help.stdout, /Exit status/);
});
