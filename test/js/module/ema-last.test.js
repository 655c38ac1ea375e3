'use strict';
// emaLast(values, period): argument checks, period normalisation and the
// recurrence on small series.

const test = require('node:test');
const assert = require('node:assert/strict');
const { emaSeries } = require('../support/reference/record');
const { forEachEngine, seededRandom, INT32_MIN, INT32_MAX } = require('../support/helpers');

const COUNT_MESSAGE = 'emaLast expects 2 arguments';
const TYPE_MESSAGE = 'values must be Float64Array';

function assertTypeError(fn, message) {
  assert.throws(fn, (err) => {
    assert.equal(err.constructor, TypeError);
    assert.equal(err.message, message);
    return true;
  });
}

forEachEngine(({ emaLast }) => {
  test('emaLast rejects bad arguments with a TypeError, the argument count first', () => {
    const ok = Float64Array.of(1, 2, 3);
    const cases = [
      { args: [], message: COUNT_MESSAGE },
      { args: [ok], message: COUNT_MESSAGE },
      { args: [null], message: COUNT_MESSAGE },
      { args: [[1, 2, 3]], message: COUNT_MESSAGE },
      { args: [new Float32Array(4), 3], message: TYPE_MESSAGE },
      { args: [[1, 2, 3], 3], message: TYPE_MESSAGE },
      { args: [null, 3], message: TYPE_MESSAGE },
      { args: [undefined, 3], message: TYPE_MESSAGE },
      { args: [new Int32Array(3), 3], message: TYPE_MESSAGE },
      { args: [new BigInt64Array(3), 3], message: TYPE_MESSAGE },
      { args: [new DataView(new ArrayBuffer(24)), 3], message: TYPE_MESSAGE },
      { args: [new ArrayBuffer(24), 3], message: TYPE_MESSAGE },
      { args: [{ length: 3, 0: 1, 1: 2, 2: 3 }, 3], message: TYPE_MESSAGE },
      // Bad values and a bad period: the type of values is what is reported.
      { args: [new Float32Array(4), 'x', 'extra'], message: TYPE_MESSAGE },
    ];
    for (const { args, message } of cases) {
      assertTypeError(() => emaLast(...args), message);
    }
  });

  test('arguments after the second are ignored', () => {
    const v = Float64Array.of(1, 5, 2, 8);
    assert.equal(emaLast(v, 3, 'extra', null), emaLast(v, 3));
  });

  test('a period that is not positive, or not a number, counts as 1', () => {
    const v = Float64Array.of(4, 9, 1.5, 7.25);
    const asOne = emaLast(v, 1);
    assert.equal(asOne, 7.25);
    for (const period of [0, -5, -0, null, '3', undefined, {}, [], true, NaN, Infinity, -Infinity, INT32_MIN, 3n]) {
      assert.ok(Object.is(emaLast(v, period), asOne), `period ${String(period)}`);
    }
  });

  test('numeric periods are truncated to a 32-bit integer', () => {
    const v = Float64Array.of(3, 1, 4, 1, 5, 9, 2, 6);
    assert.equal(emaLast(v, 3.9), emaLast(v, 3));
    assert.equal(emaLast(v, -2.5), emaLast(v, 1));
    assert.equal(emaLast(v, INT32_MAX), emaSeries(v, v.length, INT32_MAX));
  });

  test('emaLast on small series', () => {
    const cases = [
      { values: [1, 2], period: 3, expected: 1.5 },
      { values: [10, 20, 30], period: 1, expected: 30 },
      { values: [], period: 10, expected: NaN },
      { values: [], period: 0, expected: NaN },
      { values: [3, -0.0], period: 1, expected: 0 },
      { values: [NaN, 5], period: 1, expected: NaN },
      { values: [Infinity, 5], period: 1, expected: NaN },
      { values: [1, -Infinity, 2, 5], period: 1, expected: NaN },
      { values: [2, 4, NaN], period: 1, expected: NaN },
      { values: [2, 4, Infinity], period: 1, expected: Infinity },
      { values: [1, 2, 3, NaN, 5, 6], period: 4, expected: NaN },
    ];
    for (const { values, period, expected } of cases) {
      const got = emaLast(Float64Array.from(values), period);
      assert.ok(Object.is(got, expected), `[${values}] period ${period}: got ${got}, expected ${expected}`);
    }
  });

  test('a single element is returned as it is, for any period', () => {
    for (const x of [7.5, -0.0, 0, -3, NaN, Infinity, -Infinity, 1e-310]) {
      for (const period of [1, 2, 14, 0, -5, INT32_MAX, INT32_MIN]) {
        assert.ok(Object.is(emaLast(Float64Array.of(x), period), x), `${x} period ${period}`);
      }
    }
  });

  test('emaLast folds every element in, seeded with the first', () => {
    const random = seededRandom(11);
    for (const length of [2, 3, 17, 500]) {
      const v = Float64Array.from({ length }, () => 50 + 100 * random());
      for (const period of [1, 2, 5, 20, 200, 1000000]) {
        assert.ok(Object.is(emaLast(v, period), emaSeries(v, v.length, period)), `length ${length} period ${period}`);
      }
    }
  });

  test('a view into a larger buffer is averaged over its own elements only', () => {
    const buffer = new ArrayBuffer(8 * 12);
    const whole = new Float64Array(buffer);
    whole.set([1e9, -1e9, NaN, 2, 4, 8, 16, 32, NaN, Infinity, 5e8, -7]);
    const view = new Float64Array(buffer, 3 * 8, 5); // 2, 4, 8, 16, 32
    const copy = Float64Array.from(view);
    for (const period of [1, 2, 3, 9]) {
      assert.ok(Object.is(emaLast(view, period), emaLast(copy, period)), `period ${period}`);
      assert.ok(Object.is(emaLast(view, period), emaSeries(copy, 5, period)), `period ${period}`);
    }
    assert.equal(emaLast(new Float64Array(buffer, 8 * 12, 0), 3), NaN);
    assert.deepEqual(Array.from(view), [2, 4, 8, 16, 32], 'the input is not written');
  });

  // Subnormal inputs and results keep their exact values: a module built with
  // fast-math would flush them to zero, and on load would switch the whole
  // process (JavaScript arithmetic included) to flushing. Values are built and
  // compared as bit patterns, which flushing arithmetic cannot disturb.
  test('subnormal values are neither read nor returned as zero', () => {
    const fromBits = (bits) => new Float64Array(BigUint64Array.of(bits).buffer)[0];
    const bitsOf = (x) => new BigUint64Array(Float64Array.of(x).buffer)[0];
    const tiny = 1n << 40n; // 2^-1034: subnormal, and halving it is exact
    assert.equal(bitsOf(emaLast(Float64Array.of(fromBits(tiny), fromBits(tiny)), 3)), tiny);
    assert.equal(bitsOf(emaLast(Float64Array.of(0, fromBits(tiny << 1n)), 3)), tiny);
    const operands = Float64Array.of(fromBits(1n << 52n), 2); // smallest normal / 2
    assert.equal(bitsOf(operands[0] / operands[1]), 1n << 51n);
  });
});
