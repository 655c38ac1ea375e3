'use strict';
// The first-use check of binaries no test here runs: which platforms get it,
// and that it passes the real module and catches one that is off by a bit
// in any slot or that throws.

const test = require('node:test');
const assert = require('node:assert/strict');
const native = require('../../../lib/native');
const js = require('../../../lib/js-engine');
const { needsCheck, nativeDisagrees } = require('../../../lib/self-check');

test('only binaries of platforms the tests never run are checked', () => {
  for (const [platform, checked] of [['linux', false], ['win32', false], ['darwin', true], ['freebsd', true]]) {
    assert.equal(needsCheck(platform), checked, platform);
  }
});

test('the check passes the module and refuses one that differs in one bit or throws', () => {
  assert.equal(nativeDisagrees(native, js), null);
  const off = (slot) => ({
    computeSymbol: (...args) => {
      const record = native.computeSymbol(...args);
      const bits = new BigUint64Array(record.buffer, record.byteOffset, record.length);
      bits[slot] ^= 1n;
      return record;
    },
    emaLast: native.emaLast,
  });
  for (const slot of [0, 3, 12]) assert.match(nativeDisagrees(off(slot), js), /differs from the JavaScript engine/);
  const throwing = { computeSymbol: () => { throw new Error('boom'); }, emaLast: native.emaLast };
  assert.match(nativeDisagrees(throwing, js), /failed on the built-in check series: boom/);
});
