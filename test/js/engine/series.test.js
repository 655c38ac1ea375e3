'use strict';
// createSeries against whole-history records, bar by bar: after every push
// and every replaceLast the series' record must equal, slot for slot
// (Object.is, NaN included), what both engines' computeSymbol and the
// package's computeBars give for the same bars. Histories follow every date
// pattern the record depends on (weekends, gaps, month and year ends, one
// bar a month), run from below the history gate to over 1,000 bars, carry
// non-positive closes and zero volumes, pass through toJSON and
// restoreSeries mid-way, and run with random parameter vectors. Then the
// refusals: bars out of date order, bad values, damaged saved states.

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  ENGINES, INT32_MIN, INT32_MAX, seededRandom, toDateNumber, dateToMs, params, assertSameRecord, DAY_MS,
} = require('../support/helpers');
const velmorant = require('../../..');
const { readBar, decodeRecord, makeComputeBars, PARAM, SLOT } = require('../../../lib/api');
const { BarStates } = require('../../../lib/js-engine/record-state');

const { createSeries, restoreSeries } = velmorant;
const engines = ENGINES.map((engine) => ({ name: engine.name, computeSymbol: require(engine.path).computeSymbol }));

// ---------------------------------------------------------------------------
// Histories.

const weekday = (ms) => new Date(ms).getUTCDay();
const isWeekend = (ms) => weekday(ms) === 0 || weekday(ms) === 6;
const lastDayOfMonth = (ms) => new Date(ms + DAY_MS).getUTCDate() === 1;

// Each pattern gives the date after `ms` (epoch milliseconds at UTC midnight).
const DATE_PATTERNS = {
  'weekdays with a holiday now and then': (ms, r) => {
    let next = ms + DAY_MS;
    while (isWeekend(next) || r() < 0.03) next += DAY_MS;
    return next;
  },
  'every calendar day': (ms) => ms + DAY_MS,
  'weekends only': (ms) => {
    let next = ms + DAY_MS;
    while (!isWeekend(next)) next += DAY_MS;
    return next;
  },
  'gaps of 1 to 9 days': (ms, r) => ms + r.int(1, 9) * DAY_MS,
  'gaps of 2 to 45 days': (ms, r) => ms + r.int(2, 45) * DAY_MS,
  'month ends only': (ms) => {
    let next = ms + DAY_MS;
    while (!lastDayOfMonth(next)) next += DAY_MS;
    return next;
  },
};

const DATE_FORMS = [
  (ms) => toDateNumber(ms),
  (ms) => new Date(ms).toISOString().slice(0, 10),
  (ms) => new Date(ms),
  (ms) => ms + 15 * 3600000,
];

const INFINITE = [Infinity, -Infinity, 1e308];

// A source of bars: a random walk over one date pattern, with bars that
// replace the last one as it forms. `special` sprinkles non-positive closes,
// zero volumes and now and then an infinite price or volume.
function barSource(pattern, seed, { special = true, start } = {}) {
  const r = seededRandom(seed);
  let ms = start ?? dateToMs(r.int(1990, 2030) * 10000 + r.pick([1, 6, 11, 12]) * 100 + r.int(1, 28));
  let price = 20 + 100 * r();
  const spikes = special && r() < 0.6;
  const bar = (dateMs) => {
    price *= 1 + (r() - 0.5) * 0.05;
    let close = Math.round(price * 100) / 100;
    if (spikes && r() < 0.004) close = r.pick([0, -0, -close]);
    const b = {
      date: r.pick(DATE_FORMS)(dateMs),
      high: Math.round(Math.abs(close) * (1 + 0.02 * r()) * 100) / 100,
      low: Math.round(Math.abs(close) * (1 - 0.02 * r()) * 100) / 100,
      close: r() < 0.05 ? String(close) : close,
      volume: special && r() < 0.03 ? 0 : Math.round(1e5 + 3e6 * r()),
    };
    if (special && r() < 0.004) b[r.pick(['high', 'low', 'close', 'volume'])] = r.pick(INFINITE);
    return b;
  };
  return {
    random: r,
    next: () => {
      ms = DATE_PATTERNS[pattern](ms, r);
      return bar(ms);
    },
    // Today's bar again, or now and then the bar of a later day.
    replacement: () => {
      if (r() < 0.2) ms += r.int(1, 3) * DAY_MS;
      return bar(ms);
    },
  };
}

// The bars of a series as the typed arrays computeSymbol reads, kept in step
// with it.
class Columns {
  constructor() {
    this.n = 0;
    this.dates = new Int32Array(16);
    this.high = new Float64Array(16);
    this.low = new Float64Array(16);
    this.close = new Float64Array(16);
    this.volume = new Float64Array(16);
  }

  set(i, bar) {
    if (i === this.dates.length) {
      for (const key of ['dates', 'high', 'low', 'close', 'volume']) {
        const grown = new this[key].constructor(2 * i);
        grown.set(this[key]);
        this[key] = grown;
      }
    }
    const b = readBar(bar, i, 'test');
    this.dates[i] = b.date;
    this.high[i] = b.high;
    this.low[i] = b.low;
    this.close[i] = b.close;
    this.volume[i] = b.volume;
  }

  // The price arrays may be longer than the dates; computeSymbol reads n.
  record(computeSymbol, p) {
    return computeSymbol(this.dates.subarray(0, this.n), this.high, this.low, this.close, this.volume, p);
  }
}

// Decoded records, field by field with Object.is.
function sameDecoded(actual, expected, context) {
  const keys = Object.keys(expected);
  const differ = keys.filter((key) => !Object.is(actual[key], expected[key]));
  if (differ.length > 0 || Object.keys(actual).join() !== keys.join()) {
    assert.fail(`${context}: ${differ.map((key) => `${key} is ${actual[key]}, expected ${expected[key]}`).join('; ') || 'other fields'}`);
  }
}

// Compares the series with both engines on the same bars. The highest-high
// index is left open when n - highWindow leaves the 32-bit range, so only
// the JavaScript engine is held to it then.
function agree(series, columns, p, context) {
  const raw = series.rawRecord();
  const open = columns.n - p[PARAM.highWindow] > INT32_MAX ? [SLOT.highMaxIndex] : [];
  for (const engine of engines) {
    const expected = columns.record(engine.computeSymbol, p);
    assertSameRecord(raw, expected, `${context}, ${engine.name} engine`, engine.name === 'native' ? open : []);
  }
  sameDecoded(series.record(), decodeRecord(raw), `${context}: record() is rawRecord() decoded`);
  assert.equal(series.length, columns.n, context);
}

// Whether computeBars takes the bar's values; a series must refuse a bar it
// does not take.
function accepted(bar) {
  try {
    readBar(bar, 0, 'test');
    return true;
  } catch {
    return false;
  }
}

// Drives one series through `length` bars (pushes, replacements, saves and
// restores), comparing after every step; returns counts of what happened.
function run(source, length, p, context) {
  const r = source.random;
  let series = createSeries(p);
  const columns = new Columns();
  const bars = [];
  const seen = { statuses: new Set(), replaced: 0, restored: 0 };
  const checkFace = (label) => {
    for (const engine of engines) {
      sameDecoded(series.record(), makeComputeBars(engine.computeSymbol)(bars, p), `${label}: computeBars, ${engine.name} engine`);
    }
  };
  while (columns.n < length) {
    const bar = source.next();
    if (!accepted(bar)) {
      assert.throws(() => series.push(bar), TypeError);
      continue;
    }
    assert.equal(series.push(bar), columns.n + 1);
    columns.set(columns.n, bar);
    columns.n++;
    bars.push(bar);
    agree(series, columns, p, `${context}, push ${columns.n}`);
    seen.statuses.add(series.rawRecord()[SLOT.status]);
    while (r() < 0.25) {
      const replacement = source.replacement();
      if (!accepted(replacement)) {
        assert.throws(() => series.replaceLast(replacement), TypeError);
        continue;
      }
      series.replaceLast(replacement);
      columns.set(columns.n - 1, replacement);
      bars[bars.length - 1] = replacement;
      agree(series, columns, p, `${context}, replacement at ${columns.n}`);
      seen.replaced++;
    }
    if (r() < 0.01) {
      const text = JSON.stringify(series);
      series = restoreSeries(JSON.parse(r() < 0.5 ? text : JSON.stringify(JSON.parse(text))));
      assert.equal(JSON.stringify(series), text, `${context}: the restored series saves as the same text`);
      agree(series, columns, p, `${context}, restored at ${columns.n}`);
      seen.restored++;
    }
    if (r() < 0.005) checkFace(`${context}, bar ${columns.n}`);
  }
  checkFace(`${context}, end`);
  return seen;
}

test('every date pattern, short and long histories, with replacements and saves on the way', () => {
  let seed = 1;
  const statuses = new Set();
  let replaced = 0;
  let restored = 0;
  for (const pattern of Object.keys(DATE_PATTERNS)) {
    for (const length of [40, 300, 1100]) {
      const source = barSource(pattern, seed++);
      const rsiPeriod = source.random.pick([14, 14, 5, 2]);
      const seen = run(source, length, params({ rsiPeriod }), `${pattern}, ${length} bars, rsiPeriod ${rsiPeriod}`);
      seen.statuses.forEach((s) => statuses.add(s));
      replaced += seen.replaced;
      restored += seen.restored;
    }
  }
  assert.deepEqual([...statuses].sort(), [0, 1, 2], 'all three statuses were reached');
  assert.ok(replaced > 500 && restored > 20, `${replaced} replacements, ${restored} restores`);
});

test('year ends and a non-positive close that enters and leaves the look-back window', () => {
  // Weekdays across two year ends; a zero close at bar 300 makes the record
  // BAD_PRICE while it is among the last 150 bars, and keeps the prior score
  // NaN while it is among the last 150 + 63.
  const source = barSource('weekdays with a holiday now and then', 7, { special: false, start: dateToMs(20181203) });
  const next = source.next;
  let i = 0;
  source.next = () => {
    const bar = next();
    if (i++ === 300) bar.close = 0;
    return bar;
  };
  const seen = run(source, 700, params({ lookbackBars: 150, rsiPeriod: 3 }), 'zero close at bar 300');
  assert.deepEqual([...seen.statuses].sort(), [0, 1, 2]);
});

test('infinite prices are refused, as computeBars refuses them, and leave the series as it was', () => {
  const cases = [
    ['high and low both +Infinity', { high: Infinity, low: Infinity }],
    ['high and low both -Infinity', { high: -Infinity, low: -Infinity }],
    ['an infinite close', { close: Infinity }],
    ['an infinite volume', { volume: -Infinity }],
  ];
  for (const [name, change] of cases) {
    const source = barSource('weekdays with a holiday now and then', 21, { special: false });
    const series = createSeries(params({ lookbackBars: 0 }));
    for (let k = 0; k < 150; k++) series.push(source.next());
    const before = JSON.stringify(series);
    const bad = Object.assign(source.next(), change);
    assert.throws(() => series.push(bad), TypeError, name);
    assert.throws(() => series.replaceLast(bad), TypeError, name);
    assert.equal(JSON.stringify(series), before, name);
  }
});

// Candidate values for every parameter, as in the record tests: odd ones next
// to ordinary ones.
function randomParams(r) {
  const pool = [0, 1, 2, -1, -5, 3, 14, 63, 252, 253, 316, 400, INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1,
    -1000000000, 1000000000, r.int(1, 400), r.int(1, 60), r.int(-400, -1)];
  const p = new Int32Array(9);
  for (let k = 0; k < 9; k++) p[k] = k === 0 && r() < 0.6 ? r.int(-300, 400) : r.pick(pool);
  return p;
}

test('random parameter vectors, extremes included', () => {
  const r = seededRandom(31337);
  const patterns = Object.keys(DATE_PATTERNS);
  for (let k = 0; k < 40; k++) {
    const p = randomParams(r);
    const source = barSource(r.pick(patterns), 5000 + k);
    run(source, r.int(250, 450), p, `case ${k}, params [${p}]`);
  }
});

test('a series keeps its own copy of the parameter vector', () => {
  const p = params({ rsiPeriod: 3 });
  const series = createSeries(p);
  p[PARAM.rsiPeriod] = 30;
  const source = barSource('every calendar day', 3, { special: false });
  const bars = [];
  for (let i = 0; i < 300; i++) {
    bars.push(source.next());
    series.push(bars[i]);
  }
  sameDecoded(series.record(), velmorant.computeBars(bars, { rsiPeriod: 3 }), 'rsiPeriod 3');
  assert.equal(JSON.parse(JSON.stringify(series)).params.rsiPeriod, 3);
});

test('named parameters, a vector and the defaults are taken as computeBars takes them', () => {
  const source = barSource('gaps of 1 to 9 days', 11, { special: false });
  const bars = Array.from({ length: 320 }, () => source.next());
  for (const p of [undefined, null, { emaPeriodA: 10, volumeWindow: 5 }, params({ highWindow: 20 })]) {
    const series = createSeries(p);
    for (const bar of bars) series.push(bar);
    sameDecoded(series.record(), velmorant.computeBars(bars, p), `params ${JSON.stringify(p)}`);
  }
  assert.throws(() => createSeries(new Int32Array(8)), { name: 'TypeError', message: /^createSeries: params must be .* got an Int32Array of 8/ });
  assert.throws(() => createSeries([1, 2]), { name: 'TypeError', message: /^createSeries: params must be .* got an array/ });
  assert.throws(() => createSeries({ lookback: 1 }), { name: 'TypeError', message: /unknown parameter "lookback"/ });
});

// ---------------------------------------------------------------------------
// Refusals.

function threeBars() {
  const series = createSeries();
  series.push({ date: '2024-01-03', high: 11, low: 9, close: 10, volume: 100 });
  series.push({ date: 20240104, high: 12, low: 10, close: 11, volume: 100 });
  series.push({ date: new Date(Date.UTC(2024, 0, 5)), high: 13, low: 11, close: 12, volume: 100 });
  return series;
}

test('a bar out of date order or with a bad value is refused, naming it, and the series is unchanged', () => {
  const ok = { high: 12, low: 11, close: 11.5, volume: 10 };
  const cases = [
    ['push', { ...ok, date: 20240105 }, RangeError, /^series\.push: bar 3 field "date" \(2024-01-05\) does not come after the last bar's date \(2024-01-05\)/],
    ['push', { ...ok, date: '2024-01-02' }, RangeError, /^series\.push: bar 3 field "date" \(2024-01-02\) does not come after/],
    ['push', { ...ok, date: 20240230 }, TypeError, /^series\.push: bar 3 field "date" is not a date .*: 20240230$/],
    ['push', { ...ok, date: 20240108, close: 'abc' }, TypeError, /^series\.push: bar 3 field "close" is not a number: "abc" \(text must be a finite decimal number/],
    ['push', { ...ok, date: 20240108, volume: -1 }, TypeError, /^series\.push: bar 3 field "volume" is negative: -1$/],
    ['push', { ...ok, date: 20240108, high: NaN }, TypeError, /^series\.push: bar 3 field "high" is not a finite number: NaN$/],
    ['push', null, TypeError, /^series\.push: bar 3 must be an object \{date, high, low, close, volume\}, got null$/],
    ['replaceLast', { ...ok, date: 20240104 }, RangeError, /^series\.replaceLast: bar 2 field "date" \(2024-01-04\) does not come after the date of bar 1 \(2024-01-04\)/],
    ['replaceLast', { ...ok, date: 20240101 }, RangeError, /^series\.replaceLast: bar 2 field "date" \(2024-01-01\) does not come after/],
    ['replaceLast', { ...ok, date: 20240105, low: '' }, TypeError, /^series\.replaceLast: bar 2 field "low" is not a number: "" \(text must be/],
    ['replaceLast', 5, TypeError, /^series\.replaceLast: bar 2 must be an object \{date, high, low, close, volume\}, got 5$/],
  ];
  for (const [method, bar, type, message] of cases) {
    const series = threeBars();
    const before = JSON.stringify(series);
    assert.throws(() => series[method](bar), (err) => err instanceof type && message.test(err.message), `${method} ${JSON.stringify(bar)}`);
    assert.equal(JSON.stringify(series), before, `${method} ${JSON.stringify(bar)} left the series as it was`);
    assert.equal(series.length, 3);
  }
  assert.throws(() => createSeries().replaceLast({ ...ok, date: 20240105 }),
    { name: 'RangeError', message: 'series.replaceLast: the series has no bar to replace; push the first bar' });
});

test('the last bar may be replaced by one of a later date, and the first bar by any date', () => {
  const series = threeBars();
  series.replaceLast({ date: 20240108, high: 13, low: 11, close: 12, volume: 100 });
  assert.throws(() => series.push({ date: 20240107, high: 1, low: 1, close: 1, volume: 1 }), RangeError);
  series.push({ date: 20240109, high: 13, low: 11, close: 12, volume: 100 });
  const one = createSeries();
  one.push({ date: 20240105, high: 1, low: 1, close: 1, volume: 1 });
  one.replaceLast({ date: 19990105, high: 2, low: 2, close: 2, volume: 2 });
  assert.equal(one.length, 1);
  assert.equal(one.record().barCount, 1);
});

test('the saved form keeps -0, NaN and the infinities exactly', () => {
  // Bars are finite; an infinity arises in the state from sums that overflow.
  const series = createSeries({ rsiPeriod: 2, lookbackBars: 0 });
  const closes = [5, -0, 1.7e308, 3, -1.7e308, 4];
  closes.forEach((close, i) => series.push({ date: 20240101 + i, high: 1.7e308, low: -0, close, volume: i === 3 ? 0 : 1 }));
  const saved = JSON.parse(JSON.stringify(series));
  assert.ok(saved.closes.includes('-0'));
  assert.ok(JSON.stringify(saved).includes('Infinity'));
  assert.ok(saved.now.includes('NaN'));
  const back = restoreSeries(saved);
  assertSameRecord(back.rawRecord(), series.rawRecord(), 'restored');
  assert.equal(JSON.stringify(back), JSON.stringify(series));
  // The state before the last bar comes back too.
  const last = { date: 20240107, high: 2, low: -0, close: -0, volume: 5 };
  back.replaceLast(last);
  series.replaceLast(last);
  assertSameRecord(back.rawRecord(), series.rawRecord(), 'replaced after the restore');
  assert.equal(restoreSeries(JSON.stringify(createSeries())).length, 0, 'an empty series, from its text');
});

test('a foreign or damaged saved state is refused with what is wrong', () => {
  const series = createSeries({ volumeWindow: 5, highWindow: 4 });
  for (let i = 0; i < 8; i++) series.push({ date: 20240102 + i, high: 10 + i, low: 9, close: 9.5 + i, volume: 100 });
  const good = JSON.parse(JSON.stringify(series));
  const damaged = (change) => {
    const copy = JSON.parse(JSON.stringify(good));
    change(copy);
    return copy;
  };
  const field = (name) => BarStates.FIELDS.findIndex((f) => f.name === name);
  const cases = [
    ['not JSON text', '{"format": ', /^restoreSeries: the text is not JSON( \(at character 11\))?$/],
    ['JSON text with a stray word', '{"format": secret}', /^restoreSeries: the text is not JSON( \(at character \d+\))?$/],
    ['not an object', 42, /expected a saved series .* got number/],
    ['an array', [good], /expected a saved series/],
    ['another format', damaged((s) => { s.format = 'other'; }), /got format "other"/],
    ['another version', damaged((s) => { s.version = 2; }), /saved series version 2 is not supported; this package reads version 1/],
    ['no version', damaged((s) => { delete s.version; }), /saved series version undefined is not supported/],
    ['no params', damaged((s) => { delete s.params; }), /"params" must be an object of the 9 named parameters/],
    ['a missing parameter', damaged((s) => { delete s.params.adxPeriod; }), /parameter "adxPeriod" must be a 32-bit integer, got undefined/],
    ['an unknown parameter', damaged((s) => { s.params.extra = 1; }), /"params" has an unknown parameter "extra"/],
    ['a fractional parameter', damaged((s) => { s.params.rsiPeriod = 2.5; }), /parameter "rsiPeriod" must be a 32-bit integer, got 2.5/],
    ['a parameter beyond 32 bits', damaged((s) => { s.params.highWindow = 2 ** 31; }), /parameter "highWindow" must be a 32-bit integer/],
    ['a negative bar count', damaged((s) => { s.bars = -1; }), /"bars" must be a bar count, got -1/],
    ['a bar count as text', damaged((s) => { s.bars = '8'; }), /"bars" must be a bar count, got "8"/],
    ['a bar count that disagrees', damaged((s) => { s.bars = 9; }), /"now" is damaged: it counts 8 bars where 9 are expected/],
    ['a state of the wrong length', damaged((s) => { s.now.pop(); }), /"now" must hold \d+ numbers, got \d+/],
    ['a state that is not an array', damaged((s) => { s.before = {}; }), /"before" must be an array of numbers, got object/],
    ['a NaN written by JSON as null', damaged((s) => { s.now[5] = null; }), /"now"\[5\] is not a saved number: null/],
    ['an unknown special value', damaged((s) => { s.highs[0] = 'inf'; }), /"highs"\[0\] is not a saved number: "inf"/],
    ['a non-finite count', damaged((s) => { s.now[field('bars')] = 'Infinity'; }), /"now" field bars must be a whole number >= 0, got Infinity/],
    ['a fractional count', damaged((s) => { s.before[field('bars')] = 6.5; }), /"before" field bars must be a whole number >= 0, got 6.5/],
    ['a flag of 2', damaged((s) => { s.now[field('adx.started')] = 2; }), /"now" field adx.started must be 0 or 1, got 2/],
    ['a kernel count that disagrees', damaged((s) => { s.now[field('emaA.count')] = 7; }), /"now" is damaged: its emaA state counts 7 values where 8 are expected/],
    ['a window of the wrong length', damaged((s) => { s.tradedValues.push(1); }), /"tradedValues" must hold 5 numbers for 8 bars, got 6/],
    ['a window missing', damaged((s) => { delete s.closes; }), /"closes" must be an array of numbers, got undefined/],
    ['dates out of order', damaged((s) => { s.before[field('date')] = 20250101; }), /the dates of the last two bars \(20250101, 20240109\) are out of order/],
    ['a date before the last that is no date', damaged((s) => { s.before[field('date')] = 20240100; }), /the date of the bar before the last, 20240100, is not a date/],
    ['a last date that is no date', damaged((s) => { s.now[field('date')] = 20241301; }), /the last bar's date 20241301 is not a date/],
  ];
  for (const [name, state, message] of cases) {
    assert.throws(() => restoreSeries(state), (err) => err instanceof TypeError && /^restoreSeries: /.test(err.message) && message.test(err.message),
      name);
  }
  assert.equal(restoreSeries(good).length, 8, 'the undamaged state restores');
});

test('the package exports createSeries and restoreSeries from CommonJS and as an ES module', async () => {
  const esm = await import('velmorant');
  assert.equal(esm.createSeries, velmorant.createSeries);
  assert.equal(esm.restoreSeries, velmorant.restoreSeries);
});
