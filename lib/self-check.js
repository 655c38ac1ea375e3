'use strict';
// The native module's first-use check on platforms whose binary this
// package's own tests never run (the darwin binaries are cross-built and
// checked for their structure only; lib/engine.js says which platforms and
// loads this file only there). Before the module answers, it computes the
// record and emaLast of a short built-in series, and every bit of them must
// equal the JavaScript engine's answers for that series, which
// scripts/generate-self-check.js writes into this file as constants
// (test/js/module/self-check.test.js fails when they are stale). The check
// loads neither the JavaScript engine nor any other file and parses no JSON,
// so that it costs a fraction of a millisecond; any difference, or an error,
// means the JavaScript engine answers instead.

// Enough bars for every slot of the record under the default parameters
// (the momentum score a quarter ago needs 316).
const BARS = 320;
// Days in each month of a year that is not a leap year, January first.
const MONTH_DAYS = [0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

// The date key of the day after the weekday `key` whose day of the month has
// gone past 28 in a plain step: the same key, or the first days of the next
// month.
function rollOver(key) {
  const year = Math.floor(key / 10000);
  const month = Math.floor(key / 100) % 100;
  const day = key % 100;
  const days = month === 2 && year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0) ? 29 : MONTH_DAYS[month];
  if (day <= days) return key;
  return month === 12 ? (year + 1) * 10000 + 100 + day - days : key + 100 - days;
}

// 320 weekdays from Monday 2 January 2017 on, with closes that rise, fall
// and swing (a few months of each) in steps of whole cents drawn from a
// fixed 32-bit generator, highs and lows around them, and volumes that vary:
// every slot of the record is set. Integer arithmetic and one correctly
// rounded division per price, so the series is the same on every machine.
function builtInSeries() {
  const dates = new Int32Array(BARS);
  const high = new Float64Array(BARS);
  const low = new Float64Array(BARS);
  const close = new Float64Array(BARS);
  const volume = new Float64Array(BARS);
  let key = 20170102;
  let weekday = 1; // Monday
  let state = 20170102;
  let cents = 5000;
  for (let i = 0; i < BARS; i++) {
    dates[i] = key;
    state = (Math.imul(state, 1664525) + 1013904223) | 0;
    cents += (state >> 26) + (i < 100 ? 9 : i < 160 ? -11 : i < 240 ? (i & 16 ? 14 : -14) : 6);
    close[i] = cents / 100;
    high[i] = (cents + 5 + ((state >> 8) & 63)) / 100;
    low[i] = (cents - 5 - ((state >> 16) & 63)) / 100;
    volume[i] = 1000000 + (state & 0xffc00);
    if (weekday === 5) {
      weekday = 1;
      key += 3;
    } else {
      weekday++;
      key++;
    }
    if (key % 100 > 28) key = rollOver(key);
  }
  return { dates, high, low, close, volume };
}

// Where the low 32-bit half of a double lies in a Uint32Array view of it:
// first on little-endian machines, second on big-endian ones.
const LOW_HALF = new Uint8Array(Uint32Array.of(1).buffer)[0] === 1 ? 0 : 1;

// The bit patterns of `engine`'s record of the built-in series under
// `params`, then of its emaLast of the closes over `emaPeriod`, as 32-bit
// halves, the low half of each double first. The record's doubles are
// copied byte for byte, NaN payloads included.
function answerBits(engine, params, emaPeriod) {
  const s = builtInSeries();
  const record = engine.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, Int32Array.from(params));
  const answers = new Float64Array(record.length + 1);
  answers.set(record);
  answers[record.length] = engine.emaLast(s.close, emaPeriod);
  const halves = new Uint32Array(answers.buffer);
  return Array.from(halves, (_, i) => halves[i ^ LOW_HALF]);
}

// Null when `native` gives the expected answers bit for bit, otherwise why
// not.
function nativeDisagrees(native, expected = EXPECTED) {
  try {
    const got = answerBits(native, expected.PARAMS, expected.EMA_PERIOD);
    const same = got.length === expected.BITS.length && got.every((half, i) => half === expected.BITS[i]);
    return same ? null : 'its record of the built-in check series differs from the JavaScript engine\'s';
  } catch (err) {
    return `it failed on the built-in check series: ${err && err.message}`;
  }
}

// BEGIN constants written by scripts/generate-self-check.js
// The parameter vector (the defaults), the emaLast period, and the bit
// patterns of the JavaScript engine's record of the built-in series, slot
// by slot, then of its emaLast: each double as its low and high 32 bits.
const EXPECTED = Object.freeze({
  PARAMS: Object.freeze([253, 63, 253, 50, 50, 150, 200, 14, 14]),
  EMA_PERIOD: 20,
  BITS: Object.freeze([
    0x00000000, 0x00000000, // status
    0x5c28f5c3, 0x404bc28f, // lastClose
    0x3c42f68a, 0x404b4235, // emaA
    0xf62de67f, 0x404b4029, // emaB
    0x7a27b297, 0x404b4cd1, // emaC
    0x357abf4e, 0xbf8063c8, // momentum
    0x9fa644bb, 0xbfa66dd1, // momentumPrior
    0xdd4e362f, 0x40216487, // avgDollarVolume
    0x1eb851ec, 0x404f8b85, // highMax
    0x00000000, 0x4059c000, // highMaxIndex
    0x2e0c91f0, 0x40504e73, // rsiDaily
    0xa263fe55, 0x404e9ba9, // rsiWeekly
    0x88f4695b, 0x404bb20a, // rsiMonthly
    0xe970c4e6, 0x4039fc4c, // adx
    0x00000000, 0x4073f000, // lastIndex
    0x00000000, 0x40740000, // barCount
    0xfb212259, 0x404b934a, // emaLast(close, 20)
  ]),
});
// END constants written by scripts/generate-self-check.js

module.exports = { EXPECTED, builtInSeries, answerBits, nativeDisagrees };
