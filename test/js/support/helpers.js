'use strict';
// Shared fixtures for the JavaScript tests: a seeded random source, bar
// series generators, record comparison and a few constants.

const assert = require('node:assert/strict');
const path = require('node:path');
const { describe } = require('node:test');
const { SLOT_NAMES, RECORD_SLOTS } = require('./reference/record');
const { sampleBars, sampleCalendar } = require('../../../lib/screen/inputs/sample');
const { DAY_MS, keyFromUtcMs } = require('../../../lib/dates');

const PACKAGE_ROOT = path.resolve(__dirname, '..', '..', '..');
const NATIVE_PATH = path.join(PACKAGE_ROOT, 'lib', 'native.js');
const JS_ENGINE_PATH = path.join(PACKAGE_ROOT, 'lib', 'js-engine', 'index.js');

// The two engines behind the package's computeSymbol, emaLast and version:
// the compiled module and the JavaScript engine. Tests of the contract run
// over both; `path` is what a worker thread requires.
const ENGINES = Object.freeze([
  Object.freeze({ name: 'native', path: NATIVE_PATH }),
  Object.freeze({ name: 'js', path: JS_ENGINE_PATH }),
]);

// Declares the tests of `define(module, engine)` once per engine, each group
// under the engine's name; `engine` is the entry of ENGINES.
function forEachEngine(define) {
  for (const engine of ENGINES) {
    describe(`${engine.name} engine`, () => define(require(engine.path), engine));
  }
}

const INT32_MIN = -2147483648;
const INT32_MAX = 2147483647;

// Bit pattern of the NaN that fills every slot no rule sets.
const QUIET_NAN_BITS = 0x7ff8000000000000n;

// lookbackBars, priorExtraBars, highWindow, volumeWindow, EMA periods A/B/C,
// rsiPeriod, adxPeriod.
const DEFAULT_PARAMS = Object.freeze([253, 63, 253, 50, 50, 150, 200, 14, 14]);

function params(overrides = {}) {
  const names = [
    'lookbackBars', 'priorExtraBars', 'highWindow', 'volumeWindow',
    'emaPeriodA', 'emaPeriodB', 'emaPeriodC', 'rsiPeriod', 'adxPeriod',
  ];
  const vector = Int32Array.from(DEFAULT_PARAMS);
  for (const [name, value] of Object.entries(overrides)) {
    const k = names.indexOf(name);
    if (k < 0) throw new Error(`unknown parameter ${name}`);
    vector[k] = value;
  }
  return vector;
}

// Small, fast, seeded generator of uniform doubles in [0, 1).
function seededRandom(seed) {
  let a = seed >>> 0;
  let b = 0x9e3779b9;
  let c = 0x243f6a88;
  let d = 0xb7e15162;
  const next = () => {
    const t = (a + b + d) >>> 0;
    d = (d + 1) >>> 0;
    a = b ^ (b >>> 9);
    b = (c + (c << 3)) >>> 0;
    c = ((c << 21) | (c >>> 11)) >>> 0;
    c = (c + t) >>> 0;
    return t / 4294967296;
  };
  for (let i = 0; i < 12; i++) next();
  next.int = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  next.pick = (list) => list[Math.floor(next() * list.length)];
  return next;
}

const toDateNumber = keyFromUtcMs;

function dateToMs(yyyymmdd) {
  const y = Math.trunc(yyyymmdd / 10000);
  const m = Math.trunc(yyyymmdd / 100) % 100;
  const d = yyyymmdd % 100;
  return Date.UTC(y, m - 1, d);
}

// `count` consecutive weekdays (Monday to Friday) from `start` (YYYYMMDD) on.
function weekdayDates(count, start = 20100104) {
  return sampleCalendar({ bars: count, start });
}

// Weekday bars of the package's one series generator (the sample
// universe's walk: regimes, gaps, prices rounded to cents), from `start` on.
function randomWalkSeries(count, seed, { start = 20050103 } = {}) {
  return sampleBars(count, seed, { start });
}

// A smooth, strictly positive series: closes oscillate around 100, highs and
// lows one above and below. Convenient when a fixture changes a single bar.
function smoothSeries(count, { start = 20100104 } = {}) {
  const dates = weekdayDates(count, start);
  const close = new Float64Array(count);
  const high = new Float64Array(count);
  const low = new Float64Array(count);
  const volume = new Float64Array(count);
  for (let i = 0; i < count; i++) {
    close[i] = 100 + 10 * Math.sin(i / 7) + i / 50;
    high[i] = close[i] + 1;
    low[i] = close[i] - 1;
    volume[i] = 1000 + (i % 10) * 100;
  }
  return { dates, high, low, close, volume };
}

function cloneSeries(s) {
  return {
    dates: Int32Array.from(s.dates),
    high: Float64Array.from(s.high),
    low: Float64Array.from(s.low),
    close: Float64Array.from(s.close),
    volume: Float64Array.from(s.volume),
  };
}

function compute(native, s, p) {
  return native.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, p);
}

function slotBits(record, slot) {
  return new DataView(record.buffer, record.byteOffset, record.byteLength).getBigUint64(slot * 8, true);
}

function describeSlot(record, slot) {
  const v = record[slot];
  return `${Object.is(v, -0) ? '-0' : String(v)} (0x${slotBits(record, slot).toString(16).padStart(16, '0')})`;
}

// Compares two records slot by slot with Object.is: values and the sign of
// zero must agree, and any NaN matches any NaN. `skip` lists slots whose
// content is left open for the given inputs.
function assertSameRecord(actual, expected, context = '', skip = []) {
  assert.equal(actual.length, RECORD_SLOTS, `record length ${context}`);
  const diffs = [];
  for (let k = 0; k < RECORD_SLOTS; k++) {
    if (skip.includes(k)) continue;
    if (!Object.is(actual[k], expected[k])) {
      diffs.push(`  ${SLOT_NAMES[k]} (slot ${k}): got ${describeSlot(actual, k)}, expected ${describeSlot(expected, k)}`);
    }
  }
  if (diffs.length > 0) assert.fail(`records differ ${context}\n${diffs.join('\n')}`);
}

// Asserts the exact bit pattern of every listed slot.
function assertUnsetSlots(record, slots, context = '') {
  for (const k of slots) {
    assert.equal(slotBits(record, k), QUIET_NAN_BITS,
      `${SLOT_NAMES[k]} (slot ${k}) should keep the initial NaN ${context}: ${describeSlot(record, k)}`);
  }
}

function range(from, to) {
  const out = [];
  for (let k = from; k <= to; k++) out.push(k);
  return out;
}

module.exports = {
  PACKAGE_ROOT,
  NATIVE_PATH,
  JS_ENGINE_PATH,
  ENGINES,
  forEachEngine,
  INT32_MIN,
  INT32_MAX,
  QUIET_NAN_BITS,
  DEFAULT_PARAMS,
  DAY_MS,
  params,
  seededRandom,
  toDateNumber,
  dateToMs,
  weekdayDates,
  randomWalkSeries,
  smoothSeries,
  cloneSeries,
  compute,
  slotBits,
  describeSlot,
  assertSameRecord,
  assertUnsetSlots,
  range,
};
