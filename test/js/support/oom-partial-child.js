'use strict';
// Run by out-of-memory-sanitized.test.js in a child process whose
// AddressSanitizer refuses any allocation above 1 MiB. A series of 131,072
// bars one week apart has 8-byte arrays of exactly 1 MiB (allowed), while
// its weekly closes must move to the heap, grow there, and then fail to grow
// to 131,080 elements: the failure comes after heap blocks were obtained, so
// the call has something to release. Prints one JSON line with the outcome
// of that call and of ordinary calls before and after it.

const native = require('../../../lib/native');
const { referenceRecord } = require('./reference/record');
const { params, toDateNumber, DAY_MS } = require('./helpers');

function weeklySeries(n) {
  const dates = new Int32Array(n);
  const close = new Float64Array(n);
  let ms = Date.UTC(1900, 0, 5);
  for (let i = 0; i < n; i++) {
    dates[i] = toDateNumber(ms);
    ms += 7 * DAY_MS;
    close[i] = 10 + (i % 13) + i / n;
  }
  return { dates, high: close, low: close, close, volume: close };
}

function attempt(s, p) {
  try {
    const record = native.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, p);
    const expected = referenceRecord(s.dates, s.high, s.low, s.close, s.volume, p);
    const same = Array.from(record).every((v, k) => Object.is(v, expected[k]));
    return { record: true, status: record[0], same };
  } catch (err) {
    return { error: { name: err.constructor.name, isTypeError: err instanceof TypeError, message: String(err.message) } };
  }
}

const p = params({ rsiPeriod: 14 });
const out = {};
out.before = attempt(weeklySeries(5000), p);
out.large = attempt(weeklySeries(131072), p);
out.largeAgain = attempt(weeklySeries(131072), p);
out.after = attempt(weeklySeries(5000), p);
process.stdout.write(`${JSON.stringify(out)}\n`);
