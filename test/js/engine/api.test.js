'use strict';
// The named package API: constants, defaultParams, decodeRecord,
// computeBars, both entry points and the TypeScript declarations.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { posixOnly } = require('../support/platform');

const velmorant = require('../../../lib/index.js');
const native = require('../../../lib/native');
const jsEngine = require('../../../lib/js-engine/index');
const {
  PARAM, SLOT, STATUS, STATUS_OK, STATUS_SHORT_HISTORY, STATUS_BAD_PRICE,
  PARAM_NAMES, SLOT_NAMES, defaultParams, decodeRecord, computeBars, computeSymbol,
} = velmorant;

const root = path.resolve(__dirname, '..', '..', '..');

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

test('decodeRecord names every slot and the status, with traded value in currency', () => {
  const raw = Float64Array.from({ length: 16 }, (_, i) => i * 10);
  raw[0] = STATUS_SHORT_HISTORY;
  raw[SLOT.avgDollarVolume] = 2.5;
  const d = decodeRecord(raw);
  const fields = SLOT_NAMES.map((name) => (name === 'avgDollarVolume' ? 'avgValue' : name));
  assert.deepEqual(Object.keys(d), [...fields, 'statusName']);
  assert.equal(d.status, 1);
  assert.equal(d.statusName, 'SHORT_HISTORY');
  assert.equal(d.emaB, 30);
  assert.equal(d.barCount, 150);
  // The raw slot is in units of DOLLAR_VOLUME_SCALE; the decoded field in currency.
  assert.equal(d.avgValue, 25000000);
  assert.equal(d.avgValue, raw[SLOT.avgDollarVolume] * velmorant.DOLLAR_VOLUME_SCALE);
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
    [{ ...good, date: 20240103, volume: 'n/a' }, /bar 1 field "volume" is not a number: "n\/a"/],
    [{ ...good, date: 20240103, high: '' }, /bar 1 field "high"/],
    [{ ...good, date: 20240103, low: NaN }, /bar 1 field "low"/],
    [{ ...good, date: 20240102 }, /bar 1 field "date" \(20240102\) repeats the date of bar 0/],
    [{ ...good, date: 1704412800 }, /bar 1 field "date" is not a date .*: 1704412800/],
  ];
  for (const [bad, message] of cases) {
    assert.throws(() => computeBars([good, bad]), { name: 'TypeError', message }, JSON.stringify(bad));
  }
  assert.throws(() => computeBars([good, 'x']), { name: 'TypeError', message: /bar 1 must be an object/ });
  assert.throws(() => computeBars('bars'), TypeError);
  assert.throws(() => computeBars([good], [253, 63]), { name: 'TypeError', message: /params must be an object of named parameters or an Int32Array/ });
  // Three bars out of order in either direction.
  const at = (date) => ({ ...good, date });
  assert.throws(() => computeBars([at(20240102), at(20240104), at(20240103)]),
    { name: 'TypeError', message: /bar 2 field "date" \(20240103\) does not come after bar 1 \(20240104\)/ });
  assert.throws(() => computeBars([at(20240104), at(20240103), at(20240105)]),
    { name: 'TypeError', message: /bar 2 field "date" \(20240105\) does not come before bar 1 \(20240103\).*newest first/ });
});

// Bars 0 and 1 of a file, bar 1's `field` written as `text` (quoted, so
// that any text reaches the field), through the CSV reader: the value it
// reads, or its reason for refusing the row.
function readerOutcome(field, text) {
  const { parseBars } = require('../../../lib/screen/read/csv.js');
  const cells = { High: '2', Low: '1', Close: '1.5', Volume: '10' };
  cells[field] = `"${text}"`;
  const csv = `Date,High,Low,Close,Volume\n2024-01-02,2,1,1.5,10\n2024-01-03,${Object.values(cells).join(',')}\n`;
  try {
    return { value: parseBars(csv, { file: 'x.csv' }).symbols[0][field.toLowerCase()][1] };
  } catch (err) {
    return { refused: err.reason };
  }
}

test('computeBars reads text fields exactly as the CSV reader does', () => {
  const good = { date: 20240102, high: 2, low: 1, close: 1.5, volume: 10 };
  const texts = [
    '1.5', ' 7 ', '+3', '-2', '.5', '5.', '1e3', '1,035.5', '0', '-0',
    '0x20', '0b1', '0o7', 'Infinity', '-Infinity', 'NaN', '1e400', '', '  ', 'null', 'NULL', '1_000', '1.035,5',
    '12abc', '\u0661',
  ];
  for (const field of ['High', 'Volume']) {
    for (const text of texts) {
      const reader = readerOutcome(field, text);
      const key = field.toLowerCase();
      const label = `${key} ${JSON.stringify(text)}`;
      let ours;
      try {
        ours = { value: velmorant.barsToArrays([good, { ...good, date: 20240103, [key]: text }])[key][1] };
      } catch (err) {
        assert.equal(err.name, 'TypeError', label);
        assert.ok(err.message.includes(`bar 1 field "${key}"`) && err.message.includes(JSON.stringify(text)), `${label}: ${err.message}`);
        ours = { refused: true };
      }
      if (reader.refused) assert.equal(ours.refused, true, `${label}: the reader refuses it (${reader.refused})`);
      else assert.ok(Object.is(ours.value, reader.value), `${label}: ${ours.value} read, the reader reads ${reader.value}`);
    }
  }
});

test('computeBars takes a missing volume as the screener does, and names what is wrong in plain words', () => {
  const good = { date: 20240102, high: 2, low: 1, close: 1.5, volume: 10 };
  const next = { ...good, date: 20240103 };
  const { volume: _, ...noVolume } = next;
  for (const bar of [noVolume, { ...next, volume: undefined }, { ...next, volume: null }, { ...next, volume: '' }, { ...next, volume: 'null' }]) {
    const a = velmorant.barsToArrays([good, bar]);
    assert.ok(Number.isNaN(a.volume[1]), JSON.stringify(bar));
    assert.equal(a.volume[0], 10);
  }
  const cases = [
    [{ ...next, high: Infinity }, /bar 1 field "high" is not a finite number: Infinity$/],
    [{ ...next, low: -Infinity }, /bar 1 field "low" is not a finite number: -Infinity$/],
    [{ ...next, close: '0x20' }, /bar 1 field "close" is not a number: "0x20" \(text must be a finite decimal number/],
    [{ ...next, close: [1.5] }, /bar 1 field "close" is not a number: an array$/],
    [{ ...next, close: new Date(2024, 0, 3) }, /bar 1 field "close" is not a number: a Date$/],
    [{ ...next, close: { value: 1 } }, /bar 1 field "close" is not a number: an object$/],
    [{ ...next, close: 2n }, /bar 1 field "close" is not a number: 2n$/],
    [{ ...next, close: true }, /bar 1 field "close" is not a number: true$/],
    [{ ...next, close: null }, /bar 1 field "close" is not a number: null$/],
    [{ ...next, volume: NaN }, /bar 1 field "volume" is not a finite number: NaN$/],
    [{ ...next, volume: -5 }, /bar 1 field "volume" is negative: -5$/],
    [{ ...next, close: 'x'.repeat(100) }, /: "x{40}…" \(text/],
    [{ date: 20240103, high: 2, low: 1, volume: 10 }, /bar 1 field "close" is missing$/],
    [{ ...next, date: undefined }, /bar 1 field "date" is missing$/],
    [{ ...next, date: new Date(NaN) }, /bar 1 field "date" is not a date \(.*\): Invalid Date$/],
    [{ ...next, date: new Map() }, /bar 1 field "date" is not a date \(.*\): a Map$/],
    [{ Date: 20240103, High: 2, Low: 1, Close: 1.5, Volume: 10 },
      /bar 1 is an object with keys Date, High, Low, Close, Volume: keys are lower case \(date, high, low, close, volume\)$/],
    [{ ...next, Volume: 10, volume: undefined }, /bar 1 is an object with keys .*Volume: keys are lower case/],
    [new Date(2024, 0, 3), /bar 1 must be an object \{date, high, low, close, volume\}, got a Date$/],
    [[20240103, 2, 1, 1.5, 10], /bar 1 must be an object .*, got an array$/],
  ];
  for (const [bad, message] of cases) {
    assert.throws(() => computeBars([good, bad]), { name: 'TypeError', message }, String(message));
  }
  // Extra keys in another case are ignored when the lower-case ones are there.
  assert.equal(computeBars([good, { ...next, Open: 1, VOLUME: 'x' }]).barCount, 2);
  const params = [
    [new Float64Array(9), /got a Float64Array$/],
    [new Int32Array(3), /got an Int32Array of 3$/],
    ['rsiPeriod=10', /got "rsiPeriod=10"$/],
    [() => 10, /got a function$/],
  ];
  for (const [bad, message] of params) assert.throws(() => computeBars([good], bad), { name: 'TypeError', message });
  assert.throws(() => computeBars(new Set()), { name: 'TypeError', message: /bars must be an array .*, got a Set$/ });
});

test('toDateKey accepts every documented date form and only real calendar days', () => {
  const { toDateKey } = velmorant;
  const forms = [
    20240229, '2024-02-29', '20240229', ' 2024-02-29 ', '2024-02-29T00:00:00Z', '2024-02-29T23:59:59.999-05:00',
    '2024-02-29 09:30', '2024-02-29T16:00+0100', '20240229 12:00', new Date('2024-02-29T00:00:00Z'),
    Date.UTC(2024, 1, 29), Date.UTC(2024, 1, 29, 14, 30), new Date(Date.UTC(2024, 1, 29, 21)),
  ];
  for (const form of forms) assert.equal(toDateKey(form), 20240229, String(form));
  const bad = [
    20230229, 20241301, 20240100, '2024-02-30', '2024/02/01', '24-02-01', '2024-0201', '2024-02-29T', '2024-02-29x',
    2024.5, 1709164800, -20240229, NaN, Infinity, {}, null, undefined, new Date(NaN), [20240229],
  ];
  for (const value of bad) assert.ok(Number.isNaN(toDateKey(value)), String(value));
});

test('computeBars takes named parameters merged over the defaults, or an Int32Array', () => {
  const bars = weekdayBars(400);
  const named = computeBars(bars, { rsiPeriod: 10, highWindow: 100 });
  assert.deepEqual(named, computeBars(bars, defaultParams({ rsiPeriod: 10, highWindow: 100 })));
  assert.notDeepEqual(named, computeBars(bars));
  assert.deepEqual(computeBars(bars, {}), computeBars(bars));
  assert.deepEqual(computeBars(bars, null), computeBars(bars));
  const badParams = [
    [{ rsiPeriodd: 3 }, /unknown parameter "rsiPeriodd"/],
    [{ adxPeriod: 2.5 }, /"adxPeriod" must be a 32-bit integer/],
    [new Int32Array(8), /an Int32Array of 8/],
    [new Float64Array(9), /params must be an object of named parameters/],
    [[253, 63], /params must be an object of named parameters/],
    ['rsiPeriod=10', /params must be an object of named parameters/],
  ];
  for (const [params, message] of badParams) {
    assert.throws(() => computeBars(bars, params), { name: 'TypeError', message }, String(params));
  }
});

test('computeBars takes bars newest first as well as oldest first', () => {
  const bars = weekdayBars(400);
  const oldestFirst = computeBars(bars);
  assert.equal(oldestFirst.status, STATUS_OK);
  assert.deepEqual(computeBars([...bars].reverse()), oldestFirst);
  assert.deepEqual(velmorant.barsToArrays([...bars].reverse()), velmorant.barsToArrays(bars));
  assert.deepEqual(computeBars(bars.slice(0, 1)), computeBars(bars.slice(0, 1).reverse()));
});

test('computeBars gives the same record for every date form', () => {
  const bars = weekdayBars(400);
  const expected = computeBars(bars);
  const iso = (b) => b.date.toISOString().slice(0, 10);
  const forms = {
    'YYYYMMDD numbers': (b) => Number(iso(b).replace(/-/g, '')),
    'YYYY-MM-DD strings': iso,
    'ISO date-times at the close, New York time': (b) => `${iso(b)}T16:00:00-05:00`,
    'ISO date-times in UTC': (b) => `${iso(b)}T21:00:00.000Z`,
    'epoch milliseconds at midnight UTC': (b) => b.date.getTime(),
    'epoch milliseconds during the day': (b) => b.date.getTime() + 14.5 * 3600000,
    'local-time Date objects': (b) => new Date(b.date.getUTCFullYear(), b.date.getUTCMonth(), b.date.getUTCDate()),
  };
  for (const [name, form] of Object.entries(forms)) {
    assert.deepEqual(computeBars(bars.map((b) => ({ ...b, date: form(b) }))), expected, name);
  }
});

test('emaLast in the package takes plain arrays and typed arrays; the engines stay strict', () => {
  const { emaLast } = velmorant;
  const values = [1, 2, 4, 8, 16, 32];
  const expected = native.emaLast(Float64Array.from(values), 3);
  assert.ok(Object.is(emaLast(values, 3), expected));
  assert.ok(Object.is(emaLast(Float64Array.from(values), 3), expected));
  assert.ok(Object.is(emaLast(Int32Array.from(values), 3), expected));
  assert.ok(Object.is(emaLast(Float32Array.from(values), 3), expected));
  assert.ok(Number.isNaN(emaLast([], 3)));
  assert.ok(Object.is(emaLast([1, 2], 'x'), native.emaLast(Float64Array.of(1, 2), 'x')), 'the period is read as the engine reads it');
  assert.throws(() => emaLast([1, '2', 3], 3), { name: 'TypeError', message: /values\[1\] is not a number: "2"/ });
  assert.throws(() => emaLast(null, 3), { name: 'TypeError', message: /values must be an array of numbers or a typed array, got null/ });
  assert.throws(() => emaLast(values), { name: 'TypeError', message: 'emaLast expects 2 arguments' });
  assert.throws(() => native.emaLast(values, 3), { name: 'TypeError', message: 'values must be Float64Array' });
  assert.throws(() => jsEngine.emaLast(values, 3), { name: 'TypeError', message: 'values must be Float64Array' });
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
  const pkg = require('../../../package.json');
  const dot = pkg.exports['.'];
  assert.equal(dot.require.default, './lib/index.js');
  assert.equal(dot.import.default, './lib/index.mjs');
  assert.equal(dot.require.types, './index.d.ts');
  assert.equal(pkg.types, 'index.d.ts');
  assert.equal(pkg.bin.velmorant, 'bin/velmorant');
});

test('the TypeScript declarations type-check a usage file (tsc --noEmit)', { skip: posixOnly('the TypeScript compiler npm installed here is a Linux program') }, () => {
  const tsc = path.join(root, 'node_modules', 'typescript', 'bin', 'tsc');
  const project = path.join(root, 'test', 'fixtures', 'types', 'tsconfig.json');
  try {
    execFileSync(process.execPath, [tsc, '--noEmit', '-p', project], { cwd: root, encoding: 'utf8', stdio: 'pipe' });
  } catch (err) {
    assert.fail(`tsc reported errors:\n${err.stdout}${err.stderr}`);
  }
});
