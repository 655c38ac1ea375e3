'use strict';
// --benchmark: the kernel of the benchmark fields against a plain
// reference written here (a Map of the benchmark's closes by date, the
// shared dates listed, each value from its formula), and a screen of a
// small universe of files with a benchmark, with every way a benchmark can
// be unfit.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const {
  benchmarkFields, rsLineSeries, RS_HIGH_DATES, REL_PERF_BARS, MIN_BENCHMARK_BARS,
} = require('../../../lib/screen/run/benchmark');
const { nearestSymbol } = require('../../../lib/screen/symbols');
const { screen } = require('../../../lib/screen');
const { renderHtml } = require('../../../lib/screen/report/html-page');
const { BenchmarkError } = require('../../../lib/screen/inputs/benchmark');
const { sampleCalendar, sampleSeries, sampleNames } = require('../../../lib/screen/inputs/sample');
const { seededRandom, weekdayDates } = require('../support/helpers');
const { barsCsv } = require('../support/html-fixtures');

const root = path.resolve(__dirname, '..', '..', '..');
const bin = path.join(root, 'bin', 'velmorant');

// ---- the reference ----

const usable = (v) => v > 0 && Number.isFinite(v);

// The fields from their definitions, over the list of shared dates.
function referenceFields(symbolDates, symbolClose, benchDates, benchClose) {
  const bench = new Map();
  benchDates.forEach((d, k) => bench.set(d, benchClose[k]));
  const shared = [];
  symbolDates.forEach((d, k) => {
    if (bench.has(d)) shared.push({ c: symbolClose[k], b: bench.get(d) });
  });
  const line = (s) => (usable(s.c) && usable(s.b) ? (s.c / s.b) * 100 : NaN);
  const last = shared.length - 1;
  const out = { rsLine: last >= 0 ? line(shared[last]) : NaN };
  const window = shared.slice(-RS_HIGH_DATES);
  out.rsLineHigh = shared.length >= RS_HIGH_DATES && window.every((s) => line(s) <= out.rsLine);
  for (const k of REL_PERF_BARS) {
    let v = NaN;
    if (last - k >= 0) {
      const now = shared[last];
      const then = shared[last - k];
      if ([now.c, then.c, now.b, then.b].every(usable)) v = ((now.c / then.c) - 1) * 100 - ((now.b / then.b) - 1) * 100;
    }
    out[`relPerf${k}`] = v;
  }
  return out;
}

function referenceSeries(symbolDates, symbolClose, benchDates, benchClose, from) {
  const bench = new Map();
  benchDates.forEach((d, k) => bench.set(d, benchClose[k]));
  const out = [];
  for (let i = from; i < symbolDates.length; i++) {
    const b = bench.get(symbolDates[i]);
    out.push(b === undefined || !usable(symbolClose[i]) || !usable(b) ? NaN : (symbolClose[i] / b) * 100);
  }
  return out;
}

// ---- fixtures for the kernel ----

// Weekdays from a start, with a share of them dropped (gaps).
function datesWithGaps(count, { start = 20150105, drop = 0, seed = 1 } = {}) {
  const all = weekdayDates(Math.ceil(count / (1 - drop)) + 10, start);
  const rng = seededRandom(seed);
  const kept = [];
  for (const d of all) if (rng() >= drop) kept.push(d);
  return Int32Array.from(kept.slice(0, count));
}

function walk(count, seed, level = 100) {
  const rng = seededRandom(seed);
  const close = new Float64Array(count);
  let p = level;
  for (let i = 0; i < count; i++) {
    p *= 1 + (rng() - 0.49) * 0.04;
    close[i] = Math.round(p * 100) / 100;
  }
  return close;
}

function series(count, options = {}) {
  const dates = datesWithGaps(count, options);
  return { dates, close: walk(count, (options.seed ?? 1) + 1000, options.level) };
}

const bench600 = series(600, { seed: 1, drop: 0.05 });
const constantLine = (() => {
  // A symbol whose close is always twice the benchmark's: a flat line.
  const s = { dates: bench600.dates.slice(100), close: bench600.close.slice(100).map((c) => c * 2) };
  return s;
})();

// A symbol at a new line high on its last date, then the same with its
// last close a cent lower than the high it made before.
function atHigh(lower) {
  const dates = bench600.dates.slice();
  const close = bench600.close.map((c, i) => c * (1 + i / 1000));
  if (lower) {
    // The high a few dates back, and the last line just below it.
    close[dates.length - 5] = close[dates.length - 5] * 1.5;
    close[dates.length - 1] = (close[dates.length - 5] / bench600.close[dates.length - 5]) * bench600.close[dates.length - 1] - 0.01;
  }
  return { dates, close };
}

// A symbol whose last line value equals an earlier one exactly: the same
// closes on both sides at two dates.
function equalHigh() {
  const b = { dates: bench600.dates.slice(), close: bench600.close.slice() };
  const s = { dates: bench600.dates.slice(), close: bench600.close.map((c) => c * 0.5) };
  const n = b.dates.length;
  b.close[n - 100] = 50;
  s.close[n - 100] = 80;
  b.close[n - 1] = 50;
  s.close[n - 1] = 80;
  return { s, b };
}

// A line that rises to its last date but for one spike `back` shared
// dates before the last: inside the window of rsLineHigh when back <
// RS_HIGH_DATES, just outside it at RS_HIGH_DATES.
function spikeBack(back) {
  const close = bench600.close.map((c, i) => c * (1 + i / 1000));
  const at = close.length - 1 - back;
  close[at] *= 3;
  return { dates: bench600.dates.slice(), close };
}

function withClose(s, at, value) {
  const close = s.close.slice();
  close[at < 0 ? close.length + at : at] = value;
  return { dates: s.dates, close };
}

const CASES = [
  ['gaps on both sides', series(500, { seed: 2, drop: 0.08 }), bench600],
  ['the symbol starts later', series(300, { seed: 3, drop: 0.02, start: 20160104 }), bench600],
  ['the symbol ends before the benchmark', { dates: bench600.dates.slice(0, 400), close: walk(400, 9) }, bench600],
  ['the benchmark ends before the symbol', series(700, { seed: 4, drop: 0.03 }), bench600],
  ['fewer shared dates than the long spans', series(200, { seed: 5, start: 20170102 }), bench600],
  [`exactly ${RS_HIGH_DATES} shared dates`, { dates: bench600.dates.slice(-RS_HIGH_DATES), close: walk(RS_HIGH_DATES, 6) }, bench600],
  [`${RS_HIGH_DATES - 1} shared dates`, { dates: bench600.dates.slice(-(RS_HIGH_DATES - 1)), close: walk(RS_HIGH_DATES - 1, 6) }, bench600],
  ['64 shared dates (relPerf63 just defined)', { dates: bench600.dates.slice(-64), close: walk(64, 7) }, bench600],
  ['63 shared dates (relPerf63 missing)', { dates: bench600.dates.slice(-63), close: walk(63, 7) }, bench600],
  ['no shared date', {
    dates: bench600.dates.filter((d) => d % 2 === 1), close: bench600.close.filter((c, i) => bench600.dates[i] % 2 === 1),
  }, {
    dates: bench600.dates.filter((d) => d % 2 === 0), close: bench600.close.filter((c, i) => bench600.dates[i] % 2 === 0),
  }],
  ['one shared date', { dates: bench600.dates.slice(-1), close: Float64Array.of(10) }, bench600],
  ['an empty symbol', { dates: new Int32Array(0), close: new Float64Array(0) }, bench600],
  ['a flat line (every value equal)', constantLine, bench600],
  ['a new line high', atHigh(false), bench600],
  ['just below an earlier line high', atHigh(true), bench600],
  ['equal to an earlier line high', equalHigh().s, equalHigh().b],
  ['a higher line at the window\'s first date', spikeBack(RS_HIGH_DATES - 1), bench600],
  ['a higher line just before the window', spikeBack(RS_HIGH_DATES), bench600],
  ['a zero close at the last date', withClose(series(400, { seed: 10 }), -1, 0), bench600],
  ['a zero close 63 shared dates back', withClose(bench600, -64, 0), bench600],
  ['a negative close inside the line window', withClose(bench600, -200, -3), bench600],
  ['a NaN close far back', withClose(bench600, 10, NaN), bench600],
  ['a zero close in the benchmark', series(500, { seed: 11 }), withClose(bench600, -127, 0)],
];

for (const [name, s, b] of CASES) {
  test(`benchmarkFields: ${name}`, () => {
    const expected = referenceFields(s.dates, s.close, b.dates, b.close);
    assert.deepEqual(benchmarkFields(s.dates, s.close, b.dates, b.close), expected);
    // Plain arrays read the same as typed ones.
    assert.deepEqual(benchmarkFields(Array.from(s.dates), Array.from(s.close), Array.from(b.dates), Array.from(b.close)), expected);
    for (const from of [0, Math.floor(s.dates.length / 2), Math.max(0, s.dates.length - 1)]) {
      assert.deepEqual(Array.from(rsLineSeries(s.dates, s.close, b.dates, b.close, from)),
        referenceSeries(s.dates, s.close, b.dates, b.close, from), `rsLineSeries from ${from}`);
    }
  });
}

test('benchmarkFields: the cases reach what they are named for', () => {
  const fields = (k) => benchmarkFields(CASES[k][1].dates, CASES[k][1].close, CASES[k][2].dates, CASES[k][2].close);
  const byName = (name) => fields(CASES.findIndex((c) => c[0] === name));
  assert.equal(byName('a flat line (every value equal)').rsLineHigh, true);
  assert.equal(byName('a new line high').rsLineHigh, true);
  assert.equal(byName('just below an earlier line high').rsLineHigh, false);
  assert.equal(byName('equal to an earlier line high').rsLineHigh, true);
  assert.equal(byName('a higher line at the window\'s first date').rsLineHigh, false);
  assert.equal(byName('a higher line just before the window').rsLineHigh, true);
  assert.equal(byName(`exactly ${RS_HIGH_DATES} shared dates`).relPerf252 === byName(`exactly ${RS_HIGH_DATES} shared dates`).relPerf252, true);
  assert.equal(Number.isNaN(byName(`${RS_HIGH_DATES - 1} shared dates`).relPerf252), true);
  assert.equal(byName(`${RS_HIGH_DATES - 1} shared dates`).rsLineHigh, false);
  assert.equal(Number.isFinite(byName('64 shared dates (relPerf63 just defined)').relPerf63), true);
  assert.equal(Number.isNaN(byName('63 shared dates (relPerf63 missing)').relPerf63), true);
  assert.equal(Number.isNaN(byName('no shared date').rsLine), true);
  const flat = byName('a flat line (every value equal)');
  assert.equal(flat.rsLine, 200);
  for (const k of REL_PERF_BARS) assert.ok(Math.abs(flat[`relPerf${k}`]) < 1e-9, `relPerf${k} of a flat line`);
  assert.equal(Number.isNaN(byName('a zero close 63 shared dates back').relPerf63), true);
  assert.equal(Number.isFinite(byName('a zero close 63 shared dates back').relPerf126), true);
});

test('benchmarkFields: a worked example', () => {
  // Three shared dates of five: 2, 4 and 5 January.
  const s = { dates: Int32Array.of(20240102, 20240103, 20240104, 20240105), close: Float64Array.of(10, 11, 12, 15) };
  const b = { dates: Int32Array.of(20240101, 20240102, 20240104, 20240105), close: Float64Array.of(1, 200, 240, 250) };
  const f = benchmarkFields(s.dates, s.close, b.dates, b.close);
  assert.equal(f.rsLine, 6); // 15 / 250 × 100
  assert.equal(f.rsLineHigh, false); // fewer than 253 shared dates
  assert.deepEqual(Array.from(rsLineSeries(s.dates, s.close, b.dates, b.close)), [5, NaN, 5, 6]);
});

test('nearestSymbol: a name within two edits (one for short names), else null', () => {
  const names = ['SPY', 'QQQ', 'INDEX', 'IWM', 'BRK.B'];
  for (const [name, expected] of [
    ['SPX', 'SPY'], ['SP', 'SPY'], ['INDX', 'INDEX'], ['INDEXES', 'INDEX'], ['IDNEX', 'INDEX'], ['BRKB', 'BRK.B'],
    ['XYZ', null], ['ZZZZZZ', null], ['IWMM', 'IWM'],
  ]) assert.equal(nearestSymbol(name, names), expected, name);
});

// ---- a screen with a benchmark ----

const BENCH = 'INDEX';
let work;
let universe;
let benchSeries;

function velmorant(...args) {
  const r = spawnSync(process.execPath, [bin, ...args], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  return { code: r.status, stdout: r.stdout, stderr: r.stderr };
}

// Dates and closes of the fixture's files (a Date and a Close column, and
// a Ticker column in a file of many symbols), by splits: symbol → { dates,
// close }, a file without a Ticker column under `symbol`.
function readCloses(file, symbol) {
  const [head, ...lines] = fs.readFileSync(file, 'utf8').trim().split('\n');
  const names = head.split(',');
  const [date, close, ticker] = ['Date', 'Close', 'Ticker'].map((name) => names.indexOf(name));
  const out = new Map();
  for (const line of lines) {
    const cells = line.split(',');
    const name = ticker >= 0 ? cells[ticker] : symbol;
    if (!out.has(name)) out.set(name, { dates: [], close: [] });
    out.get(name).dates.push(Number(cells[date].replace(/-/g, '')));
    out.get(name).close.push(Number(cells[close]));
  }
  return out;
}

function readDatesAndCloses(file) {
  return readCloses(file, 'one').get('one');
}

// Every symbol's dates and closes in the fixture's files.
function universeCloses() {
  const all = new Map();
  for (const name of fs.readdirSync(universe)) {
    if (name === 'BROKEN.csv') continue;
    for (const [symbol, s] of readCloses(path.join(universe, name), name.replace(/(\.us)?\.csv$/, '').toUpperCase())) all.set(symbol, s);
  }
  return all;
}

const FIELDS = ['rsLine', 'rsLineHigh', ...REL_PERF_BARS.map((k) => `relPerf${k}`)];

test.before(() => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-benchmark-'));
  universe = path.join(work, 'universe');
  fs.mkdirSync(universe);
  const seed = 21;
  const calendar = sampleCalendar({ years: 3 });
  const names = sampleNames(6, seed);
  const write = (file, entries, style) => fs.writeFileSync(path.join(universe, file), barsCsv(entries, style));
  const one = (i, dates) => sampleSeries(seed, i, dates, { complete: true });
  // The benchmark misses a few dates the others have, and has some they miss.
  const benchDates = calendar.filter((d, i) => i % 37 !== 5);
  benchSeries = one(0, benchDates);
  write(`${BENCH.toLowerCase()}.us.csv`, [{ symbol: BENCH, series: benchSeries }]);
  names.slice(1).forEach((symbol, i) => write(`${symbol}.csv`, [{ symbol, series: one(i + 1, calendar.filter((d, k) => k % 41 !== i)) }]));
  // Unfit benchmarks, each of them also a symbol of the screen.
  write('SHORT.csv', [{ symbol: 'SHORT', series: one(7, calendar.subarray(calendar.length - (MIN_BENCHMARK_BARS - 1))) }]);
  const zero = one(8, calendar);
  zero.close[100] = 0;
  zero.low[100] = 0;
  write('ZERO.csv', [{ symbol: 'ZERO', series: zero }]);
  fs.writeFileSync(path.join(universe, 'BROKEN.csv'), 'Date,High,Low,Close\n2024-01-02,1,1,one\n');
  write('long.csv', [{ symbol: 'INSIDE', series: one(9, calendar) }, { symbol: 'ALSO', series: one(10, calendar) }], { ticker: true });
  write('NAMED.csv', [{ symbol: 'OTHER', series: one(11, calendar) }], { ticker: true });
});

test.after(() => {
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

test('screen: the benchmark is read once, with the screen\'s settings, and is not rated', async () => {
  const r = await screen({ paths: [universe], benchmark: 'index.us', workers: 2 });
  const b = r.settings.benchmark;
  assert.equal(b.symbol, BENCH);
  assert.equal(b.file, path.join(universe, 'index.us.csv'));
  const expected = readDatesAndCloses(b.file);
  assert.ok(b.dates instanceof Int32Array && b.close instanceof Float64Array);
  assert.deepEqual(Array.from(b.dates), expected.dates);
  assert.deepEqual(Array.from(b.close), expected.close);
  assert.equal(r.rated.some((row) => row.symbol === BENCH), false);
  const row = r.unrated.find((u) => u.symbol === BENCH);
  assert.equal(row.status, 'BENCHMARK');
  assert.match(row.reason, /benchmark/);
  // Every other symbol with the history to be rated is.
  const names = sampleNames(6, 21).slice(1);
  assert.deepEqual(r.rated.map((row) => row.symbol).sort(), [...names, 'ALSO', 'INSIDE', 'OTHER', 'ZERO'].sort());

  const plain = await screen({ paths: [universe], workers: 2 });
  assert.equal(plain.settings.benchmark, null);
  assert.equal(plain.rated.some((row) => row.symbol === BENCH), true);
});

test('screen: every symbol\'s fields against the benchmark are the reference\'s, whole files or parts', async () => {
  const closes = universeCloses();
  const bench = closes.get(BENCH);
  const expected = (symbol) => {
    const s = closes.get(symbol);
    return referenceFields(s.dates, s.close, bench.dates, bench.close);
  };
  for (const options of [{ workers: 2 }, { workers: 2, partBytes: 4000 }]) {
    const r = await screen({ paths: [universe], benchmark: BENCH, ...options });
    if (options.partBytes) assert.ok(r.stats.parts > 0, 'files read in parts');
    assert.ok(r.rated.length >= 8);
    for (const row of [...r.rated, ...r.unrated]) {
      const got = {};
      FIELDS.forEach((name, k) => { got[name] = name === 'rsLineHigh' ? row.relative[k] === 1 : row.relative[k]; });
      assert.deepEqual(got, expected(row.symbol), `${row.symbol} (${JSON.stringify(options)})`);
    }
    // Against itself the benchmark's line is flat at 100.
    const own = r.unrated.find((u) => u.symbol === BENCH).relative;
    assert.deepEqual(Array.from(own), [100, 1, 0, 0, 0]);
  }
});

test('reports: the benchmark columns in CSV, JSON, JSON Lines, the page and show; none without a benchmark', async () => {
  const closes = universeCloses();
  const bench = closes.get(BENCH);
  const expected = (symbol) => referenceFields(closes.get(symbol).dates, closes.get(symbol).close, bench.dates, bench.close);
  const asJson = (v) => (typeof v === 'number' && !Number.isFinite(v) ? null : v);
  const cli = (...args) => {
    const r = velmorant('screen', universe, '--no-progress', ...args);
    assert.equal(r.code, 0, r.stderr);
    return r.stdout;
  };

  const [head, ...lines] = cli('--benchmark', BENCH, '--format', 'csv').trim().split('\n');
  const names = head.split(',');
  assert.deepEqual(names.slice(-FIELDS.length), FIELDS);
  const plainHead = cli('--format', 'csv').split('\n')[0];
  assert.equal(head, `${plainHead},${FIELDS.join(',')}`);
  let ratedLines = 0;
  for (const line of lines) {
    const cells = line.split(',');
    const [symbol, status] = cells;
    const values = cells.slice(-FIELDS.length);
    if (status !== 'OK') {
      assert.deepEqual(values, ['', '', '', '', ''], symbol);
      continue;
    }
    ratedLines++;
    const want = expected(symbol);
    FIELDS.forEach((name, k) => {
      const text = values[k];
      const v = name === 'rsLineHigh' ? text === 'true' : text === '' ? NaN : Number(text);
      assert.ok(Object.is(v, want[name]), `${symbol} ${name}: ${text} vs ${want[name]}`);
    });
  }
  assert.ok(ratedLines >= 8);

  const doc = JSON.parse(cli('--benchmark', BENCH, '--format', 'json'));
  for (const row of doc.rated) {
    const want = expected(row.symbol);
    for (const name of FIELDS) assert.equal(row[name], asJson(want[name]), `${row.symbol} ${name}`);
    assert.deepEqual(Object.keys(row).slice(-FIELDS.length - 1), [...FIELDS, 'record']);
  }
  assert.equal(doc.notRated.find((u) => u.symbol === BENCH).status, 'BENCHMARK');
  const plainDoc = JSON.parse(cli('--format', 'json'));
  assert.equal(FIELDS.some((name) => name in plainDoc.rated[0]), false);

  for (const line of cli('--benchmark', BENCH, '--format', 'jsonl').trim().split('\n').map((l) => JSON.parse(l))) {
    if (!line.rated) {
      assert.equal(FIELDS.some((name) => name in line), false);
      continue;
    }
    const want = expected(line.symbol);
    for (const name of FIELDS) assert.equal(line[name], asJson(want[name]), `${line.symbol} ${name}`);
  }

  // The table shows them when --columns names them, in --sort order.
  const table = cli('--benchmark', BENCH, '--columns', 'symbol,relPerf63,rsLineHigh', '--sort', 'relperf63:asc', '--top', '0');
  const rows = table.split('\n').slice(3).filter((l) => /^\S+\s+-?\d/.test(l));
  assert.match(table.split('\n')[2], /^Symbol\s+Rel 63\s+RS high$/);
  const shown = rows.map((l) => parseFloat(l.split(/\s+/)[1]));
  assert.ok(shown.length >= 8 && shown.every((v, i) => i === 0 || shown[i - 1] <= v), 'ascending relPerf63');
  // --where reads them as it reads any column.
  const where = JSON.parse(cli('--benchmark', BENCH, '--where', 'relPerf63 > 0 and not rsLineHigh', '--format', 'json'));
  const kept = doc.rated.filter((row) => {
    const want = expected(row.symbol);
    return want.relPerf63 > 0 && !want.rsLineHigh;
  }).map((row) => row.symbol);
  assert.ok(kept.length > 0 && kept.length < doc.rated.length, `${kept.length} of ${doc.rated.length}`);
  assert.deepEqual(where.rated.map((row) => row.symbol), kept);
  // Without a benchmark, naming one says what it needs.
  for (const args of [['--sort', 'relPerf63'], ['--columns', 'symbol,rsline'], ['--where', 'relPerf252 > 1']]) {
    const noBench = velmorant('screen', universe, ...args, '--no-progress');
    assert.equal(noBench.code, 2, args.join(' '));
    assert.match(noBench.stderr, /\((relPerf63|rsline|relPerf252) is a column of a screen with --benchmark SYMBOL\)/, args.join(' '));
  }

  // The page: each row's fields, the benchmark's name, and a chart line
  // that ends at the row's rsLine.
  const r = await screen({ paths: [universe], benchmark: BENCH, workers: 1 });
  const data = JSON.parse(/id="report-data">([^]*?)<\/script>/.exec(renderHtml(r, { top: 0 }, { strictCharts: true }))[1]);
  assert.equal(data.benchmark, BENCH);
  data.rows.forEach((row, i) => {
    const want = expected(row.symbol);
    for (const name of FIELDS) assert.equal(row[name], asJson(want[name]), `${row.symbol} ${name}`);
    assert.ok(Object.is(data.charts[i].rsLine.end, want.rsLine), row.symbol);
  });
  const plain = await screen({ paths: [universe], workers: 1 });
  const plainData = JSON.parse(/id="report-data">([^]*?)<\/script>/.exec(renderHtml(plain, { top: 0 }))[1]);
  assert.equal('benchmark' in plainData, false);
  assert.equal(plainData.charts.some((c) => 'rsLine' in c), false);
  // A row whose rsLine the bars read again do not give has no chart.
  const wrong = r.rated[0];
  wrong.relative[0] += 1;
  assert.throws(() => renderHtml(r, { top: 1 }, { strictCharts: true }), /do not reproduce the record \(rsLine\)/);

  // show: text and JSON.
  const symbol = r.rated[1].symbol;
  const want = expected(symbol);
  const text = velmorant('show', symbol, universe, '--benchmark', BENCH, '--no-progress');
  assert.equal(text.code, 0, text.stderr);
  assert.match(text.stdout, new RegExp(`\nAgainst ${BENCH} \\(on the dates both have\\):\n  rsLine +\\S+ +close / ${BENCH} close x 100`));
  assert.match(text.stdout, new RegExp(`\n  rsLineHigh +${want.rsLineHigh ? 'yes' : 'no'} `));
  const shownJson = JSON.parse(velmorant('show', symbol, universe, '--benchmark', BENCH, '--format', 'json', '--no-progress').stdout);
  assert.deepEqual(shownJson.benchmark, { symbol: BENCH, ...Object.fromEntries(FIELDS.map((name) => [name, asJson(want[name])])) });
  const plainShow = JSON.parse(velmorant('show', symbol, universe, '--format', 'json', '--no-progress').stdout);
  assert.equal('benchmark' in plainShow, false);
  assert.doesNotMatch(velmorant('show', symbol, universe, '--no-progress').stdout, /Against/);
});

test('screen: the benchmark of the built-in sample is one of its symbols', async () => {
  const sample = { symbols: 20, years: 2, seed: 4 };
  const name = sampleNames(20, 4)[3];
  const r = await screen({ sample, benchmark: name.toLowerCase(), workers: 1 });
  const expected = sampleSeries(4, 3, sampleCalendar(sample));
  assert.equal(r.settings.benchmark.file, null);
  assert.deepEqual(Array.from(r.settings.benchmark.close), Array.from(expected.close));
  assert.equal(r.unrated.find((u) => u.symbol === name).status, 'BENCHMARK');
});

// [benchmark as given, the reason it is refused]
const UNFIT = [
  ['INDX', /^no file of its own among the 11 input files; did you mean INDEX\? \(a benchmark is read from a file named after it/],
  ['INSIDE', /^no file of its own among the 11 input files \(.*not from inside a file of many symbols\)$/],
  ['SHORT', new RegExp(`^too short: .*SHORT\\.csv has ${MIN_BENCHMARK_BARS - 1} bars, a benchmark needs at least ${MIN_BENCHMARK_BARS} \\(`)],
  ['ZERO', /ZERO\.csv has a close of 0 on \d{4}-\d\d-\d\d; a benchmark's closes must all be above zero$/],
  ['BROKEN', /^cannot be read: .*BROKEN\.csv line 2: /],
  ['NAMED', /NAMED\.csv holds no bars of NAMED: its ticker column names OTHER$/],
];

for (const [name, reason] of UNFIT) {
  test(`screen: benchmark ${name} is refused with its reason`, async () => {
    await assert.rejects(screen({ paths: [universe], benchmark: name, workers: 1 }), (err) => {
      assert.ok(err instanceof BenchmarkError, err.stack);
      assert.equal(err.symbol, name);
      assert.match(err.reason, reason);
      assert.equal(err.message, `screen: benchmark ${name}: ${err.reason}`);
      return true;
    });
    const cli = velmorant('screen', universe, '--benchmark', name, '--no-progress');
    assert.equal(cli.code, 2, cli.stderr);
    assert.equal(cli.stdout, '');
    assert.match(cli.stderr, new RegExp(`^velmorant: --benchmark ${name}: `));
    assert.match(cli.stderr.replace(/^velmorant: --benchmark \S+: /, '').trimEnd(), reason);
  });
}

test('screen: a benchmark option that is not one symbol', async () => {
  for (const [value, error] of [['SPY,QQQ', RangeError], ['SPY QQQ', RangeError], ['  ', RangeError], [['SPY'], TypeError], [5, TypeError]]) {
    await assert.rejects(screen({ paths: [universe], benchmark: value }), error, String(value));
  }
  for (const [value, message] of [['SPY,QQQ', /--benchmark: a benchmark is one symbol, got a list \(SPY, QQQ\)/], ['', /--benchmark: a benchmark is one symbol, such as SPY; got an empty name/]]) {
    const cli = velmorant('screen', universe, '--benchmark', value, '--no-progress');
    assert.equal(cli.code, 2, cli.stderr);
    assert.match(cli.stderr, message);
  }
});
