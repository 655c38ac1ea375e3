'use strict';
// scanRows, the screener's fast path for bar files, from the compiled fast
// row reader (velmorant_rows.node): it is exported on that module's object,
// so every malformed call is a TypeError, never a read or write outside the
// arrays given.

const test = require('node:test');
const assert = require('node:assert/strict');
const rows = require('../../../lib/native-rows');

const ROLES = Uint8Array.of(1, 2, 3, 4, 5, 7); // Date, Open, High, Low, Close, Volume
const PLAN = Int32Array.of(6, 6, 44, 0, 0, 20991231);

function columns(n) {
  return {
    lines: new Int32Array(n), dates: new Int32Array(n), ids: null, open: new Float64Array(n),
    high: new Float64Array(n), low: new Float64Array(n), close: new Float64Array(n), volume: new Float64Array(n),
  };
}

function call(over = {}) {
  const text = Buffer.from('2024-01-02,1,2,0.5,1.5,10\n2024-01-03,1,2,0.5,1.5,11\n');
  const c = { ...columns(4), ...over.columns };
  const a = {
    bytes: text, from: 0, to: text.length, roles: ROLES, plan: PLAN, state: new Int32Array(5), ticker: new Uint8Array(0),
    ...over,
  };
  return [a, () => rows.scanRows(a.bytes, a.from, a.to, a.roles, a.plan, a.state, a.ticker, c.lines, c.dates, c.ids,
    c.open, c.high, c.low, c.close, c.volume)];
}

test('a well-formed call reads the rows and says where it stopped', () => {
  const [a, run] = call();
  a.state[1] = 1;
  assert.equal(run(), a.bytes.length);
  assert.deepEqual(Array.from(a.state), [2, 3, 0, 0, 0]);
});

test('malformed calls are TypeErrors', () => {
  const shared = new ArrayBuffer(256);
  const bytes = new Uint8Array(shared, 0, 64);
  bytes.set(Buffer.from('2024-01-02,1,2,0.5,1.5,10\n'));
  const cases = [
    ['too few arguments', () => rows.scanRows(Buffer.alloc(1), 0, 1)],
    ['bytes not a Uint8Array', call({ bytes: 'text' })[1]],
    ['from past to', call({ from: 10, to: 5 })[1]],
    ['to past the bytes', call({ to: 1e9 })[1]],
    ['a fractional offset', call({ from: 0.5 })[1]],
    ['a negative offset', call({ from: -1 })[1]],
    ['an unknown role', call({ roles: Uint8Array.of(1, 2, 3, 4, 5, 200) })[1]],
    ['a short plan', call({ plan: new Int32Array(2) })[1]],
    ['a short state', call({ state: new Int32Array(2) })[1]],
    ['rows beyond the columns', call({ state: Int32Array.of(9, 0, 0, 0, 0) })[1]],
    ['a ticker length beyond the ticker', call({ state: Int32Array.of(0, 0, 0, 5, 0) })[1]],
    ['a ticker column without symbol ids', call({ roles: Uint8Array.of(8, 1, 3, 4, 5, 7) })[1]],
    ['a column of the wrong type', call({ columns: { high: new Int32Array(4) } })[1]],
    ['a column sharing the bytes', call({ bytes, to: 26, columns: { dates: new Int32Array(shared, 16, 4) } })[1]],
  ];
  for (const [what, run] of cases) assert.throws(run, TypeError, what);
});

test('a detached column or byte array is empty, never read', () => {
  const own = new Uint8Array(Buffer.from('2024-01-02,1,2,0.5,1.5,10\n'));
  const [a, run] = call({ bytes: own, to: own.length });
  structuredClone(a.bytes.buffer, { transfer: [a.bytes.buffer] });
  assert.equal(a.bytes.length, 0);
  assert.throws(run, TypeError, 'offsets into detached bytes');
  const c = columns(4);
  structuredClone(c.close.buffer, { transfer: [c.close.buffer] });
  assert.throws(call({ columns: c })[1], TypeError);
});
