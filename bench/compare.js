#!/usr/bin/env node
'use strict';
// The add-on against the package's JavaScript engine (lib/js-engine), the
// hand-tuned single-loop JavaScript for the same record.
//
//   node bench/compare.js [--symbols 200] [--bars 5000] [--rounds 15] [--seed 1]
//                         [--scale-total 1000000] [--calls 200000] [--no-library]
//                         [--baseline FOLDER]
//
// --baseline FOLDER also times build/FOLDER/velmorant.node (an earlier build
// of the add-on kept for comparison) in the same interleaved rounds, after
// checking that it returns the same records.
//
// 1. Generates a deterministic universe of seeded random walks over weekday
//    calendars (a few weekdays dropped as holidays).
// 2. Checks that the JavaScript engine and the add-on return the same
//    record, slot for slot with Object.is, for every symbol of the universe
//    (and, after the timings, so that the odd values do not shape the
//    optimised code being timed, for short series, odd and random parameters,
//    bad, NaN and infinite prices, weekend and out-of-order dates); any
//    difference aborts the run with what is needed to reproduce it.
// 3. Times both over the universe in interleaved rounds (the order of the two
//    flips every round) after a warm-up, and reports the median round of
//    each, by wall time and by CPU time: ns per bar, µs per symbol, and the
//    ratio JS / native.
// 4. Times a call on a 10-bar series, which stops at the history gate, to
//    show what one trip across the JavaScript/native boundary costs.
// 5. Times both on universes of 500-, 5,000- and 50,000-bar series (about
//    --scale-total bars each) to show how the cost per bar moves with length,
//    and on 20 500-bar series used again and again (cached, as right after
//    parsing) beside the 500-bar universe that comes from memory.
// 6. For context only: a popular general-purpose indicator package, if it is
//    installed, computing three EMAs, an RSI and an ADX over the same series.
//
// This is a report, not a test: nothing is asserted about timings, and the
// figures depend on the machine and on what else runs on it (the load
// average is printed before and after). On a shared virtual machine, run it
// pinned to each core in turn (`taskset -c 0 node bench/compare.js`, then
// `-c 1`): a core whose physical twin is busy with someone else's work runs
// the record's pass far slower, and an unpinned run also pays for the
// allocator's lock shared with V8's sweeper thread on the other core.

const fs = require('fs');
const os = require('os');
const { parseArgs } = require('util');
const { positiveInt: positiveIntOf } = require('./options');

const native = require('../lib/native');
const { SLOT, SLOT_NAMES, PARAM_NAMES, STATUS_NAMES, defaultParams } = require('../lib/api');
const { computeSymbol: computeSymbolJs, version: jsVersion } = require('../lib/js-engine');
const { sampleSeries } = require('../lib/screen/inputs/sample');
// The slots the timing loops read, looked up once.
const STATUS_SLOT = SLOT.status;
const EMA_A_SLOT = SLOT.emaA;

const { values: argv } = parseArgs({
  options: {
    symbols: { type: 'string', default: '200' },
    bars: { type: 'string', default: '5000' },
    rounds: { type: 'string', default: '15' },
    seed: { type: 'string', default: '1' },
    'scale-total': { type: 'string', default: '1000000' },
    calls: { type: 'string', default: '200000' },
    'no-library': { type: 'boolean', default: false },
    baseline: { type: 'string' },
  },
});

const positiveInt = (name) => positiveIntOf(argv, name);

const SYMBOLS = positiveInt('symbols');
const BARS = positiveInt('bars');
const ROUNDS = positiveInt('rounds');
const SEED = positiveInt('seed');
const SCALE_TOTAL = positiveInt('scale-total');
const CALLS = positiveInt('calls');
const WARMUP_ROUNDS = 3;

function loadBaseline(folder) {
  if (folder === undefined) return null;
  if (!/^[A-Za-z][A-Za-z0-9_-]*$/.test(folder)) {
    console.error(`--baseline must be a build folder name such as "Baseline", got ${JSON.stringify(folder)}`);
    process.exit(2);
  }
  return require(require('path').join(__dirname, '..', 'build', folder, 'velmorant.node'));
}
const baseline = loadBaseline(argv.baseline);

// ---------------------------------------------------------------------------
// Deterministic data.

// xorshift128+ style generator on 32-bit halves, seeded through a few rounds
// of integer hashing; uniform doubles in [0, 1).
function makeRandom(seed) {
  let s0 = Math.imul(seed, 0x9e3779b1) >>> 0 || 1;
  let s1 = (seed ^ 0x85ebca6b) >>> 0 || 2;
  let s2 = Math.imul(seed, 0xc2b2ae35) >>> 0 || 3;
  let s3 = 0x27d4eb2f;
  const next = () => {
    const t = (s0 ^ (s0 << 11)) >>> 0;
    s0 = s1;
    s1 = s2;
    s2 = s3;
    s3 = (s3 ^ (s3 >>> 19) ^ t ^ (t >>> 8)) >>> 0;
    return s3 / 4294967296;
  };
  for (let i = 0; i < 20; i++) next();
  return next;
}

const DAY_MS = 86400000;

// YYYYMMDD of consecutive weekdays ending on Friday 2024-12-27 (generation
// only, so Date objects are fine here).
function weekdayCalendar(count) {
  const out = new Int32Array(count);
  let ms = Date.UTC(2024, 11, 27);
  for (let i = count - 1; i >= 0; ms -= DAY_MS) {
    const d = new Date(ms);
    const wd = d.getUTCDay();
    if (wd === 0 || wd === 6) continue;
    out[i--] = d.getUTCFullYear() * 10000 + (d.getUTCMonth() + 1) * 100 + d.getUTCDate();
  }
  return out;
}

// One symbol: `bars` bars taken from the calendar from a random start on,
// skipping about one weekday in sixty as a holiday; prices, highs, lows and
// volumes from the package's sample generator over those days.
function makeSeries(calendar, bars, seed) {
  const random = makeRandom(seed);
  const dates = new Int32Array(bars);
  let at = Math.floor(random() * (calendar.length - Math.ceil(bars * 1.05)));
  for (let i = 0; i < bars; i++) {
    if (random() < 1 / 60 && calendar.length - at > bars - i + 1) at++;
    dates[i] = calendar[at++];
  }
  const { high, low, close, volume } = sampleSeries(seed >>> 0, 0, dates, { complete: true });
  return { dates, high, low, close, volume };
}

function makeUniverse(symbols, bars, seed) {
  const calendar = weekdayCalendar(Math.ceil(bars * 1.05) + 300);
  const list = [];
  for (let s = 0; s < symbols; s++) list.push(makeSeries(calendar, bars, seed * 1000003 + s));
  return list;
}

const PARAMS = defaultParams();

// ---------------------------------------------------------------------------
// Agreement.

function bitsOf(x) {
  const v = new DataView(new ArrayBuffer(8));
  v.setFloat64(0, x, true);
  return `0x${v.getBigUint64(0, true).toString(16).padStart(16, '0')}`;
}

function show(x) {
  return `${Object.is(x, -0) ? '-0' : String(x)} (${bitsOf(x)})`;
}

function differences(a, b) {
  const out = [];
  for (let k = 0; k < 16; k++) {
    if (!Object.is(a[k], b[k])) out.push(k);
  }
  return out;
}

function paramText(params) {
  return PARAM_NAMES.map((name, i) => `${name}=${params[i]}`).join(' ');
}

// Compares the two implementations on one case; on a difference prints the
// case and exits.
function agree(label, s, params, repro) {
  const a = native.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, params);
  const b = computeSymbolJs(s.dates, s.high, s.low, s.close, s.volume, params);
  const diff = differences(a, b);
  if (diff.length === 0) return;
  console.error(`\nRECORDS DIFFER: ${label}`);
  console.error(`  reproduce: ${repro}`);
  console.error(`  params: ${paramText(params)}; bars: ${s.dates.length}, first date ${s.dates[0]}, last date ${s.dates[s.dates.length - 1]}`);
  for (const k of diff) {
    console.error(`  ${SLOT_NAMES[k]} (slot ${k}): native ${show(a[k])}, js ${show(b[k])}`);
  }
  process.exit(1);
}

function sliceSeries(s, from, to) {
  return {
    dates: s.dates.slice(from, to),
    high: s.high.slice(from, to),
    low: s.low.slice(from, to),
    close: s.close.slice(from, to),
    volume: s.volume.slice(from, to),
  };
}

function withParams(overrides) {
  return defaultParams(overrides);
}

// The range each parameter of the random cases is drawn from, inclusive.
const EDGE_PARAM_RANGES = {
  lookbackBars: [0, 420], priorExtraBars: [-100, 400], highWindow: [-10, 2000], volumeWindow: [-10, 2000],
  emaPeriodA: [-3, 300], emaPeriodB: [-3, 300], emaPeriodC: [-3, 300], rsiPeriod: [-2, 70], adxPeriod: [-2, 70],
};

// Short series, odd parameters and bad or missing prices, all on calendar
// dates; each case is checked on a few generated series.
function edgeSweep() {
  const calendar = weekdayCalendar(2000);
  let cases = 0;
  const paramSets = [
    {},
    { rsiPeriod: 1 }, { rsiPeriod: 2 }, { rsiPeriod: 30 }, { rsiPeriod: 0 }, { rsiPeriod: -3 },
    { rsiPeriod: 60 }, { rsiPeriod: 400 }, { rsiPeriod: 2147483647 }, { rsiPeriod: -2147483648 },
    { emaPeriodA: 1, emaPeriodB: 0, emaPeriodC: -1 }, { emaPeriodA: 2147483647, emaPeriodC: -2147483648 },
    { adxPeriod: 1 }, { adxPeriod: 0 }, { adxPeriod: -2 }, { adxPeriod: 100 },
    { volumeWindow: 0 }, { volumeWindow: -5 }, { volumeWindow: 1 }, { volumeWindow: 100000 },
    { highWindow: 0 }, { highWindow: -5 }, { highWindow: 1 }, { highWindow: 100000 },
    { lookbackBars: 0 }, { lookbackBars: 320 }, { lookbackBars: -2147483648 }, { lookbackBars: 2147483647 },
    { priorExtraBars: 0 }, { priorExtraBars: 500 }, { priorExtraBars: 2147483647 },
    { lookbackBars: -2147483648, priorExtraBars: -2147483648 },
  ];
  const lengths = [0, 1, 10, 252, 253, 300, 315, 316, 317, 400, 1500];
  for (let seed = 1; seed <= 3; seed++) {
    const base = makeSeries(calendar, 1500, 7919 * seed);
    for (const len of lengths) {
      const s = sliceSeries(base, 1500 - len, 1500);
      for (const o of paramSets) {
        agree(`edge sweep, ${len} bars, ${JSON.stringify(o)}`, s, withParams(o),
          `makeSeries(weekdayCalendar(2000), 1500, ${7919 * seed}) last ${len} bars`);
        cases++;
      }
    }
    // Bad and missing prices at chosen bars of a 400-bar series.
    const s400 = sliceSeries(base, 1100, 1500);
    const edits = [
      ['close', 399, 0], ['close', 399, -0], ['close', 399, NaN], ['close', 200, 0], ['close', 147, 0],
      ['close', 146, 0], ['close', 100, 0], ['close', 83, -1], ['close', 84, 0], ['close', 10, 0],
      ['close', 0, NaN], ['close', 5, NaN], ['close', 300, NaN], ['close', 336, NaN], ['close', 398, NaN],
      ['high', 0, NaN], ['low', 0, NaN], ['high', 50, NaN], ['low', 51, NaN], ['close', 49, NaN],
      ['high', 398, NaN], ['volume', 380, NaN], ['high', 390, 1e301], ['high', 391, -Infinity],
      ['close', 200, Infinity],
    ];
    for (const [field, at, value] of edits) {
      const t = sliceSeries(s400, 0, 400);
      t[field][at] = value;
      for (const o of [{}, { lookbackBars: 0 }, { lookbackBars: 400 }, { priorExtraBars: 100 }, { rsiPeriod: 3 }]) {
        agree(`edge sweep, 400 bars, ${field}[${at}] = ${show(value)}, ${JSON.stringify(o)}`, t, withParams(o),
          `makeSeries(weekdayCalendar(2000), 1500, ${7919 * seed}) last 400 bars, ${field}[${at}] = ${value}`);
        cases++;
      }
    }
    // Flat prices; weekend bars; a week whose bars come out of order.
    const flat = sliceSeries(s400, 0, 400);
    flat.high.fill(10); flat.low.fill(10); flat.close.fill(10);
    agree('edge sweep, flat series', flat, PARAMS, 'every high, low and close 10');
    const weekend = sliceSeries(s400, 0, 400);
    for (let i = 0; i < 400; i += 7) weekend.dates[i] = shiftDays(weekend.dates[i], 1 + (i % 2));
    agree('edge sweep, some bars moved to Saturday or Sunday', weekend, PARAMS, 'every 7th date moved 1-2 days on');
    const shuffled = sliceSeries(s400, 0, 400);
    for (let i = 350; i + 2 < 400; i += 5) {
      const d = shuffled.dates[i];
      shuffled.dates[i] = shuffled.dates[i + 2];
      shuffled.dates[i + 2] = d;
    }
    agree('edge sweep, dates swapped two bars apart', shuffled, withParams({ rsiPeriod: 3 }), 'dates[i] <-> dates[i+2]');
    // Dates are not validated: any 32-bit values, negative ones included,
    // must give the native weekly and monthly keys.
    const odd = sliceSeries(s400, 0, 400);
    const oddRandom = makeRandom(seed * 7 + 1);
    for (let i = 0; i < 400; i++) odd.dates[i] = (oddRandom() * 4294967296) | 0;
    agree('edge sweep, random 32-bit dates', odd, withParams({ rsiPeriod: 2 }), 'every date a random 32-bit value');
    for (let i = 0; i < 400; i++) odd.dates[i] = -20240105 + i;
    agree('edge sweep, consecutive negative dates', odd, withParams({ rsiPeriod: 2 }), 'dates -20240105 + i');
    cases += 2;
    // Price arrays longer than the dates: the extra elements are not bars.
    const longer = sliceSeries(base, 1000, 1500);
    longer.dates = longer.dates.subarray(0, 450);
    agree('edge sweep, price arrays 50 elements longer than dates', longer, PARAMS, 'dates cut to 450 of 500');
    cases += 4;
  }
  // Random parameter vectors over random stretches, some with a NaN price.
  const random = makeRandom(4242);
  const pick = (lo, hi) => lo + Math.floor(random() * (hi - lo + 1));
  const base = makeSeries(calendar, 1800, 31337);
  for (let k = 0; k < 400; k++) {
    const len = pick(240, 1800);
    const from = pick(0, 1800 - len);
    const t = sliceSeries(base, from, from + len);
    const params = Int32Array.from(PARAM_NAMES, (name) => pick(...EDGE_PARAM_RANGES[name]));
    let edit = 'none';
    if (random() < 0.3) {
      const field = ['high', 'low', 'close', 'volume'][pick(0, 3)];
      const at = pick(0, len - 1);
      t[field][at] = NaN;
      edit = `${field}[${at}] = NaN`;
    }
    agree(`random case ${k}`, t, params,
      `makeSeries(weekdayCalendar(2000), 1800, 31337) bars ${from}..${from + len - 1}, ${edit}`);
    cases++;
  }
  return cases;
}

function shiftDays(yyyymmdd, days) {
  const y = Math.trunc(yyyymmdd / 10000);
  const m = Math.trunc(yyyymmdd / 100) % 100;
  const d = new Date(Date.UTC(y, m - 1, yyyymmdd % 100) + days * DAY_MS);
  return d.getUTCFullYear() * 10000 + (d.getUTCMonth() + 1) * 100 + d.getUTCDate();
}

// ---------------------------------------------------------------------------
// Timing. Every round is measured twice: wall time (hrtime) and the
// process's CPU time (user + system). On a busy machine the wall time also
// counts the time slices other processes took; the CPU time does not, so it
// is the steadier figure there, while on an idle machine the two agree. The
// CPU time is the whole process's, so it also counts the engine's helper
// threads (garbage collection, compilation), which after the warm-up have
// little to do here.

let sink = 0;

function nativeOver(universe) {
  const f = native.computeSymbol;
  for (let i = 0; i < universe.length; i++) {
    const s = universe[i];
    sink += f(s.dates, s.high, s.low, s.close, s.volume, PARAMS)[EMA_A_SLOT];
  }
}

function baselineOver(universe) {
  const f = baseline.computeSymbol;
  for (let i = 0; i < universe.length; i++) {
    const s = universe[i];
    sink += f(s.dates, s.high, s.low, s.close, s.volume, PARAMS)[EMA_A_SLOT];
  }
}

// The baseline build must give the add-on's record, bit for bit.
function agreeBaseline(label, s) {
  if (!baseline) return;
  const a = native.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, PARAMS);
  const b = baseline.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, PARAMS);
  const diff = differences(a, b);
  if (diff.length > 0) {
    console.error(`${label}: the baseline build differs from the add-on: ${diff.join('; ')}`);
    process.exit(1);
  }
}

function jsOver(universe) {
  for (let i = 0; i < universe.length; i++) {
    const s = universe[i];
    sink += computeSymbolJs(s.dates, s.high, s.low, s.close, s.volume, PARAMS)[EMA_A_SLOT];
  }
}

function timed(run, arg) {
  const c0 = process.cpuUsage();
  const t0 = process.hrtime.bigint();
  run(arg);
  const wall = Number(process.hrtime.bigint() - t0);
  const c = process.cpuUsage(c0);
  return { wall, cpu: (c.user + c.system) * 1000 };
}

function median(list) {
  const s = [...list].sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}

function summary(list) {
  return { median: median(list), min: Math.min(...list), max: Math.max(...list) };
}

// Alternating rounds after a warm-up; the side that goes first changes
// every round so that neither gains from a warm cache or loses to a slow
// spell systematically. Returns, per side, wall and CPU nanoseconds.
function interleaved(runs, arg, rounds) {
  for (let r = 0; r < WARMUP_ROUNDS; r++) for (const run of runs) run(arg);
  const wall = runs.map(() => []);
  const cpu = runs.map(() => []);
  for (let r = 0; r < rounds; r++) {
    for (let k = 0; k < runs.length; k++) {
      const i = r % 2 === 0 ? k : runs.length - 1 - k;
      const t = timed(runs[i], arg);
      wall[i].push(t.wall);
      cpu[i].push(t.cpu);
    }
  }
  return runs.map((_, i) => ({ wall: summary(wall[i]), cpu: summary(cpu[i]) }));
}

function fmt(x, digits) {
  return x.toLocaleString('en-US', { minimumFractionDigits: digits, maximumFractionDigits: digits });
}

function table(header, rows) {
  const widths = header.map((h, i) => Math.max(h.length, ...rows.map((row) => row[i].length)));
  const line = (cells) => cells.map((c, i) => (i === 0 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  ');
  console.log(line(header));
  for (const row of rows) console.log(line(row));
}

function loadText() {
  return os.loadavg().map((x) => x.toFixed(2)).join(', ');
}

// Time per call on a 10-bar series: both stop at the history gate.
function callOverhead() {
  const tiny = makeSeries(weekdayCalendar(400), 10, 42);
  const f = native.computeSymbol;
  const calls = CALLS;
  const nativeCalls = () => {
    for (let i = 0; i < calls; i++) sink += f(tiny.dates, tiny.high, tiny.low, tiny.close, tiny.volume, PARAMS)[STATUS_SLOT];
  };
  const jsCalls = () => {
    for (let i = 0; i < calls; i++) {
      sink += computeSymbolJs(tiny.dates, tiny.high, tiny.low, tiny.close, tiny.volume, PARAMS)[STATUS_SLOT];
    }
  };
  // An empty call of the same shape, for the cost of the loop and the call.
  const nop = (d, h, l, c, v, p) => p;
  const emptyCalls = () => {
    for (let i = 0; i < calls; i++) sink += nop(tiny.dates, tiny.high, tiny.low, tiny.close, tiny.volume, PARAMS)[STATUS_SLOT];
  };
  const [n, j, e] = interleaved([nativeCalls, jsCalls, emptyCalls], null, Math.max(5, Math.min(ROUNDS, 11)));
  const perCall = (r) => ({ wall: r.wall.median / calls / 1000, cpu: r.cpu.median / calls / 1000 });
  return { native: perCall(n), js: perCall(j), empty: perCall(e) };
}

// ---------------------------------------------------------------------------
// Optional context: a general-purpose indicator package.

function loadLibrary() {
  if (argv['no-library']) return null;
  try {
    return require('technicalindicators');
  } catch {
    return null;
  }
}

function libraryOver(lib, universe) {
  const { EMA, RSI, ADX } = lib;
  for (let i = 0; i < universe.length; i++) {
    const s = universe[i];
    // The package takes plain arrays; the conversion is part of using it.
    const close = Array.from(s.close);
    const high = Array.from(s.high);
    const low = Array.from(s.low);
    const a = EMA.calculate({ period: 50, values: close });
    const b = EMA.calculate({ period: 150, values: close });
    const c = EMA.calculate({ period: 200, values: close });
    const r = RSI.calculate({ period: 14, values: close });
    const x = ADX.calculate({ period: 14, high, low, close });
    sink += a[a.length - 1] + b[b.length - 1] + c[c.length - 1] + r[r.length - 1] + (x.length ? x[x.length - 1].adx : 0);
  }
}

// ---------------------------------------------------------------------------

// The CPUs this process may run on (Linux), so that a run pinned with
// `taskset -c N` says where it ran: on a shared virtual machine one core can
// be far slower than the other for throughput-bound code while a single
// dependency chain runs at the same speed on both.
function allowedCpus() {
  try {
    const m = /^Cpus_allowed_list:\s*(.+)$/m.exec(fs.readFileSync('/proc/self/status', 'utf8'));
    return m ? m[1].trim() : null;
  } catch {
    return null;
  }
}

function main() {
  const cpus = allowedCpus();
  console.log(`native vs JavaScript engine — ${native.version()} vs ${jsVersion()}, Node ${process.version}, `
    + `${os.cpus().length} core(s) (${os.cpus()[0].model.trim()})${cpus === null ? '' : `, running on CPU ${cpus}`}`);
  console.log(`load average at start: ${loadText()}`);

  let t0 = Date.now();
  const universe = makeUniverse(SYMBOLS, BARS, SEED);
  const totalBars = SYMBOLS * BARS;
  console.log(`universe: ${fmt(SYMBOLS, 0)} symbols × ${fmt(BARS, 0)} weekday bars (seed ${SEED}), `
    + `generated in ${((Date.now() - t0) / 1000).toFixed(1)} s`);

  // Agreement first: the timings mean nothing unless both compute the same.
  t0 = Date.now();
  const statuses = STATUS_NAMES.map(() => 0);
  for (let i = 0; i < universe.length; i++) {
    agree(`universe symbol ${i}`, universe[i], PARAMS,
      `makeUniverse(${SYMBOLS}, ${BARS}, ${SEED})[${i}]`);
    statuses[native.computeSymbol(universe[i].dates, universe[i].high, universe[i].low, universe[i].close,
      universe[i].volume, PARAMS)[STATUS_SLOT]]++;
    agreeBaseline(`universe symbol ${i}`, universe[i]);
  }
  console.log(`agreement: all 16 slots identical (Object.is) on ${fmt(SYMBOLS, 0)} universe symbols `
    + `(status 0/1/2: ${statuses.join('/')}), in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  console.log('');

  // Main comparison.
  const [n, j, b] = interleaved(baseline ? [nativeOver, jsOver, baselineOver] : [nativeOver, jsOver], universe, ROUNDS);
  const row = (name, r) => [name, fmt(r.wall.median / totalBars, 2), fmt(r.cpu.median / totalBars, 2),
    fmt(r.cpu.min / totalBars, 2), fmt(r.cpu.median / SYMBOLS / 1000, 1),
    `${fmt(r.wall.median / 1e6, 1)} (${fmt(r.wall.min / 1e6, 1)}–${fmt(r.wall.max / 1e6, 1)})`];
  console.log(`over the universe: ${ROUNDS} interleaved rounds after ${WARMUP_ROUNDS} warm-up rounds; medians, `
    + 'and the best round as the least disturbed one');
  table(['', 'ns/bar wall', 'ns/bar CPU', 'best CPU', 'µs/symbol CPU', 'round ms wall (min–max)'],
    [row('native computeSymbol', n), row('JS engine computeSymbol', j)].concat(b ? [row('baseline build', b)] : []));
  console.log(`ratio JS / native: ${(j.wall.median / n.wall.median).toFixed(2)}× by median wall time, `
    + `${(j.cpu.median / n.cpu.median).toFixed(2)}× by median CPU time, ${(j.cpu.min / n.cpu.min).toFixed(2)}× by best rounds`);
  if (b) {
    console.log(`ratio baseline / native: ${(b.cpu.median / n.cpu.median).toFixed(3)}× by median CPU time, `
      + `${(b.cpu.min / n.cpu.min).toFixed(3)}× by best rounds`);
  }
  console.log('');

  // Boundary cost.
  const over = callOverhead();
  const us = (x) => `${x.wall.toFixed(3)} µs wall, ${x.cpu.toFixed(3)} µs CPU`;
  console.log(`per call on a 10-bar series (status 1: the gate returns before any indicator), ${fmt(CALLS, 0)} calls a round:`);
  console.log(`  native computeSymbol  ${us(over.native)}`);
  console.log(`  JS engine             ${us(over.js)}`);
  console.log(`  empty JS function     ${us(over.empty)}  (loop and call only)`);
  console.log('  Both real ones check six typed arrays and allocate the 16-slot record.');
  console.log('');

  // Length scaling.
  const scaleRows = [];
  // Each length over a universe of about --scale-total bars, far larger than
  // the caches, so that every series comes from memory; and the 500-bar case
  // once more with a few series used again and again, which stay cached, as
  // in a screener that evaluates each series right after parsing it.
  const WARM_SERIES = 20;
  for (const [bars, warm] of [[500, false], [500, true], [5000, false], [50000, false]]) {
    const symbols = Math.max(1, Math.round(SCALE_TOTAL / bars));
    const distinct = warm ? Math.min(WARM_SERIES, symbols) : symbols;
    const made = makeUniverse(distinct, bars, SEED + bars);
    for (let i = 0; i < made.length; i++) {
      agree(`scaling universe of ${bars}-bar series, symbol ${i}`, made[i], PARAMS,
        `makeUniverse(${distinct}, ${bars}, ${SEED + bars})[${i}]`);
      agreeBaseline(`scaling universe of ${bars}-bar series, symbol ${i}`, made[i]);
    }
    const u = [];
    for (let i = 0; i < symbols; i++) u.push(made[i % distinct]);
    const rounds = Math.max(5, Math.min(ROUNDS, 9));
    const [sn, sj, sb] = interleaved(baseline ? [nativeOver, jsOver, baselineOver] : [nativeOver, jsOver], u, rounds);
    const total = symbols * bars;
    scaleRows.push([`${fmt(bars, 0)} bars × ${fmt(symbols, 0)}${warm ? ` (${distinct} series, cached)` : ''}`,
      fmt(sn.wall.median / total, 2), fmt(sj.wall.median / total, 2),
      fmt(sn.cpu.median / total, 2), fmt(sn.cpu.min / total, 2), fmt(sj.cpu.median / total, 2),
      `${(sj.cpu.median / sn.cpu.median).toFixed(2)}×`]
      .concat(sb ? [fmt(sb.cpu.median / total, 2), fmt(sb.cpu.min / total, 2)] : []));
  }
  console.log('cost against series length (medians, best native round; every series agreed slot for slot first):');
  table(['series', 'native ns/bar wall', 'JS ns/bar wall', 'native ns/bar CPU', 'best', 'JS ns/bar CPU', 'JS/native CPU']
    .concat(baseline ? ['baseline CPU', 'best'] : []), scaleRows);
  console.log('');

  const lib = loadLibrary();
  if (lib) {
    const count = Math.min(SYMBOLS, 20);
    const subset = universe.slice(0, count);
    libraryOver(lib, subset);
    const cpu = [];
    for (let r = 0; r < 3; r++) cpu.push(timed((u) => libraryOver(lib, u), subset).cpu);
    const m = median(cpu);
    console.log(`context only — technicalindicators package, EMA ×3 + RSI + ADX over ${count} of the symbols (median of 3 rounds):`);
    console.log(`  ${fmt(m / (count * BARS), 1)} ns/bar CPU, ${fmt(m / count / 1000, 1)} µs/symbol. It covers only part of the record`);
    console.log('  (no momentum, windows, weekly or monthly RSI), with its own definitions (for example an EMA seeded');
    console.log('  with a simple average, the textbook ADX start-up), returns whole output series instead of last values');
    console.log('  and takes plain arrays; its numbers are not compared with the record.');
    console.log('');
  }

  // The odd cases last, so that their types and values do not shape the
  // optimised code that the timings above measured.
  t0 = Date.now();
  const sweep = edgeSweep();
  console.log(`agreement on ${fmt(sweep, 0)} edge cases (short series, odd parameters, bad, NaN and infinite prices, `
    + `weekend and out-of-order dates): all identical, in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  console.log(`load average at end: ${loadText()}`);
  if (!Number.isFinite(sink)) console.log('(checksum not finite)');
}

main();
