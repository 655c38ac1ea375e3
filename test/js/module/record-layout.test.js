'use strict';
// The shape of the returned record: 16 doubles over a buffer of its own,
// integer slots as exact doubles, and the initial NaN in every slot that
// no rule sets.

const test = require('node:test');
const assert = require('node:assert/strict');
const { SLOT } = require('../support/reference/record');
const { forEachEngine, smoothSeries, params, compute, assertUnsetSlots, slotBits, range, QUIET_NAN_BITS } = require('../support/helpers');

forEachEngine((engine) => {
  function records() {
    const ok = smoothSeries(300);
    const bad = smoothSeries(300);
    bad.close[299] = 0;
    const e = new Float64Array(0);
    return {
      ok: compute(engine, ok, params()),
      short: compute(engine, smoothSeries(100), params()),
      bad: compute(engine, bad, params()),
      empty: engine.computeSymbol(new Int32Array(0), e, e, e, e, params()),
    };
  }

  test('every record is a 16-element Float64Array over its own 128-byte buffer', () => {
    for (const [name, record] of Object.entries(records())) {
      assert.ok(record instanceof Float64Array, name);
      assert.equal(record.length, 16, name);
      assert.equal(record.byteOffset, 0, name);
      assert.equal(record.byteLength, 128, name);
      assert.ok(record.buffer instanceof ArrayBuffer, name);
      assert.equal(record.buffer.byteLength, 128, name);
    }
  });

  test('two calls never share a buffer', () => {
    const s = smoothSeries(300);
    const p = params();
    const a = compute(engine, s, p);
    const b = compute(engine, s, p);
    assert.notEqual(a, b);
    assert.notEqual(a.buffer, b.buffer);
    const before = b[1];
    a[1] = -12345;
    assert.equal(b[1], before, 'writing one record leaves the other unchanged');
    const seen = new Set(Object.values(records()).map((r) => r.buffer));
    assert.equal(seen.size, 4);
  });

  test('slots that no rule sets hold the quiet NaN 0x7FF8000000000000', () => {
    const { ok, short, bad, empty } = records();
    for (const [name, record] of [['short', short], ['bad', bad], ['empty', empty]]) {
      assertUnsetSlots(record, range(1, 13), name);
    }
    // 300 bars are too few for the prior momentum score.
    assert.equal(ok[SLOT.status], 0);
    assertUnsetSlots(ok, [SLOT.momentumPrior], 'ok');
    for (const slot of [SLOT.lastClose, SLOT.momentum, SLOT.rsiDaily, SLOT.adx]) {
      assert.notEqual(slotBits(ok, slot), QUIET_NAN_BITS);
    }
  });

  test('status, last index and bar count are exact integer doubles', () => {
    const { ok, short, bad, empty } = records();
    const expected = [['ok', ok, 0, 300], ['short', short, 1, 100], ['bad', bad, 2, 300], ['empty', empty, 1, 0]];
    for (const [name, record, status, bars] of expected) {
      assert.ok(Object.is(record[SLOT.status], status), name);
      assert.ok(Object.is(record[SLOT.barCount], bars), name);
      assert.ok(Object.is(record[SLOT.lastIndex], bars - 1), name);
    }
    assert.equal(slotBits(ok, SLOT.status), 0n, 'status 0 is +0.0');
  });
});
