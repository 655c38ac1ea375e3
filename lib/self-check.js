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
// The closes' drift in cents a bar, for each run of 32 bars: a rise, a
// fall, swings, and a rise again.
const DRIFT = [9, 9, 9, 7, -11, -11, 14, -14, 6, 6];
// Days in each month of 2017 and 2018, January first.
const MONTH_DAYS = [0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

// 320 weekdays from Monday 2 January 2017 on (to 23 March 2018), with closes
// that move in steps of whole cents drawn from a fixed 32-bit generator
// around the drift, highs and lows around them, and volumes that vary: every
// slot of the record is set. Integer arithmetic and one correctly rounded
// division per price, so the series is the same on every machine.
function builtInSeries() {
  const dates = new Int32Array(BARS);
  const high = new Float64Array(BARS);
  const low = new Float64Array(BARS);
  const close = new Float64Array(BARS);
  const volume = new Float64Array(BARS);
  let state = 20170102;
  let cents = 5000;
  let month = 201701;
  let day = 2;
  for (let i = 0; i < BARS; i++) {
    dates[i] = month * 100 + day;
    state = (Math.imul(state, 1664525) + 1013904223) | 0;
    cents += (state >> 26) + DRIFT[i >> 5];
    close[i] = cents / 100;
    high[i] = (cents + 5 + ((state >> 8) & 63)) / 100;
    low[i] = (cents - 5 - ((state >> 16) & 63)) / 100;
    volume[i] = 1000000 + (state & 0xffc00);
    // Monday to Friday: the next day, or the Monday after a Friday.
    day += i % 5 === 4 ? 3 : 1;
    if (day > MONTH_DAYS[month % 100]) {
      day -= MONTH_DAYS[month % 100];
      month += month % 100 === 12 ? 89 : 1;
    }
  }
  return { dates, high, low, close, volume };
}

// Where the low 32-bit half of a double lies in a Uint32Array view of it:
// first on little-endian machines, second on big-endian ones. Index i of the
// answers in low-half-first order is index i ^ LOW_HALF of the view.
const LOW_HALF = new Uint8Array(Uint32Array.of(1).buffer)[0] === 1 ? 0 : 1;

// `engine`'s record of the built-in series under `params`, then its emaLast
// of the closes over `emaPeriod`, viewed as 32-bit halves. The record's
// doubles are copied byte for byte, NaN payloads included.
function answerHalves(engine, params, emaPeriod) {
  const s = builtInSeries();
  const record = engine.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, Int32Array.from(params));
  const answers = new Float64Array(record.length + 1);
  answers.set(record);
  answers[record.length] = engine.emaLast(s.close, emaPeriod);
  return new Uint32Array(answers.buffer);
}

// Null when `native` gives the expected answers bit for bit, otherwise why
// not.
function nativeDisagrees(native, expected = EXPECTED) {
  try {
    const got = answerHalves(native, expected.PARAMS, expected.EMA_PERIOD);
    let same = got.length === expected.BITS.length;
    for (let i = 0; same && i < got.length; i++) same = got[i ^ LOW_HALF] === expected.BITS[i];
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
    0x51eb851f, 0x404d1eb8, // lastClose
    0xac59c57b, 0x404cb27a, // emaA
    0x32c6f2ce, 0x404ce76d, // emaB
    0x08c03b18, 0x404ce811, // emaC
    0x132af8d2, 0xbf693af1, // momentum
    0x6c291e13, 0xbf982395, // momentumPrior
    0x3bdc580f, 0x402243d2, // avgDollarVolume
    0x3d70a3d7, 0x4050370a, // highMax
    0x00000000, 0x40600000, // highMaxIndex
    0xe2534bc8, 0x405032bd, // rsiDaily
    0x9231f038, 0x404b8a82, // rsiWeekly
    0x3e1994dc, 0x404dd55d, // rsiMonthly
    0xfde59d14, 0x40394d92, // adx
    0x00000000, 0x4073f000, // lastIndex
    0x00000000, 0x40740000, // barCount
    0x50292fb2, 0x404cefc5, // emaLast(close, 20)
  ]),
});
// END constants written by scripts/generate-self-check.js

module.exports = { EXPECTED, LOW_HALF, builtInSeries, answerHalves, nativeDisagrees };
