'use strict';
// End to end: `velmorant sample` writes a small universe, `velmorant
// screen` reads it back, and every figure it prints is checked against
// records computed here directly from the same files.

// The screens' caches go to a temporary folder, not the user's.
require('../support/cache-dir');

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { computeSymbol, decodeRecord, defaultParams, PARAM } = require('../../../lib/index.js');

const root = path.resolve(__dirname, '..', '..', '..');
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
  // A workbook saved under a .csv name.
  fs.writeFileSync(path.join(mixed, 'BOOK.csv'), Buffer.from('PK\x03\x04\x14\x00\x06\x00', 'latin1'));
  fs.writeFileSync(path.join(mixed, 'EMPTY.csv'), '');

  const r = velmorant('screen', mixed);
  assert.equal(r.code, 0, r.stderr);
  assert.match(r.stdout, /^Screen of 8 files in /);
  assert.match(r.stdout, /5 symbols screened, .*3 files skipped/);
  const warnings = r.stderr.trim().split('\n');
  assert.deepEqual(warnings, [
    `velmorant: skipped ${path.join(mixed, 'BOOK.csv')}: a zip-based spreadsheet workbook (.xlsx or .ods), not a CSV file: save it as CSV`,
    `velmorant: skipped ${path.join(mixed, 'BROKEN.csv')} line 3: non-numeric Close "n/a"`,
    `velmorant: skipped ${path.join(mixed, 'EMPTY.csv')}: empty file`,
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
  // The same rows, but for the files they were read from (none for the sample).
  const withoutFile = (rows, file) => rows.map(({ file: f, ...row }) => {
    assert.equal(f, file(row.symbol));
    return row;
  });
  assert.deepEqual(withoutFile(doc.rated, () => null), withoutFile(fromFiles.rated, (s) => path.join(dir, `${s}.csv`)));
  assert.deepEqual(withoutFile(doc.notRated, () => null), withoutFile(fromFiles.notRated, (s) => path.join(dir, `${s}.csv`)));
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

// ---- Reading: large files in parts, clashes, the worker pool, file counts.

// Workers started in this process, counted from here on (the screen's pool
// is loaded below, after the count is in place).
const workerThreads = require('node:worker_threads');
let workersStarted = 0;
{
  const { Worker } = workerThreads;
  workerThreads.Worker = class CountedWorker extends Worker {
    constructor(...args) {
      super(...args);
      workersStarted++;
    }
  };
}

const { screen } = require('../../../lib/screen/screen.js');
const { sampleNames, sampleCalendar, sampleSeries, sampleCsv } = require('../../../lib/screen/inputs/sample.js');
const { SCREEN_OPTIONS } = require('../../../lib/screen/screen-options.js');
const { formatDateKey } = require('../../../lib/dates.js');
const { lineCuts } = require('../../../lib/screen/read/csv.js');

function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-read-'));
}

// Every symbol's decoded record (NaN written as null), in symbol order.
function recordsBySymbol(result) {
  const entries = [...result.rated, ...result.unrated].map((e) => [e.symbol, JSON.stringify(e.record)]);
  return JSON.stringify(entries.sort((a, b) => (a[0] < b[0] ? -1 : 1)));
}

// The index (header 0) of a row in the middle of a symbol's rows in
// `file` (Symbol first, grouped by symbol) that a part other than the
// first holds whole, with at least 50 rows of it on each side, when the
// file is cut in parts of `partBytes`.
function insidePart(file, partBytes) {
  const text = fs.readFileSync(file);
  const cuts = lineCuts(file, text.length, Math.ceil(text.length / partBytes));
  const starts = [0];
  for (let i = 0; i < text.length; i++) if (text[i] === 10) starts.push(i + 1);
  const rows = text.toString().split('\n');
  const partOf = (row) => cuts.findIndex((cut) => cut > starts[row]) - 1;
  const symbolOf = (row) => rows[row].split(',')[0];
  for (let first = 1; first < rows.length - 1;) {
    let last = first;
    while (symbolOf(last + 1) === symbolOf(first)) last++;
    if (partOf(first - 50) > 0 && partOf(first - 50) === partOf(last + 50)) return Math.floor((first + last) / 2);
    first = last + 1;
  }
  throw new Error('no symbol lies whole inside a later part');
}

test('a long-format file read in parts by several workers gives the records of one file per symbol', async () => {
  const dir = tempDir();
  try {
    const names = sampleNames(24, 3);
    const calendar = sampleCalendar({ bars: 400 });
    const series = names.map((_, i) => sampleSeries(3, i, calendar));
    const row = (s, i) => `${formatDateKey(s.dates[i])},${s.open[i]},${s.high[i]},${s.low[i]},${s.close[i]},${s.volume[i]}`;
    fs.mkdirSync(path.join(dir, 'each'));
    const grouped = ['Symbol,Date,Open,High,Low,Close,Volume'];
    names.forEach((name, k) => {
      const s = series[k];
      const rows = Array.from(s.dates, (_, i) => row(s, i));
      fs.writeFileSync(path.join(dir, 'each', `${name}.csv`), `Date,Open,High,Low,Close,Volume\n${rows.join('\n')}\n`);
      for (const r of rows) grouped.push(`${name},${r}`);
    });
    // Day by day, newest first, CRLF: every part holds every symbol.
    const byDay = ['Symbol,Date,Open,High,Low,Close,Volume'];
    for (let d = calendar.length - 1; d >= 0; d--) {
      names.forEach((name, k) => {
        const i = series[k].dates.indexOf(calendar[d]);
        if (i >= 0) byDay.push(`${name},${row(series[k], i)}`);
      });
    }
    fs.writeFileSync(path.join(dir, 'grouped.csv'), `${grouped.join('\n')}\n`);
    // Grouped in two runs: every symbol's older half, then every symbol's
    // newer half, so that a symbol inside one part comes back in another.
    const halves = ['Symbol,Date,Open,High,Low,Close,Volume'];
    for (const half of [0, 1]) {
      names.forEach((name, k) => {
        const s = series[k];
        const mid = Math.floor(s.dates.length / 2);
        for (let i = half ? mid : 0; i < (half ? s.dates.length : mid); i++) halves.push(`${name},${row(s, i)}`);
      });
    }
    fs.writeFileSync(path.join(dir, 'halves.csv'), `${halves.join('\n')}\n`);
    fs.writeFileSync(path.join(dir, 'bydate.csv'), `${byDay.join('\r\n')}\r\n`);
    // Quoted fields may hold line ends, so a quoted file is read whole.
    fs.writeFileSync(path.join(dir, 'quoted.csv'), `${grouped.map((l) => l.replace(/^([^,]*)/, '"$1"')).join('\n')}\n`);
    const want = recordsBySymbol(await screen({ paths: [path.join(dir, 'each')] }));
    assert.ok(want.includes('momentum'), 'records are compared value by value');
    for (const [file, workers] of [['grouped.csv', 2], ['bydate.csv', 2], ['bydate.csv', 1], ['quoted.csv', 2],
      ['halves.csv', 2]]) {
      const r = await screen({ paths: [path.join(dir, file)], partBytes: 20000, workers });
      assert.ok(r.stats.parts > 5, `${file} cut in ${r.stats.parts} parts`);
      assert.deepEqual(r.skipped, []);
      assert.equal(recordsBySymbol(r), want, `${file} with ${workers} worker(s)`);
    }
    // An error in a later part is reported at its line in the whole file.
    const broken = grouped.slice();
    broken[5000] = broken[5000].replace(/,[^,]*$/, ',oops');
    fs.writeFileSync(path.join(dir, 'broken.csv'), `${broken.join('\n')}\n`);
    const r = await screen({ paths: [path.join(dir, 'broken.csv')], partBytes: 20000 });
    assert.deepEqual(r.skipped, [{ file: path.join(dir, 'broken.csv'), line: 5001, reason: 'non-numeric Volume "oops"' }]);
    // Imperfect rows read in parts give what the whole file gives: the
    // same bars, and the same rows skipped, counted at the same lines.
    // Grouped, they lie in a symbol that a later part holds whole, whose
    // record comes from that part's worker; by date, every symbol's record
    // comes from the merge; in two runs, from the file read again whole.
    const partBytes = 50000;
    for (const [name, layout] of [['grouped', grouped], ['bydate', byDay], ['halves', halves]]) {
      const at = name === 'grouped' ? insidePart(path.join(dir, 'grouped.csv'), partBytes) : 3000;
      const rows = layout.slice();
      rows.splice(at + 1, 0, rows[at]); // the same row again: one bar
      const other = rows[at + 3].split(',');
      other[5] = String(Number(other[5]) + 1);
      rows.splice(at + 4, 0, other.join(',')); // its date again, another close
      rows[at + 10] = rows[at + 10].replace(/^((?:[^,]*,){3})[^,]*/, '$1'); // no high
      rows[at + 20] = `${rows[at + 20].split(',').slice(0, 2).join(',')},,,,,`; // no prices
      const file = path.join(dir, `${name}-imperfect.csv`);
      fs.writeFileSync(file, `${rows.join('\n')}\n`);
      const whole = await screen({ paths: [file] });
      assert.equal(whole.stats.parts, 0);
      assert.deepEqual(whole.skipped, []);
      assert.deepEqual(whole.files, {
        ignored: 0,
        missingDays: [{ file, count: 1, line: at + 21 }],
        repeatedDates: [{ file, count: 1, line: at + 5 }],
        incompleteBars: [{ file, count: 1, line: at + 11 }],
      }, name);
      const parts = await screen({ paths: [file], partBytes, workers: 2 });
      assert.ok(parts.stats.parts > 5);
      assert.deepEqual(parts.skipped, []);
      assert.deepEqual(parts.files, whole.files, `${name} in parts`);
      assert.equal(recordsBySymbol(parts), recordsBySymbol(whole), `${name} in parts`);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the three header lines of Python download tools, cut apart by parts, number lines as the whole file does', async () => {
  const dir = tempDir();
  try {
    const s = sampleSeries(4, 0, sampleCalendar({ bars: 40 }));
    const lines = ['Price,Close,High,Low,Open,Volume', 'Ticker,AAPL,AAPL,AAPL,AAPL,AAPL', 'Date,,,,,'];
    for (let i = 0; i < s.dates.length; i++) {
      lines.push(`${formatDateKey(s.dates[i])},${s.close[i]},${i === 20 ? '' : s.high[i]},${s.low[i]},${s.open[i]},${s.volume[i]}`);
    }
    const file = path.join(dir, 'download.csv');
    fs.writeFileSync(file, `${lines.join('\n')}\n`);
    const whole = await screen({ paths: [file] });
    assert.deepEqual(whole.unrated.map((e) => [e.symbol, e.bars]), [['AAPL', 39]]);
    assert.deepEqual(whole.files.incompleteBars, [{ file, count: 1, line: 24 }]);
    // Parts shorter than a line: every line is a part of its own.
    const parts = await screen({ paths: [file], partBytes: 8, workers: 2 });
    assert.equal(parts.stats.parts, lines.length);
    assert.deepEqual(parts.skipped, []);
    assert.deepEqual(parts.files, whole.files);
    assert.equal(recordsBySymbol(parts), recordsBySymbol(whole));
    // An error after the header is reported at its line either way.
    fs.writeFileSync(file, `${lines.slice(0, 30).join('\n')}\n2024-13-01,1,1,1,1,1\n`);
    const bad = { file, line: 31, reason: 'unreadable date "2024-13-01": no such day' };
    assert.deepEqual((await screen({ paths: [file] })).skipped, [bad]);
    assert.deepEqual((await screen({ paths: [file], partBytes: 8, workers: 2 })).skipped, [bad]);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a clashing ticker is left out alone, naming both files; the first file in input order keeps it', async () => {
  const dir = tempDir();
  try {
    fs.copyFileSync(path.join(fixtures, 'plain.csv'), path.join(dir, 'AAA.csv'));
    fs.copyFileSync(path.join(fixtures, 'bulk_two_tickers.txt'), path.join(dir, 'bulk.txt'));
    const r = await screen({ paths: [dir] });
    assert.deepEqual(r.unrated.map((e) => e.symbol), ['AAA', 'BBB']);
    assert.equal(r.unrated[0].bars, 3, 'AAA from AAA.csv, the first file');
    assert.deepEqual(r.skipped, [], 'no file was skipped');
    assert.equal(r.clashes.length, 1);
    const s = r.clashes[0];
    assert.equal(s.file, path.join(dir, 'bulk.txt'));
    assert.equal(s.keptFrom, path.join(dir, 'AAA.csv'));
    assert.equal(s.symbol, 'AAA');
    assert.ok(s.reason.includes(path.join(dir, 'AAA.csv')), s.reason);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the result counts ignored .txt files and the rows skipped, and takes the date order', async () => {
  const files = ['README.txt', 'yahoo_null_rows.csv', 'slashed_mdy.csv', 'plain.csv', 'yahoo_partial_null.csv']
    .map((f) => path.join(fixtures, f));
  const r = await screen({ paths: files, dateFormat: 'mdy' });
  assert.deepEqual(r.skipped, []);
  assert.deepEqual(r.files, {
    ignored: 1,
    missingDays: [{ file: files[1], count: 1, line: 3 }],
    repeatedDates: [],
    incompleteBars: [{ file: files[4], count: 1, line: 3 }],
  });
  const slashed = r.unrated.find((e) => e.symbol === 'SLASHED_MDY');
  assert.equal(slashed.lastDateKey, 20240103);
  const refused = await screen({ paths: [files[2]] });
  assert.match(refused.skipped[0].reason, /month or day first/);
  await assert.rejects(screen({ paths: [files[2]], dateFormat: 'm/d/y' }), RangeError);
});

test('the pool: a capped request says so; a worker that dies skips only its file', async () => {
  const r = await screen({ paths: [path.join(fixtures, 'plain.csv'), path.join(fixtures, 'tab.csv')], workers: 100000 });
  assert.ok(r.stats.workers <= 2, `${r.stats.workers} workers for 2 files`);
  assert.equal(r.notices.length, 1);
  assert.match(r.notices[0], /^100000 workers requested; using \d \((at most 2 per core|one per file)/);

  const dir = tempDir();
  try {
    // Many tickers in a worker with a tiny heap: that worker dies on the
    // file, the next file is read by a fresh one.
    const lines = ['Symbol,Date,Open,High,Low,Close,Volume'];
    for (let i = 0; i < 300000; i++) lines.push(`T${i.toString(36)},2024-01-02,1,1,1,1,1`);
    fs.writeFileSync(path.join(dir, 'A_many.csv'), `${lines.join('\n')}\n`);
    // Enough other files that tasks travel in batches with it.
    const others = Array.from({ length: 80 }, (_, i) => `B${String(i).padStart(2, '0')}`);
    for (const name of others) fs.copyFileSync(path.join(fixtures, 'plain.csv'), path.join(dir, `${name}.csv`));
    const died = await screen({ paths: [dir], workers: 1, workerMemoryMb: 8 });
    assert.equal(died.skipped.length, 1);
    assert.equal(died.skipped[0].file, path.join(dir, 'A_many.csv'));
    assert.match(died.skipped[0].reason, /worker (ran out of memory|failed|stopped)/);
    assert.deepEqual(died.unrated.map((e) => e.symbol), others);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// ---- The options of screen(): all checked before a file is touched.

// Runs `fn` with every function of fs counting the calls whose first
// argument names something under `dir`; returns that count.
async function fsCallsUnder(dir, fn) {
  const saved = {};
  let calls = 0;
  for (const [name, f] of Object.entries(fs)) {
    if (typeof f !== 'function' || /^[A-Z]/.test(name)) continue;
    saved[name] = f;
    fs[name] = function counted(first, ...rest) {
      if (String(first).startsWith(dir)) calls++;
      return f.call(this, first, ...rest);
    };
  }
  try {
    await fn();
  } finally {
    Object.assign(fs, saved);
  }
  return calls;
}

test('screen() refuses a wrong option, naming it and what it takes, before any file is read or worker started', async () => {
  const dir = tempDir();
  try {
    fs.writeFileSync(path.join(dir, 'AAA.csv'), sampleCsv(sampleSeries(5, 0, sampleCalendar({ bars: 300 }))));
    const paths = [dir];
    const cases = [
      [{ paths: dir }, TypeError, /^screen: paths must be a non-empty array of strings, the files and folders to screen \(leave it out to screen the built-in sample\), got "/],
      [{ paths: [] }, TypeError, /^screen: paths must be .*, got an empty array$/],
      [{ paths: [dir, 5] }, TypeError, /^screen: paths must be .*, got an array holding 5 at index 1$/],
      [{ paths, params: 'rsiPeriod=10' }, TypeError, /^screen: params must be an object of named parameters or an Int32Array of 9 values .*, got "rsiPeriod=10"$/],
      [{ paths, params: { rsiPeriodd: 10 } }, TypeError, /^screen: unknown parameter "rsiPeriodd"; known parameters are lookbackBars/],
      [{ paths, params: { rsiPeriod: 2.5 } }, TypeError, /^screen: parameter "rsiPeriod" must be a 32-bit integer, got 2\.5$/],
      [{ paths, params: new Int32Array(3) }, TypeError, /got an Int32Array of 3$/],
      [{ paths, path: dir }, TypeError, /^screen: unknown option "path"; the options are paths, inputs, sample, params, /],
      [{ paths, workers: '2' }, TypeError, /^screen: workers must be a whole number, 1 or more, got "2"$/],
      [{ paths, workers: 0 }, RangeError, /^screen: workers must be a whole number, 1 or more, got 0$/],
      [{ paths, raw: 'yes' }, TypeError, /^screen: raw must be true or false, got "yes"$/],
      [{ paths, dateFormat: 'm/d/y' }, RangeError, /^screen: dateFormat must be 'ymd', 'mdy' or 'dmy', got "m\/d\/y"$/],
      [{ paths, dateFormat: ['mdy'] }, TypeError, /^screen: dateFormat must be .*, got an array$/],
      [{ paths, parser: 'fast' }, RangeError, /^screen: parser must be 'auto' or 'csv-parse', got "fast"$/],
      [{ paths, maxStale: -1 }, RangeError, /^screen: maxStale must be a whole number, 0 or more, got -1$/],
      [{ paths, nearHighPct: '25' }, TypeError, /^screen: nearHighPct must be a finite number/],
      [{ paths, partBytes: 1.5 }, TypeError, /^screen: partBytes must be a whole number, 1 or more, got 1\.5$/],
      [{ paths, workerMemoryMb: 0 }, RangeError, /^screen: workerMemoryMb must be a number of MiB above 0, got 0$/],
      [{ paths, onProgress: true }, TypeError, /^screen: onProgress must be a function/],
      [{ paths, where: 5 }, TypeError, /^screen: where must be a filter expression \(a string such as "rsiDaily > 60 and adx >= 25"\), or null for none, got 5$/],
      [{ paths, where: 'rsi > 60' }, RangeError, /^screen: where: unknown field "rsi"; did you mean rsiDaily\?\n {2}rsi > 60\n {2}\^\^\^$/],
      [{ paths, where: 'adx > 1 and' }, RangeError, /^screen: where: expected a value, found the end\n {2}adx > 1 and\n {13}\^$/],
      [{ paths, inputs: [] }, TypeError, /^screen: inputs must be what collectInputs returns/],
      [{ sample: 5 }, TypeError, /^screen: sample must be an object \{ symbols, years, seed \}, got 5$/],
      [{ sample: { symbol: 5 } }, TypeError, /^sample: unknown setting "symbol"; the settings are symbols, years, seed$/],
      [{ sample: { years: '2' } }, TypeError, /^sample years must be a whole number, got "2"$/],
      [{ sample: { symbols: 0 } }, RangeError, /^sample symbols must be between 1 and/],
      [dir, TypeError, /^screen: options must be an object, got "/],
      [paths, TypeError, /^screen: options must be an object, got an array$/],
    ];
    const before = workersStarted;
    for (const [options, type, message] of cases) {
      const calls = await fsCallsUnder(dir, () => assert.rejects(screen(options), (err) => {
        assert.ok(err instanceof type, `${err.name} ${err.message}`);
        assert.match(err.message, message);
        return true;
      }, String(message)));
      assert.equal(calls, 0, `no file read for ${String(message)}`);
    }
    assert.equal(workersStarted, before, 'no worker started');

    // The counting sees a screen that does read: the same folder, good options.
    let result;
    assert.ok(await fsCallsUnder(dir, async () => { result = await screen({ paths, workers: 1 }); }) > 0);
    assert.ok(workersStarted > before);
    // Named parameters as computeBars takes them, undefined options as absent.
    const named = await screen({ paths, params: { rsiPeriod: 10 }, workers: 1, maxStale: undefined });
    assert.deepEqual(named.skipped, []);
    // A where that cannot be read carries the parser's error, with where
    // the fault lies; one that can is kept in the settings' view.
    await assert.rejects(screen({ paths, where: 'adx >> 1' }), (err) => err.cause && err.cause.name === 'WhereError'
      && err.cause.offset === 5 && err.cause.length === 1);
    const kept = await screen({ paths, workers: 1, where: 'adx > 0' });
    assert.equal(kept.settings.view.where, 'adx > 0');
    assert.equal(named.settings.view.where, null);
    assert.deepEqual(named.params, Array.from(defaultParams({ rsiPeriod: 10 })));
    const vector = await screen({ paths, params: defaultParams({ rsiPeriod: 10 }), workers: 1 });
    assert.equal(named.rated[0].record.rsiDaily, vector.rated[0].record.rsiDaily);
    assert.notEqual(named.rated[0].record.rsiDaily, result.rated[0].record.rsiDaily);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a file read in parts takes the number style a reading of the whole file takes', async () => {
  const dir = tempDir();
  try {
    const names = sampleNames(12, 5);
    const calendar = sampleCalendar({ bars: 400 });
    const series = names.map((_, i) => sampleSeries(5, i, calendar, { complete: true }));
    // Long format, semicolons; `write(v, i)` writes price v of row i.
    const longFile = (file, write) => {
      const lines = ['Symbol;Date;Open;High;Low;Close;Volume'];
      names.forEach((name, k) => {
        const s = series[k];
        for (let i = 0; i < s.dates.length; i++) {
          const prices = [s.open[i], s.high[i], s.low[i], s.close[i]].map((v) => write(v, lines.length));
          lines.push([name, formatDateKey(s.dates[i]), ...prices, s.volume[i]].join(';'));
        }
      });
      fs.writeFileSync(path.join(dir, file), `${lines.join('\n')}\n`);
      return lines.length;
    };
    const rows = longFile('comma.csv', (v) => String(v).replace('.', ','));
    // Three decimals (77,460: a value that reads both ways) in every row
    // but the last: only the last part shows the decimal comma.
    longFile('late.csv', (v, line) => (line < rows - 1 ? v.toFixed(3) : v.toFixed(2)).replace('.', ','));
    // Decimal points, and one decimal comma in the last part.
    longFile('mixed.csv', (v, line) => (line < rows - 1 ? String(v) : String(v).replace('.', ',')));
    const whole = recordsBySymbol(await screen({ paths: [path.join(dir, 'comma.csv')] }));
    for (const file of ['comma.csv', 'late.csv', 'mixed.csv']) {
      const one = await screen({ paths: [path.join(dir, file)] });
      const parts = await screen({ paths: [path.join(dir, file)], partBytes: 20000, workers: 2 });
      assert.ok(parts.stats.parts > 5, `${file} cut in ${parts.stats.parts} parts`);
      assert.deepEqual(parts.skipped, one.skipped, file);
      assert.equal(recordsBySymbol(parts), recordsBySymbol(one), file);
      if (file === 'comma.csv') assert.equal(recordsBySymbol(parts), whole);
    }
    const mixed = await screen({ paths: [path.join(dir, 'mixed.csv')], partBytes: 20000 });
    assert.equal(mixed.skipped.length, 1);
    assert.equal(mixed.skipped[0].line, rows);
    assert.match(mixed.skipped[0].reason, /^High "[\d,]+" has a decimal comma, but line 2 has a decimal point \(High "[\d.]+"\)/);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the type declarations list the options screen() checks, no more and no fewer', () => {
  const dts = fs.readFileSync(path.join(root, 'lib', 'screen', 'index.d.ts'), 'utf8');
  const body = /export interface ScreenOptions \{([\s\S]*?)\n\}/.exec(dts)[1];
  const declared = [...body.matchAll(/^ {2}(\w+)\?:/gm)].map((m) => m[1]);
  assert.deepEqual(declared.sort(), Object.keys(SCREEN_OPTIONS).sort());
});

// ---- The checks of a symbol's bars: ranges and possible splits.

const { checkBars } = require('../../../lib/screen/read/bar-checks.js');
const { parseBars } = require('../../../lib/screen/read/csv.js');

// A series of [high, low, close] or [high, low, close, open] bars from
// 2024-03-04 on, one a day.
function barSeries(bars, extra = {}) {
  const column = (k) => Float64Array.from(bars, (b) => b[k]);
  const s = { dates: Int32Array.from(bars, (_, i) => 20240304 + i), high: column(0), low: column(1), close: column(2), ...extra };
  if (bars[0].length > 3) s.open = column(3);
  return s;
}

test('bar checks: a bar outside its range beyond 1 % is refused, within it kept with a warning; split-like moves are warnings', () => {
  const cases = [
    { bars: [[79.66, 78.01, 78.87], [80, 78, 80], [80, 78, 78]], want: null },
    // A close read a thousand times too large (78.874 as 78874).
    { bars: [[77.9, 76.8, 77.46], [79.66, 78.01, 78874]], badBar: 'impossible bar on 2024-03-05: close 78874 above high 79.66' },
    { bars: [[79.66, 78.01, 0.07887]], badBar: 'impossible bar on 2024-03-04: close 0.07887 below low 78.01' },
    { bars: [[79.66, 78010, 78.5]], badBar: 'impossible bar on 2024-03-04: low 78010 above high 79.66' },
    { bars: [[10, 9, 9.5, 10.5]], badBar: 'impossible bar on 2024-03-04: open 10.5 above high 10' },
    // The latest is named, with a count of the others.
    { bars: [[10, 9, 11], [10, 9, 9.5], [10, 9, 8], [10, 9, 9.5]], badBar: 'impossible bar on 2024-03-06: close 8 below low 9 (and 1 earlier such bar)' },
    // Prices scaled by Adj Close / Close are shown as such.
    { bars: [[0.07929, 0.07766, 78.5]], adjusted: true, badBar: 'impossible bar on 2024-03-04: close 78.5 above high 0.07929 (prices after adjustment by Adj Close)' },
    // Within 1 %: kept, counted, the largest share and the latest shown.
    { bars: [[10, 9, 10.01], [10, 9, 9.5], [10, 9.05, 9], [10, 9, 9.5]],
      warnings: ['2 bars outside the low-high range by up to 0.50 % of the price, kept; the latest on 2024-03-06: close 9 below low 9.05'] },
    { bars: [[10, 9, 10.15]], badBar: 'impossible bar on 2024-03-04: close 10.15 above high 10' },
    // Split ratios either way, within 5 %.
    { bars: [[121, 119, 120.5], [61, 59, 60.3]], warnings: ['possible unadjusted split on 2024-03-05: close 120.5 → 60.3 (2:1)'] },
    { bars: [[91, 89, 90], [63, 58, 61.9]], warnings: ['possible unadjusted split on 2024-03-05: close 90 → 61.9 (3:2)'] },
    { bars: [[2.6, 2.4, 2.5], [26, 24, 25.1]], warnings: ['possible unadjusted split on 2024-03-05: close 2.5 → 25.1 (1:10)'] },
    { bars: [[31, 29, 30], [91, 89, 90.3]], warnings: ['possible unadjusted split on 2024-03-05: close 30 → 90.3 (1:3)'] },
    // Large moves that are no split ratio, and a split in adjusted prices.
    { bars: [[100, 99, 100], [76, 74, 75], [76, 40, 41], [101, 99, 100]], want: null },
    { bars: [[121, 119, 120.5], [61, 59, 60.3]], adjusted: true, want: null },
    // Many: the latest three, and a count of the ones before.
    { bars: [[10, 9, 10], [21, 19, 20], [10, 9, 10], [21, 19, 20], [10, 9, 10], [21, 19, 20]],
      warnings: ['2 more close-to-close moves by a split ratio before 2024-03-07', 'possible unadjusted split on 2024-03-07: close 10 → 20 (1:2)',
        'possible unadjusted split on 2024-03-08: close 20 → 10 (2:1)', 'possible unadjusted split on 2024-03-09: close 10 → 20 (1:2)'] },
  ];
  for (const c of cases) {
    const got = checkBars(barSeries(c.bars, c.adjusted ? { adjusted: true } : {}));
    const what = JSON.stringify(c.bars);
    if (c.want === null) {
      assert.equal(got, null, what);
    } else {
      assert.deepEqual(got, { badBar: c.badBar ?? null, warnings: c.warnings ?? [] }, what);
    }
  }
});

test('bar checks: a close, open or low read a thousand times too large is refused; scaled 2-decimal prices are not', () => {
  let seed = 12345;
  const next = () => {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    return seed / 4294967296;
  };
  for (let k = 0; k < 2000; k++) {
    // A bar of 2 decimals between 0.01 and 10,000, up to 20 % wide.
    const low = Math.max(0.01, Math.round(10 ** (next() * 6 - 2) * 100) / 100);
    const high = Math.round(low * (1 + next() * 0.2) * 100) / 100 + 0.01;
    const close = Math.round((low + next() * (high - low)) * 100) / 100;
    const open = Math.round((low + next() * (high - low)) * 100) / 100;
    const bar = [high, low, close, open];
    assert.equal(checkBars(barSeries([bar])), null, JSON.stringify(bar));
    // Every misread that takes a price out of the bar: a close or open a
    // thousand times off either way, a low too large, a high too small. (A
    // high too large or a low too small only widens the bar.)
    for (const [j, factor] of [[2, 1000], [2, 0.001], [3, 1000], [3, 0.001], [1, 1000], [0, 0.001]]) {
      const wrong = bar.slice();
      wrong[j] *= factor;
      const got = checkBars(barSeries([wrong]));
      assert.ok(got && /^impossible bar on 2024-03-04: /.test(got.badBar), JSON.stringify(wrong));
    }
  }
  // A vendor's file of 2-decimal prices with a 2-decimal Adj Close, read
  // and scaled as the screener scales it (close becoming Adj Close, the
  // others by the same factor): nothing outside any range, even where the
  // close is the high or the low.
  const lines = ['Date,Open,High,Low,Close,Adj Close,Volume'];
  for (let i = 0; i < 3000; i++) {
    const low = Math.round((1 + next() * 500) * 100) / 100;
    const high = Math.round(low * (1 + next() * 0.05) * 100) / 100;
    const close = [low, high, Math.round((low + next() * (high - low)) * 100) / 100][i % 3];
    const adj = Math.max(0.01, Math.round(close * (0.2 + next()) * 100) / 100);
    const day = new Date(Date.UTC(2000, 0, 1) + i * 86400000).toISOString().slice(0, 10);
    lines.push(`${day},${close},${high},${low},${close},${adj},1000`);
  }
  const { symbols } = parseBars(`${lines.join('\n')}\n`, { file: 'ADJ.csv' });
  assert.equal(symbols[0].adjusted, true);
  assert.equal(checkBars(symbols[0]), null);
});

test('a bar that cannot be true leaves its symbol unrated (BAD_BAR); warnings reach every row, read whole or in parts', async () => {
  const dir = tempDir();
  try {
    const calendar = sampleCalendar({ bars: 300 });
    const names = ['OK', 'SPLIT', 'ADJ', 'BAD', 'HAIR'];
    const series = names.map((_, i) => sampleSeries(9, i, calendar, { complete: true }));
    const at = 280;
    const day = formatDateKey(calendar[at]);
    // SPLIT and ADJ halve from bar `at` on (ADJ's Adj Close does not);
    // BAD has a close a thousand times its value, HAIR one a cent above
    // its high.
    for (const k of [1, 2]) {
      for (const key of ['open', 'high', 'low', 'close']) for (let i = at; i < 300; i++) series[k][key][i] /= 2;
    }
    series[3].close[at] *= 1000;
    series[4].close[at] = series[4].high[at] + 0.01;
    const rowOf = (k, i) => {
      const s = series[k];
      const adj = k === 2 && i >= at ? s.close[i] * 2 : s.close[i];
      return [formatDateKey(s.dates[i]), s.open[i], s.high[i], s.low[i], s.close[i], adj, s.volume[i]];
    };
    const long = ['Symbol,Date,Open,High,Low,Close,Adj Close,Volume'];
    names.forEach((name, k) => {
      const rows = Array.from(calendar, (_, i) => rowOf(k, i));
      const header = k === 2 ? 'Date,Open,High,Low,Close,Adj Close,Volume' : 'Date,Open,High,Low,Close,Volume';
      const text = rows.map((r) => (k === 2 ? r : [...r.slice(0, 5), r[6]]).join(k === 3 ? '\t' : ',')).join('\n');
      fs.writeFileSync(path.join(dir, `${name}.csv`), `${k === 3 ? header.replace(/,/g, '\t') : header}\n${text}\n`);
      // In the long file every symbol has an Adj Close; only ADJ's differs.
      for (const r of rows) long.push([name, ...r].join(','));
    });
    fs.mkdirSync(path.join(dir, 'long'));
    fs.writeFileSync(path.join(dir, 'long', 'all.csv'), `${long.join('\n')}\n`);

    const rows = (r) => Object.fromEntries([...r.rated, ...r.unrated].map((x) => [x.symbol, [x.status ?? 'rated', x.reason ?? '', x.warnings]]));
    const split = `possible unadjusted split on ${day}: close ${series[1].close[at - 1]} → ${series[1].close[at]} (2:1)`;
    const bad = `impossible bar on ${day}: close ${series[3].close[at]} above high ${series[3].high[at]}`;
    const hair = `1 bar outside the low-high range by up to ${((0.01 / series[4].high[at]) * 100).toFixed(2)} % of the price, kept; `
      + `the latest on ${day}: close ${series[4].close[at]} above high ${series[4].high[at]}`;
    const want = {
      OK: ['rated', '', []],
      SPLIT: ['rated', '', [split]],
      ADJ: ['rated', '', []],
      BAD: ['BAD_BAR', bad, []],
      HAIR: ['rated', '', [hair]],
    };
    const files = await screen({ paths: names.map((n) => path.join(dir, `${n}.csv`)) });
    assert.deepEqual(rows(files), want);
    // --raw: ADJ's Close is used as written, and its split shows.
    const raw = await screen({ paths: [path.join(dir, 'ADJ.csv')], raw: true });
    assert.deepEqual(raw.rated[0].warnings, [split.replace(/close [\d.]+ → [\d.]+/, `close ${series[2].close[at - 1]} → ${series[2].close[at]}`)]);
    // The long file: Adj Close is used for every symbol, so no split shows,
    // and the values shown are said to be after adjustment.
    const adjusted = (text) => text.replace(/(: (close|low|open) [^;]*)$/, '$1 (prices after adjustment by Adj Close)');
    const expectLong = { ...want, SPLIT: ['rated', '', []], BAD: ['BAD_BAR', adjusted(bad), []], HAIR: ['rated', '', [adjusted(hair)]] };
    const whole = await screen({ paths: [path.join(dir, 'long')] });
    assert.deepEqual(rows(whole), expectLong);
    const parts = await screen({ paths: [path.join(dir, 'long')], partBytes: 20000, workers: 2 });
    assert.ok(parts.stats.parts > 3);
    assert.deepEqual(rows(parts), expectLong);
    const partsRaw = await screen({ paths: [path.join(dir, 'long')], partBytes: 20000, workers: 2, raw: true });
    assert.deepEqual(rows(partsRaw).SPLIT, ['rated', '', [split]]);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
