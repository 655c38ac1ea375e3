'use strict';
// A deterministic made-up market: a universe of symbols with weekday bars
// generated from a seed. Each symbol's series depends only on the seed, its
// index and the calendar, so workers can generate symbols independently and
// a run with the same settings always gives the same bars.
//
// Prices follow a geometric random walk whose drift changes from regime to
// regime (a few months to a year and a half each), with per-symbol
// volatility, occasional gaps, and traded value spread over four orders of
// magnitude. A few symbols are recent listings (too short a history) and a
// few carry a zero close in their last months, so that every outcome of a
// screen shows up.

const { DAY_MS, keyFromUtcMs, utcMsFromKey, formatDateKey } = require('../../dates');
const { describe } = require('../../api');

const DEFAULT_SAMPLE = Object.freeze({ symbols: 300, years: 10, seed: 1 });
const LAST_DAY = Date.UTC(2024, 11, 31); // the sample's last calendar day

// 32-bit integer hash (xor-shift-multiply rounds).
function hash32(x) {
  let h = x | 0;
  h = Math.imul(h ^ (h >>> 16), 0x7feb352d);
  h = Math.imul(h ^ (h >>> 15), 0x846ca68b);
  return (h ^ (h >>> 16)) >>> 0;
}

// Counter-based generator: uniform doubles in [0, 1) and standard normals.
class Stream {
  constructor(seed, index) {
    this.key = hash32(hash32(seed >>> 0) ^ Math.imul(index + 1, 0x9e3779b9));
    this.counter = 0;
    this.spare = NaN;
  }

  next() {
    this.counter = (this.counter + 1) >>> 0;
    const hi = hash32(this.key ^ Math.imul(this.counter, 0x85ebca6b));
    const lo = hash32(hi ^ 0x27d4eb2f ^ this.counter);
    return (hi * 2097152 + (lo >>> 11)) / 9007199254740992;
  }

  normal() {
    if (!Number.isNaN(this.spare)) {
      const s = this.spare;
      this.spare = NaN;
      return s;
    }
    let u = this.next();
    while (u === 0) u = this.next();
    const v = this.next();
    const r = Math.sqrt(-2 * Math.log(u));
    this.spare = r * Math.sin(2 * Math.PI * v);
    return r * Math.cos(2 * Math.PI * v);
  }

  between(a, b) {
    return a + (b - a) * this.next();
  }
}

// The weekday calendar: `bars` weekdays ending on the last day, or, given
// `years`, every weekday of the last `years` calendar years; given `start`
// (a YYYYMMDD day) with `bars`, that many weekdays from that day on.
function sampleCalendar({ years, bars, start } = {}) {
  if (start !== undefined) return weekdaysFrom(utcMsFromKey(start), bars);
  let count = bars;
  if (count === undefined) {
    const first = Date.UTC(new Date(LAST_DAY).getUTCFullYear() - years + 1, 0, 1);
    count = 0;
    for (let t = first; t <= LAST_DAY; t += DAY_MS) {
      const wd = new Date(t).getUTCDay();
      if (wd !== 0 && wd !== 6) count++;
    }
  }
  const dates = new Int32Array(count);
  let t = LAST_DAY;
  for (let i = count - 1; i >= 0; t -= DAY_MS) {
    const wd = new Date(t).getUTCDay();
    if (wd !== 0 && wd !== 6) dates[i--] = keyFromUtcMs(t);
  }
  return dates;
}

function weekdaysFrom(firstMs, count) {
  const dates = new Int32Array(count);
  let t = firstMs;
  for (let i = 0; i < count; t += DAY_MS) {
    const wd = new Date(t).getUTCDay();
    if (wd !== 0 && wd !== 6) dates[i++] = keyFromUtcMs(t);
  }
  return dates;
}

const LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';

// Unique ticker-like names, two to five letters, fixed by the seed.
function sampleNames(count, seed) {
  const rng = new Stream(seed, -1);
  const names = [];
  const seen = new Set();
  while (names.length < count) {
    const len = seen.size > 200000 ? 5 : 3 + (rng.next() < 0.4 ? 1 : 0) - (rng.next() < 0.05 ? 1 : 0);
    let name = '';
    for (let i = 0; i < len; i++) name += LETTERS[Math.floor(rng.next() * 26)];
    if (seen.has(name)) continue;
    seen.add(name);
    names.push(name);
  }
  return names;
}

function roundPrice(p) {
  return p >= 1 ? Math.round(p * 100) / 100 : Math.round(p * 10000) / 10000;
}

// Bars of symbol `index`: { dates, open, high, low, close, volume } over
// the calendar (only its last part for a recent listing: `dates` is then a
// shorter view of it). With `complete`, every symbol covers the whole
// calendar and has no bad print.
function sampleSeries(seed, index, calendar, { complete = false } = {}) {
  const rng = new Stream(seed, index);
  let dates = calendar;
  // About one symbol in 25 is a recent listing, one in 80 has a bad print.
  const listing = rng.next() < 0.04 && !complete;
  const badPrint = !listing && rng.next() < 0.0125 && !complete;
  if (listing && calendar.length > 60) {
    const keep = Math.max(20, Math.floor(rng.between(40, 250)));
    dates = calendar.subarray(Math.max(0, calendar.length - keep));
  }
  const n = dates.length;
  const open = new Float64Array(n);
  const high = new Float64Array(n);
  const low = new Float64Array(n);
  const close = new Float64Array(n);
  const volume = new Float64Array(n);

  const sigma = 0.16 + 0.55 * rng.next() ** 2; // yearly volatility
  const daySigma = sigma / Math.sqrt(252);
  const baseDrift = 0.07 + 0.12 * rng.normal(); // symbol's long-run yearly drift
  const tradedValue = Math.exp(rng.between(Math.log(3e5), Math.log(8e8))); // per day
  let price = Math.exp(rng.between(Math.log(4), Math.log(400)));
  let drift = baseDrift;
  let regimeLeft = 0;
  let prevClose = roundPrice(price);

  for (let i = 0; i < n; i++) {
    if (regimeLeft <= 0) {
      regimeLeft = Math.floor(rng.between(60, 400));
      drift = baseDrift + 0.45 * rng.normal();
    }
    regimeLeft--;
    let r = (drift - 0.5 * sigma * sigma) / 252 + daySigma * rng.normal();
    if (rng.next() < 1 / 70) r += 3 * daySigma * rng.normal(); // news gap
    const gap = 0.35 * daySigma * rng.normal();
    price *= Math.exp(r);
    if (price < 0.05) price = 0.05;
    const o = roundPrice(prevClose * Math.exp(gap));
    const c = roundPrice(price);
    const top = Math.max(o, c);
    const bottom = Math.min(o, c);
    const h = roundPrice(top * Math.exp(Math.abs(0.5 * daySigma * rng.normal())));
    const l = roundPrice(bottom * Math.exp(-Math.abs(0.5 * daySigma * rng.normal())));
    open[i] = o;
    close[i] = c;
    high[i] = Math.max(h, top);
    low[i] = Math.min(l, bottom);
    const busy = 1 + 0.8 * Math.min(4, Math.abs(r) / daySigma);
    volume[i] = Math.max(100, Math.round((tradedValue * busy * Math.exp(0.3 * rng.normal())) / c));
    prevClose = c;
  }
  if (badPrint && n > 120) {
    const at = n - 1 - Math.floor(rng.between(5, 100));
    close[at] = 0;
    low[at] = 0;
  }
  return { dates, open, high, low, close, volume };
}

// One generated series for tests, benchmarks and examples: `count` weekday
// bars { dates, open, high, low, close, volume } ending on the sample's last
// day, or from the day `start` (YYYYMMDD) on; the walk of a sample symbol
// with its whole history and no bad print, fixed by `seed`.
function sampleBars(count, seed, { start } = {}) {
  return sampleSeries(seed, 0, sampleCalendar({ bars: count, start }), { complete: true });
}

// The settings a sample takes: the defaults' and `bars` (a calendar of
// that many weekdays instead of whole years).
const SAMPLE_SETTINGS = [...Object.keys(DEFAULT_SAMPLE), 'bars'];

// The sample's settings, the defaults filled in for those not given (or
// given as undefined). An unknown setting or one that is not a whole number
// is a TypeError; one out of range a RangeError.
function checkSampleOptions(options = {}) {
  const o = { ...DEFAULT_SAMPLE };
  for (const key of Object.keys(options ?? {})) {
    if (!SAMPLE_SETTINGS.includes(key)) {
      throw new TypeError(`sample: unknown setting "${key}"; the settings are ${Object.keys(DEFAULT_SAMPLE).join(', ')}`);
    }
    if (options[key] !== undefined) o[key] = options[key];
  }
  for (const key of SAMPLE_SETTINGS) {
    if (o[key] !== undefined && !Number.isInteger(o[key])) {
      throw new TypeError(`sample ${key} must be a whole number, got ${describe(o[key])}`);
    }
  }
  if (o.symbols < 1 || o.symbols > 1000000) throw new RangeError('sample symbols must be between 1 and 1000000');
  if (o.years < 1 || o.years > 100) throw new RangeError('sample years must be between 1 and 100');
  if (o.seed < 0 || o.seed > 4294967295) throw new RangeError('sample seed must be between 0 and 4294967295');
  if (o.bars !== undefined && o.bars < 1) throw new RangeError('sample bars must be 1 or more');
  return o;
}

function csvNumber(v) {
  return String(v);
}

// The CSV text of one sample symbol, layout Date,Open,High,Low,Close,Volume.
function sampleCsv(series) {
  const { dates, open, high, low, close, volume } = series;
  const lines = ['Date,Open,High,Low,Close,Volume'];
  for (let i = 0; i < dates.length; i++) {
    lines.push(`${formatDateKey(dates[i])},${csvNumber(open[i])},${csvNumber(high[i])},${csvNumber(low[i])},${csvNumber(close[i])},${volume[i]}`);
  }
  return `${lines.join('\n')}\n`;
}

module.exports = {
  DEFAULT_SAMPLE,
  Stream,
  sampleCalendar,
  sampleNames,
  sampleSeries,
  sampleBars,
  sampleCsv,
  checkSampleOptions,
};
