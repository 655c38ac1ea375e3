'use strict';
// The native module's first-use check on platforms whose binary this
// package's own tests never run (the darwin binaries are cross-built and
// checked for their structure only). Before the module answers, it computes
// the record and emaLast of a short built-in series, and every bit of them
// must equal the JavaScript engine's answers for that series, which
// scripts/generate-self-check.js writes into this file as constants
// (test/js/module/self-check.test.js fails when they are stale). The check
// loads neither the JavaScript engine nor any other file, so that it costs a
// small fraction of a millisecond; any difference, or an error, means the
// JavaScript engine answers instead.

// Platforms where the shipped binary runs in the package's tests.
const TESTED_PLATFORMS = ['linux', 'win32'];
const BARS = 400;
const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

// 400 weekdays from Monday 2 January 2017 on, with closes that rise, fall
// and swing (a few months of each) in steps of whole cents drawn from a
// fixed 32-bit generator, highs and lows around them, and volumes that vary:
// every value of the record moves. Integer arithmetic and one correctly
// rounded division per price, so the series is the same on every platform.
function builtInSeries() {
  const dates = new Int32Array(BARS);
  const high = new Float64Array(BARS);
  const low = new Float64Array(BARS);
  const close = new Float64Array(BARS);
  const volume = new Float64Array(BARS);
  let year = 2017;
  let month = 1;
  let day = 2;
  let weekday = 1; // Monday
  let state = 20170102;
  let cents = 5000;
  for (let i = 0; i < BARS; i++) {
    dates[i] = year * 10000 + month * 100 + day;
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    const trend = i < 120 ? 9 : i < 200 ? -11 : i < 300 ? (i % 24 < 12 ? 14 : -14) : 6;
    cents = Math.max(500, cents + trend + ((state >>> 24) % 61) - 30);
    close[i] = cents / 100;
    high[i] = (cents + 5 + ((state >>> 8) % 90)) / 100;
    low[i] = (cents - 5 - ((state >>> 16) % 70)) / 100;
    volume[i] = 1000000 + ((i * 7919) % 1000) * 1000;
    do {
      weekday = (weekday + 1) % 7;
      const leap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
      if (++day > MONTH_DAYS[month - 1] + (month === 2 && leap ? 1 : 0)) {
        day = 1;
        if (++month > 12) {
          month = 1;
          year++;
        }
      }
    } while (weekday === 0 || weekday === 6);
  }
  return { dates, high, low, close, volume };
}

// The bit patterns of `engine`'s record of the built-in series under
// `params`, then of its emaLast of the closes over `emaPeriod`.
function answerBits(engine, params, emaPeriod) {
  const s = builtInSeries();
  const record = engine.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, Int32Array.from(params));
  const ema = Float64Array.of(engine.emaLast(s.close, emaPeriod));
  return [...new BigUint64Array(record.buffer, record.byteOffset, record.length), new BigUint64Array(ema.buffer)[0]];
}

// BEGIN answers written by scripts/generate-self-check.js
// The parameter vector (the defaults), the emaLast period, and the bit
// patterns of the JavaScript engine's record of the built-in series, slot
// by slot, then of its emaLast.
const EXPECTED = Object.freeze({
  PARAMS: Object.freeze([253, 63, 253, 50, 50, 150, 200, 14, 14]),
  EMA_PERIOD: 20,
  BITS: Object.freeze([
    0x0000000000000000n, // status
    0x404b50a3d70a3d71n, // lastClose
    0x404ad8fb86e2388fn, // emaA
    0x404a8d7669847b16n, // emaB
    0x404a9dec70707d8cn, // emaC
    0x3f954aa278e659c0n, // momentum
    0xbfacaec5a3ce900en, // momentumPrior
    0x401fbe2fea7e6388n, // avgDollarVolume
    0x404e0ccccccccccdn, // highMax
    0x4063800000000000n, // highMaxIndex
    0x404d1d487d1e34abn, // rsiDaily
    0x404f6681e5fffb3en, // rsiWeekly
    0x404c5b0525de6074n, // rsiMonthly
    0x4039d70aea9ed543n, // adx
    0x4078f00000000000n, // lastIndex
    0x4079000000000000n, // barCount
    0x404b3dbc1414f3f3n, // emaLast(close, 20)
  ]),
});
// END answers written by scripts/generate-self-check.js

// Whether the native module needs the check on this platform.
function needsCheck(platform = process.platform) {
  return !TESTED_PLATFORMS.includes(platform);
}

// Null when `native` gives the expected answers bit for bit, otherwise why
// not.
function nativeDisagrees(native, expected = EXPECTED) {
  try {
    const got = answerBits(native, expected.PARAMS, expected.EMA_PERIOD);
    const same = got.length === expected.BITS.length && got.every((bits, i) => bits === expected.BITS[i]);
    return same ? null : 'its record of the built-in check series differs from the JavaScript engine\'s';
  } catch (err) {
    return `it failed on the built-in check series: ${err && err.message}`;
  }
}

module.exports = { TESTED_PLATFORMS, EXPECTED, needsCheck, nativeDisagrees, builtInSeries, answerBits };
