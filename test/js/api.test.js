'use strict';
// The named package API: constants, defaultParams, decodeRecord,
// computeBars, both entry points and the TypeScript declarations.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');

const velmorant = require('../../lib/index.js');
const {
  PARAM, SLOT, STATUS, STATUS_OK, STATUS_SHORT_HISTORY, STATUS_BAD_PRICE,
  PARAM_NAMES, SLOT_NAMES, defaultParams, decodeRecord, computeBars, computeSymbol,
} = velmorant;

const root = path.resolve(__dirname, '..', '..');

function weekdayBars(count, { start = Date.UTC(2019, 0, 2), price = 20, step = 1.001 } = {}) {
  const bars = [];
  const day = new Date(start);
  let p = price;
  while (bars.length < count) {
    const wd = day.getUTCDay();
    if (wd !== 0 && wd !== 6) {
      p *= bars.length % 7 === 3 ? 1 / step : step;
      bars.push({ date: new Date(day), high: p * 1.01, low: p * 0.99, close: p, volume: 1000 + bars.length });
    }
    day.setUTCDate(day.getUTCDate() + 1);
  }
  return bars;
}

test('parameter indexes, slots and status codes have their fixed positions', () => {
  assert.deepEqual(PARAM_NAMES, [
    'lookbackBars', 'priorExtraBars', 'highWindow', 'volumeWindow',
    'emaPeriodA', 'emaPeriodB', 'emaPeriodC', 'rsiPeriod', 'adxPeriod',
  ]);
  PARAM_NAMES.forEach((name, i) => assert.equal(PARAM[name], i));
  assert.equal(SLOT_NAMES.length, 16);
  assert.equal(SLOT.status, 0);
  assert.equal(SLOT.emaA, 2);
  assert.equal(SLOT.avgDollarVolume, 7);
  assert.equal(SLOT.adx, 13);
  assert.equal(SLOT.barCount, 15);
  assert.equal(STATUS_OK, 0);
  assert.equal(STATUS_SHORT_HISTORY, 1);
  assert.equal(STATUS_BAD_PRICE, 2);
  assert.deepEqual({ ...STATUS }, { OK: 0, SHORT_HISTORY: 1, BAD_PRICE: 2 });
  assert.ok(Object.isFrozen(PARAM) && Object.isFrozen(SLOT));
});

test('defaultParams gives the documented defaults and applies overrides', () => {
  const p = defaultParams();
  assert.ok(p instanceof Int32Array);
  assert.deepEqual([...p], [253, 63, 253, 50, 50, 150, 200, 14, 14]);
  const q = defaultParams({ rsiPeriod: 9, emaPeriodC: 100, volumeWindow: undefined });
  assert.equal(q[PARAM.rsiPeriod], 9);
  assert.equal(q[PARAM.emaPeriodC], 100);
  assert.equal(q[PARAM.volumeWindow], 50);
  assert.equal(defaultParams({ lookbackBars: -2147483648 })[0], -2147483648);
  assert.notEqual(defaultParams(), defaultParams(), 'each call returns a fresh vector');
});

test('defaultParams rejects unknown names and values that are not 32-bit integers', () => {
  assert.throws(() => defaultParams({ rsiPeriodd: 3 }), { name: 'TypeError', message: /unknown parameter "rsiPeriodd"/ });
  assert.throws(() => defaultParams({ adxPeriod: 2.5 }), { name: 'TypeError', message: /"adxPeriod" must be a 32-bit integer, got 2\.5/ });
  assert.throws(() => defaultParams({ adxPeriod: '14' }), { name: 'TypeError', message: /"adxPeriod".*"14"/ });
  assert.throws(() => defaultParams({ highWindow: 2 ** 31 }), TypeError);
  assert.throws(() => defaultParams({ highWindow: NaN }), TypeError);
  assert.throws(() => defaultParams([1, 2]), TypeError);
  assert.throws(() => defaultParams(5), TypeError);
});

test('decodeRecord names every slot and the status', () => {
  const raw = Float64Array.from({ length: 16 }, (_, i) => i * 10);
  raw[0] = STATUS_SHORT_HISTORY;
  const d = decodeRecord(raw);
  assert.deepEqual(Object.keys(d), [...SLOT_NAMES, 'statusName']);
  assert.equal(d.status, 1);
  assert.equal(d.statusName, 'SHORT_HISTORY');
  assert.equal(d.emaB, 30);
  assert.equal(d.barCount, 150);
  assert.equal(decodeRecord([2, ...new Array(15).fill(NaN)]).statusName, 'BAD_PRICE');
  assert.equal(decodeRecord([7, ...new Array(15).fill(0)]).statusName, 'UNKNOWN');
  assert.throws(() => decodeRecord(new Float64Array(15)), { name: 'TypeError', message: /16 numbers, got 15 elements/ });
  assert.throws(() => decodeRecord(null), TypeError);
});

test('computeBars equals computeSymbol over the same arrays, whatever the date form', () => {
  const bars = weekdayBars(400);
  const params = defaultParams({ highWindow: 100 });
  const n = bars.length;
  const dates = new Int32Array(n);
  const high = new Float64Array(n);
  const low = new Float64Array(n);
  const close = new Float64Array(n);
  const volume = new Float64Array(n);
  bars.forEach((b, i) => {
    const d = b.date;
    dates[i] = d.getUTCFullYear() * 10000 + (d.getUTCMonth() + 1) * 100 + d.getUTCDate();
    high[i] = b.high; low[i] = b.low; close[i] = b.close; volume[i] = b.volume;
  });
  const direct = decodeRecord(computeSymbol(dates, high, low, close, volume, params));
  assert.equal(direct.status, STATUS_OK);
  assert.deepEqual(computeBars(bars, params), direct);

  const asNumbers = bars.map((b, i) => ({ ...b, date: dates[i] }));
  assert.deepEqual(computeBars(asNumbers, params), direct);
  const asStrings = bars.map((b) => ({ ...b, date: b.date.toISOString().slice(0, 10), close: String(b.close) }));
  assert.deepEqual(computeBars(asStrings, params), direct);
});

test('computeBars reports short histories in-band and uses the defaults', () => {
  const d = computeBars(weekdayBars(100));
  assert.equal(d.status, STATUS_SHORT_HISTORY);
  assert.equal(d.statusName, 'SHORT_HISTORY');
  assert.equal(d.barCount, 100);
  assert.ok(Number.isNaN(d.emaA));
  assert.equal(computeBars([]).lastIndex, -1);
});

test('computeBars names the bar and field of bad input', () => {
  const good = { date: 20240102, high: 2, low: 1, close: 1.5, volume: 10 };
  const cases = [
    [{ ...good, date: 20240230 }, /bar 1 field "date"/],
    [{ ...good, date: '2024-1-3' }, /bar 1 field "date"/],
    [{ ...good, date: new Date(NaN) }, /bar 1 field "date"/],
    [{ ...good, date: undefined }, /bar 1 field "date"/],
    [{ ...good, date: 20240103, close: 'abc' }, /bar 1 field "close" is not a number: "abc"/],
    [{ ...good, date: 20240103, volume: null }, /bar 1 field "volume"/],
    [{ ...good, date: 20240103, high: '' }, /bar 1 field "high"/],
    [{ ...good, date: 20240103, low: NaN }, /bar 1 field "low"/],
    [{ ...good, date: 20240102 }, /bar 1 field "date" \(20240102\) does not come after bar 0/],
  ];
  for (const [bad, message] of cases) {
    assert.throws(() => computeBars([good, bad]), { name: 'TypeError', message }, JSON.stringify(bad));
  }
  assert.throws(() => computeBars([good, 'x']), { name: 'TypeError', message: /bar 1 must be an object/ });
  assert.throws(() => computeBars('bars'), TypeError);
  assert.throws(() => computeBars([good], [253, 63]), { name: 'TypeError', message: /params must be an Int32Array/ });
});

test('toDateKey accepts the three date forms and only real calendar days', () => {
  const { toDateKey } = velmorant;
  assert.equal(toDateKey(20240229), 20240229);
  assert.equal(toDateKey('2024-02-29'), 20240229);
  assert.equal(toDateKey('20240229'), 20240229);
  assert.equal(toDateKey(new Date('2024-02-29T00:00:00Z')), 20240229);
  for (const bad of [20230229, 20241301, 20240100, '2024-02-30', '2024/02/01', '24-02-01', '2024-0201', 2024.5, {}, null]) {
    assert.ok(Number.isNaN(toDateKey(bad)), String(bad));
  }
});

test('the ES-module entry exposes the same objects', async () => {
  const esm = await import(pathToFileURL(path.join(root, 'lib', 'index.mjs')).href);
  assert.equal(esm.computeSymbol, velmorant.computeSymbol);
  assert.equal(esm.defaultParams, velmorant.defaultParams);
  assert.equal(esm.SLOT, velmorant.SLOT);
  assert.equal(esm.default, velmorant);
  for (const name of Object.keys(velmorant)) assert.ok(name in esm, `${name} exported from index.mjs`);
});

test('package.json routes import, require and types to the entries', () => {
  const pkg = require('../../package.json');
  const dot = pkg.exports['.'];
  assert.equal(dot.require.default, './lib/index.js');
  assert.equal(dot.import.default, './lib/index.mjs');
  assert.equal(dot.require.types, './index.d.ts');
  assert.equal(pkg.types, 'index.d.ts');
  assert.equal(pkg.bin.velmorant, 'bin/velmorant');
});

test('the TypeScript declarations type-check a usage file (tsc --noEmit)', () => {
  const tsc = path.join(root, 'node_modules', 'typescript', 'bin', 'tsc');
  const project = path.join(root, 'test', 'fixtures', 'types', 'tsconfig.json');
  try {
    execFileSync(process.execPath, [tsc, '--noEmit', '-p', project], { cwd: root, encoding: 'utf8', stdio: 'pipe' });
  } catch (err) {
    assert.fail(`tsc reported errors:\n${err.stdout}${err.stderr}`);
  }
});
