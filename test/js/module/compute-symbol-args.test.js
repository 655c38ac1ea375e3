'use strict';
// computeSymbol argument decoding: the five TypeErrors and their order of
// precedence, ignored extras, and typed-array views.

const test = require('node:test');
const assert = require('node:assert/strict');
const { referenceRecord } = require('../support/reference/record');
const { forEachEngine, randomWalkSeries, params, assertSameRecord, compute, cloneSeries } = require('../support/helpers');

const MSG = {
  count: 'computeSymbol expects 6 arguments',
  dates: 'dates must be Int32Array',
  prices: 'high/low/close/volume must be Float64Array',
  params: 'params must be Int32Array',
  length: 'array length mismatch',
};

const N = 300;
const base = randomWalkSeries(N, 5);
const goodParams = params();

function validArgs() {
  const s = cloneSeries(base);
  return [s.dates, s.high, s.low, s.close, s.volume, Int32Array.from(goodParams)];
}

// Arguments in positional order, with some replaced.
function argsWith(replacements) {
  const args = validArgs();
  for (const [index, value] of Object.entries(replacements)) args[Number(index)] = value;
  return args;
}

function assertTypeError(fn, message, context) {
  assert.throws(fn, (err) => {
    assert.equal(err.constructor, TypeError, context);
    assert.equal(err.message, message, context);
    return true;
  }, context);
}

const shortF64 = () => new Float64Array(N - 1);

forEachEngine((engine) => {
  test('each kind of bad argument is reported with its own message', () => {
    const cases = [
      ['no arguments', [], MSG.count],
      ['five valid arguments', validArgs().slice(0, 5), MSG.count],
      ['five bad arguments', [null, null, null, null, null], MSG.count],
      ['dates as Float64Array', argsWith({ 0: new Float64Array(N) }), MSG.dates],
      ['dates as Uint32Array', argsWith({ 0: new Uint32Array(N) }), MSG.dates],
      ['dates as Int16Array', argsWith({ 0: new Int16Array(N) }), MSG.dates],
      ['dates as a plain array', argsWith({ 0: Array.from(base.dates) }), MSG.dates],
      ['dates as DataView', argsWith({ 0: new DataView(new ArrayBuffer(4 * N)) }), MSG.dates],
      ['dates as Buffer', argsWith({ 0: Buffer.alloc(4 * N) }), MSG.dates],
      ['dates undefined', argsWith({ 0: undefined }), MSG.dates],
      ['high as Float32Array', argsWith({ 1: new Float32Array(N) }), MSG.prices],
      ['low as a plain array', argsWith({ 2: Array.from(base.low) }), MSG.prices],
      ['close as Int32Array', argsWith({ 3: new Int32Array(N) }), MSG.prices],
      ['volume as Float32Array', argsWith({ 4: new Float32Array(N) }), MSG.prices],
      ['volume as BigInt64Array', argsWith({ 4: new BigInt64Array(N) }), MSG.prices],
      ['volume null', argsWith({ 4: null }), MSG.prices],
      ['params of 8 elements', argsWith({ 5: goodParams.slice(0, 8) }), MSG.params],
      ['params empty', argsWith({ 5: new Int32Array(0) }), MSG.params],
      ['params as Uint32Array', argsWith({ 5: Uint32Array.from(goodParams) }), MSG.params],
      ['params as Float64Array', argsWith({ 5: Float64Array.from(goodParams) }), MSG.params],
      ['params as a plain array', argsWith({ 5: Array.from(goodParams) }), MSG.params],
      ['high one element short', argsWith({ 1: shortF64() }), MSG.length],
      ['low one element short', argsWith({ 2: shortF64() }), MSG.length],
      ['close one element short', argsWith({ 3: shortF64() }), MSG.length],
      ['volume one element short', argsWith({ 4: shortF64() }), MSG.length],
      ['volume empty', argsWith({ 4: new Float64Array(0) }), MSG.length],
    ];
    for (const [name, args, message] of cases) {
      assertTypeError(() => engine.computeSymbol(...args), message, name);
    }
  });

  test('the first failing check decides the message', () => {
    const cases = [
      ['dates wrong, everything else wrong too',
        [new Float64Array(N), null, [], 'x', new Float32Array(1), new Int32Array(2)], MSG.dates],
      ['dates Uint32Array, prices and params wrong', [new Uint32Array(N), 1, 2, 3, 4, 5], MSG.dates],
      ['high fine, low wrong, params wrong, close short',
        argsWith({ 2: new Float32Array(N), 3: shortF64(), 5: new Int32Array(3) }), MSG.prices],
      ['only the last price array wrong, params wrong', argsWith({ 4: [], 5: null }), MSG.prices],
      ['params too short and a price array too short', argsWith({ 3: shortF64(), 5: new Int32Array(8) }), MSG.params],
      ['params wrong type and every price array too short',
        argsWith({ 1: shortF64(), 2: shortF64(), 3: shortF64(), 4: shortF64(), 5: new Uint8Array(9) }), MSG.params],
      ['five arguments, the first of them wrong', [null, null, null, null, null], MSG.count],
    ];
    for (const [name, args, message] of cases) {
      assertTypeError(() => engine.computeSymbol(...args), message, name);
    }
  });

  test('a seventh argument is ignored', () => {
    const args = validArgs();
    const expected = engine.computeSymbol(...args);
    for (const extra of [null, 'extra', new Int32Array(9), {}]) {
      assertSameRecord(engine.computeSymbol(...args, extra), expected, `with ${String(extra)}`);
    }
    assertSameRecord(engine.computeSymbol(...args, 1, 2, 3), expected, 'with three extras');
  });

  test('values inside the arrays never raise a TypeError', () => {
    const args = validArgs();
    args[1].fill(NaN);
    args[3].fill(-Infinity);
    args[0].fill(-1);
    args[5].fill(-2147483648);
    const record = engine.computeSymbol(...args);
    assert.ok(record instanceof Float64Array);
  });

  test('dates shorter than the price arrays set the bar count; later elements have no effect', () => {
    const s = cloneSeries(base);
    const n = 280;
    const dates = s.dates.slice(0, n);
    const trimmed = { dates, high: s.high.slice(0, n), low: s.low.slice(0, n), close: s.close.slice(0, n), volume: s.volume.slice(0, n) };
    const expected = compute(engine, trimmed, goodParams);
    assert.equal(expected[15], n);
    assertSameRecord(expected, referenceRecord(trimmed.dates, trimmed.high, trimmed.low, trimmed.close, trimmed.volume, goodParams));

    // Longer price arrays whose extra elements would change every slot if read.
    const poison = [0, -1, NaN, 1e308, -Infinity];
    for (const value of poison) {
      const longer = (a, extra) => { const out = new Float64Array(a.length + extra).fill(value); out.set(a); return out; };
      const record = engine.computeSymbol(dates, longer(trimmed.high, 1), longer(trimmed.low, 2), longer(trimmed.close, 1),
        longer(trimmed.volume, 40), goodParams);
      assertSameRecord(record, expected, `extra elements ${value}`);
    }
  });

  test('params: elements from index 9 on are ignored', () => {
    const s = cloneSeries(base);
    const expected = compute(engine, s, goodParams);
    const twelve = new Int32Array(12);
    twelve.set(goodParams);
    for (const fill of [0, -1, 2147483647, -2147483648, 7]) {
      twelve.fill(fill, 9);
      assertSameRecord(compute(engine, s, twelve), expected, `fill ${fill}`);
    }
  });

  test('typed-array views with byte offsets read their own elements', () => {
    const s = cloneSeries(base);
    const expected = compute(engine, s, goodParams);

    // Each array is placed in the middle of a larger buffer whose other
    // elements hold values that would change the record if they were read.
    function embedF64(a, before, after) {
      const buffer = new ArrayBuffer(8 * (before + a.length + after));
      new Float64Array(buffer).fill(-1);
      const view = new Float64Array(buffer, 8 * before, a.length);
      view.set(a);
      return view;
    }
    function embedI32(a, before, after) {
      const buffer = new ArrayBuffer(4 * (before + a.length + after));
      new Int32Array(buffer).fill(-7);
      const view = new Int32Array(buffer, 4 * before, a.length);
      view.set(a);
      return view;
    }
    const dates = embedI32(s.dates, 3, 5);
    const prm = embedI32(goodParams, 1, 4);
    assert.equal(dates.byteOffset, 12);
    const record = engine.computeSymbol(dates, embedF64(s.high, 1, 2), embedF64(s.low, 2, 0), embedF64(s.close, 5, 1),
      embedF64(s.volume, 7, 7), prm);
    assertSameRecord(record, expected);

    // Several views sharing one buffer.
    const shared = new ArrayBuffer(8 * 4 * N + 16);
    const views = [0, 1, 2, 3].map((k) => new Float64Array(shared, 16 + 8 * N * k, N));
    views[0].set(s.high); views[1].set(s.low); views[2].set(s.close); views[3].set(s.volume);
    assertSameRecord(engine.computeSymbol(s.dates, ...views, goodParams), expected, 'shared buffer');
  });

  test('computeSymbol does not write its inputs', () => {
    const args = validArgs();
    const copies = args.map((a) => a.slice());
    engine.computeSymbol(...args);
    args.forEach((a, k) => assert.deepEqual(a, copies[k], `argument ${k}`));
  });
});
