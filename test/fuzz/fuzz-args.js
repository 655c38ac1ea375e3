#!/usr/bin/env node
'use strict';
// Calls computeSymbol, emaLast and version with random argument lists, many
// of them hostile, and checks every outcome:
//
//   - the call returns a well-formed result, or throws one of the module's
//     TypeErrors with exactly the message its arguments call for (or, in a
//     build whose period-series allocations are made to fail, the
//     out-of-memory Error);
//   - for arguments that pass validation, the record equals the plain
//     JavaScript model in test/js/support/reference/record.js slot by slot (any NaN
//     matches any NaN, +0 and -0 differ), and emaLast equals the model's EMA;
//   - the input arrays are never written, and every record has a buffer of
//     its own.
//
// Arguments come from every JavaScript value type and every typed-array kind,
// over plain, shared, resizable and growable buffers, at offsets that are
// not 16-byte aligned, as views into one shared buffer, after the buffer was
// detached or shrunk under the view, behind Proxy objects, with tampered
// prototypes and own properties, next to objects whose valueOf throws; bar
// counts from 0 to very long; price arrays shorter and longer than dates;
// parameter vectors with extreme values.
//
//   node test/fuzz/fuzz-args.js [--seed N] [--count N] [--seconds S]
//                               [--max-bars N] [--case K] [--quiet]
//                               [--engine native|js]
//
// --engine js fuzzes the JavaScript engine (lib/js-engine) instead of the
// native module; both must behave identically.
//
// The run stops after --count calls or --seconds seconds, whichever comes
// first (defaults: 20000 calls, 60 seconds). Each call draws from its own
// generator seeded with (seed, call number), so "--seed S --case K" replays
// exactly call K of a run with seed S. The exit status is 0 when every call
// behaved, 1 otherwise.
//
// With VELMORANT_TEST_FAIL_PERIOD_ALLOC set and a build that honours it
// (build/Check, build/Asan), every heap growth of the weekly and monthly
// closes fails. The fuzzer notices this at start-up and then expects the
// out-of-memory Error from exactly the calls that pass the history gate and
// whose close series outgrow their inline buffers, and a record from all
// others.

const ENGINE_PATHS = Object.freeze({
  native: '../../lib/native',
  js: '../../lib/js-engine',
});
const { referenceRecord, emaSeries, periodCloses, SLOT, RECORD_SLOTS } = require('../js/support/reference/record');
const { seededRandom, INT32_MIN, INT32_MAX, QUIET_NAN_BITS } = require('../js/support/helpers');

const MESSAGES = Object.freeze({
  symbolCount: 'computeSymbol expects 6 arguments',
  dates: 'dates must be Int32Array',
  prices: 'high/low/close/volume must be Float64Array',
  params: 'params must be Int32Array',
  length: 'array length mismatch',
  emaCount: 'emaLast expects 2 arguments',
  values: 'values must be Float64Array',
});
const OUT_OF_MEMORY = /out of memory/;

// Room in the weekly and monthly close series before they need the heap
// (WeeklyCloses and MonthlyCloses in calendar/period_closes.h); the room
// reserved before the scan is n / 4 + 2 and n / 18 + 2 elements.
const WEEKLY_INLINE = 1024;
const MONTHLY_INLINE = 512;

// ---------------------------------------------------------------------------
// What a value really is, read through the typed-array intrinsics so that
// Proxies, own properties and swapped prototypes cannot mislead the oracle.

const TypedArrayPrototype = Object.getPrototypeOf(Int8Array.prototype);
const intrinsic = (key) => Object.getOwnPropertyDescriptor(TypedArrayPrototype, key).get;
const taName = intrinsic(Symbol.toStringTag);
const taLength = intrinsic('length');
const taBuffer = intrinsic('buffer');
const taByteOffset = intrinsic('byteOffset');

// The element type name of a typed array ("Float64Array"), else undefined.
function kindOf(value) {
  return taName.call(value);
}

const KINDS = [
  Int8Array, Uint8Array, Uint8ClampedArray, Int16Array, Uint16Array, Int32Array, Uint32Array,
  Float32Array, Float64Array, BigInt64Array, BigUint64Array,
];

// A private copy of a typed array's current elements, as a plain array of
// the given constructor. Views over a detached buffer, or out of bounds of a
// shrunk one, have no elements.
function snapshot(view, Ctor) {
  const length = taLength.call(view);
  if (length === 0) return new Ctor(0);
  const bytes = new Uint8Array(taBuffer.call(view), taByteOffset.call(view), length * Ctor.BYTES_PER_ELEMENT);
  const copy = new Uint8Array(bytes.length);
  copy.set(bytes);
  return new Ctor(copy.buffer);
}

function sameBytes(a, b) {
  if (a.byteLength !== b.byteLength) return false;
  const x = new Uint8Array(a.buffer, a.byteOffset, a.byteLength);
  const y = new Uint8Array(b.buffer, b.byteOffset, b.byteLength);
  for (let i = 0; i < x.length; i++) if (x[i] !== y[i]) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Random sources.

// One generator per call, from the run's seed and the call number.
function caseRandom(seed, index) {
  let h = (Math.imul(seed >>> 0, 0x9e3779b1) ^ Math.imul(index + 1, 0x85ebca77)) >>> 0;
  h = Math.imul(h ^ (h >>> 16), 0x7feb352d) >>> 0;
  h = Math.imul(h ^ (h >>> 15), 0x846ca68b) >>> 0;
  const r = seededRandom((h ^ (h >>> 16)) >>> 0);
  r.chance = (p) => r() < p;
  return r;
}

function doubleFromBits(hi, lo) {
  const view = new DataView(new ArrayBuffer(8));
  view.setUint32(0, hi);
  view.setUint32(4, lo);
  return view.getFloat64(0);
}

const SPECIAL_DOUBLES = [
  NaN, -NaN, Infinity, -Infinity, 0, -0, -1, -1e-300, 1e-300, 5e-324, -5e-324, 1e300, -1e300,
  Number.MAX_VALUE, -Number.MAX_VALUE, 2.2250738585072014e-308,
  doubleFromBits(0x7ff00000, 1), // signalling NaN
  doubleFromBits(0xfff80000, 0x12345), // negative quiet NaN with a payload
];

const ODD_DATES = [
  0, -1, 1, 101, 10000, -100, 20231301, 20230100, 20230132, 20230001, 99999999, 19000229, 20000229,
  -20230115, -20231301, INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 2147483600,
];

function sprinkle(array, r, count, value) {
  if (array.length === 0) return;
  for (let k = 0; k < count; k++) array[r.int(0, array.length - 1)] = value();
}

// ---------------------------------------------------------------------------
// Dates, kept as year, month, day and weekday while walking forward.

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
function daysIn(y, m) {
  if (m !== 2) return MONTH_DAYS[m - 1];
  return (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0 ? 29 : 28;
}

class DateWalk {
  constructor(y, m, d) {
    this.y = y;
    this.m = m;
    this.d = Math.min(d, daysIn(y, m));
    this.weekday = new Date(Date.UTC(y, m - 1, this.d)).getUTCDay();
  }

  value() {
    return this.y * 10000 + this.m * 100 + this.d;
  }

  days(count) {
    for (let k = 0; k < count; k++) {
      this.weekday = (this.weekday + 1) % 7;
      if (++this.d > daysIn(this.y, this.m)) {
        this.d = 1;
        if (++this.m > 12) {
          this.m = 1;
          this.y++;
        }
      }
    }
  }

  weekday1() {
    do this.days(1); while (this.weekday === 0 || this.weekday === 6);
  }

  months(count, day) {
    for (let k = 0; k < count; k++) {
      if (++this.m > 12) {
        this.m = 1;
        this.y++;
      }
    }
    this.d = Math.min(day, daysIn(this.y, this.m));
  }
}

const DATE_PATTERNS = [
  'weekdays', 'weekdays', 'weekdays', 'weekdays', 'daily', 'weekly', 'monthly', 'gaps', 'constant',
  'descending', 'random', 'near-dates', 'fill-weekly', 'fill-monthly',
];

function makeDates(r, n, trace) {
  const dates = new Int32Array(n);
  const pattern = r.pick(DATE_PATTERNS);
  const walk = new DateWalk(r.int(1900, 2090), r.int(1, 12), r.int(1, 28));
  const monthDay = walk.d;
  // 'fill-weekly' and 'fill-monthly': periods one after the other until a
  // series is just short of, at, or just past its inline buffer, then daily
  // bars that stay in the last period or open new ones.
  const fill = pattern === 'fill-weekly' ? r.int(WEEKLY_INLINE - 3, WEEKLY_INLINE + 2)
    : pattern === 'fill-monthly' ? r.int(MONTHLY_INLINE - 3, MONTHLY_INLINE + 2) : 0;
  for (let i = 0; i < n; i++) {
    switch (pattern) {
      case 'weekdays': walk.weekday1(); break;
      case 'daily': walk.days(1); break;
      case 'weekly': walk.days(7); break;
      case 'monthly': walk.months(1, monthDay); break;
      case 'fill-weekly': walk.days(i < fill ? 7 : 1); break;
      case 'fill-monthly': if (i < fill) walk.months(1, 1); else walk.days(1); break;
      case 'gaps': walk.days(r.int(1, 40)); break;
      case 'descending': case 'constant': break;
      default: break;
    }
    if (pattern === 'random') dates[i] = r.int(INT32_MIN, INT32_MAX);
    else if (pattern === 'near-dates') dates[i] = r.int(1900, 2100) * 10000 + r.int(0, 99) * 100 + r.int(0, 99);
    else dates[i] = walk.value();
  }
  if (pattern === 'descending') {
    const start = new DateWalk(r.int(1900, 2090), r.int(1, 12), r.int(1, 28));
    for (let i = n - 1; i >= 0; i--) {
      start.weekday1();
      dates[i] = start.value();
    }
  }
  const odd = r.chance(0.25) ? r.int(1, 8) : 0;
  sprinkle(dates, r, odd, () => r.pick(ODD_DATES));
  trace.push(`dates: ${pattern}${fill ? ` (${fill} periods first)` : ''}${odd ? `, ${odd} odd values` : ''}`);
  return dates;
}

const PRICE_SHAPES = ['walk', 'walk', 'walk', 'walk', 'flat', 'tiny', 'huge', 'jumpy'];

function makePrices(r, n, trace) {
  const high = new Float64Array(n);
  const low = new Float64Array(n);
  const close = new Float64Array(n);
  const volume = new Float64Array(n);
  const shape = r.pick(PRICE_SHAPES);
  const scale = shape === 'tiny' ? 1e-300 : shape === 'huge' ? 1e295 : 1;
  let price = 5 + 200 * r();
  for (let i = 0; i < n; i++) {
    if (shape === 'flat') price = 20;
    else if (shape === 'jumpy') price = 0.5 + 1000 * r();
    else price *= 1 + (r() - 0.5) * 0.06;
    if (price < 0.01) price = 0.01 + r();
    const c = Math.round(price * 100) / 100;
    close[i] = c * scale;
    high[i] = c * (1 + 0.03 * r()) * scale;
    low[i] = c * (1 - 0.03 * r()) * scale;
    volume[i] = Math.round(1e5 + 5e6 * r());
  }
  const special = () => r.pick(SPECIAL_DOUBLES);
  if (r.chance(0.2)) sprinkle(close, r, r.int(1, 4), special);
  if (r.chance(0.1)) sprinkle(close, r, 1, () => r.pick([0, -0, -2.5]));
  if (r.chance(0.15)) sprinkle(high, r, r.int(1, 4), special);
  if (r.chance(0.15)) sprinkle(low, r, r.int(1, 4), special);
  if (r.chance(0.1)) sprinkle(volume, r, r.int(1, 4), special);
  if (r.chance(0.03)) high.fill(NaN);
  if (r.chance(0.03)) { const t = high.slice(); high.set(low); low.set(t); }
  trace.push(`prices: ${shape}`);
  return { high, low, close, volume };
}

function barCount(r, maxBars) {
  const roll = r();
  let n;
  if (roll < 0.08) n = r.pick([0, 1, 2, 3, 14, 15, 64]);
  else if (roll < 0.22) n = r.pick([252, 253, 254, 315, 316, 317]);
  else if (roll < 0.78) n = r.int(253, 1200);
  else if (roll < 0.93) n = r.int(1200, 4000);
  else if (roll < 0.995) n = r.int(4000, 13000);
  else n = r.int(100000, Math.max(100000, maxBars));
  return Math.min(n, maxBars);
}

function paramValue(r, n) {
  return r.pick([
    0, 1, 2, -1, -5, 3, 14, 50, 63, 150, 200, 252, 253, 316, n - 1, n, n + 1, 2 * n,
    INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, -1000000000, 1000000000,
    r.int(1, Math.max(1, n)), r.int(1, 60), r.int(-n - 1, -1), r.int(INT32_MIN, INT32_MAX),
  ]);
}

const USUAL_PARAMS = [
  [253, 63, 253, 50, 50, 150, 200, 14, 14],
  [253, 63, 253, 20, 10, 50, 200, 14, 14],
  [126, 126, 63, 63, 12, 26, 100, 7, 28],
];

function makeParams(r, n) {
  const length = r.chance(0.85) ? 9 : r.int(9, 16);
  const values = new Int32Array(length);
  values.set(r.pick(USUAL_PARAMS));
  const mode = r();
  for (let k = 0; k < length; k++) {
    if (k >= 9) values[k] = r.int(INT32_MIN, INT32_MAX);
    else if (mode < 0.3) continue;
    else if (mode < 0.7 && !r.chance(0.3)) continue;
    else values[k] = paramValue(r, n);
  }
  // The look-back window mostly lets a history reach the success path.
  if (r.chance(0.6)) values[0] = r.int(-300, Math.max(0, Math.min(n, 400)));
  return values;
}

// ---------------------------------------------------------------------------
// Typed arrays over every kind of storage. `values` is a plain typed array
// of the same kind holding the intended contents; `trace` collects a
// description for the failure report.

const STORAGES = [
  'plain', 'plain', 'plain', 'offset', 'offset', 'shared', 'resizable', 'tracking', 'growable',
  'subclass', 'pooled', 'aliased',
];

function bufferFor(storage, bytes, r) {
  switch (storage) {
    case 'shared': return new SharedArrayBuffer(bytes);
    case 'resizable':
    case 'tracking': return new ArrayBuffer(bytes, { maxByteLength: bytes + 8 * r.int(0, 64) });
    case 'growable': return new SharedArrayBuffer(bytes, { maxByteLength: bytes + 8 * r.int(0, 64) });
    default: return new ArrayBuffer(bytes);
  }
}

// Views into one buffer for a whole call: every array of the call may share it.
class Arena {
  constructor(r) {
    this.shared = r.chance(0.5);
    this.members = [];
  }
}

function placeInArena(arena, Ctor, values) {
  arena.members.push({ Ctor, values });
  return arena.members.length - 1;
}

function buildArena(arena, r) {
  let bytes = 0;
  const offsets = [];
  for (const member of arena.members) {
    // Gaps of one to four doubles: views land on odd multiples of 8 too.
    bytes = 8 * Math.ceil(bytes / 8) + 8 * r.int(1, 4);
    offsets.push(bytes);
    bytes += member.values.byteLength;
  }
  const buffer = arena.shared ? new SharedArrayBuffer(bytes + 8) : new ArrayBuffer(bytes + 8);
  return arena.members.map((member, k) => {
    const view = new member.Ctor(buffer, offsets[k], member.values.length);
    view.set(member.values);
    return view;
  });
}

class Float64Subclass extends Float64Array {}
class Int32Subclass extends Int32Array {}

function makeView(r, values, trace, label) {
  const Ctor = values.constructor;
  const size = Ctor.BYTES_PER_ELEMENT;
  const storage = r.pick(STORAGES);
  let view;
  switch (storage) {
    case 'offset': {
      // An odd number of elements in: for doubles, not 16-byte aligned.
      const lead = 2 * r.int(0, 8) + 1;
      const buffer = new ArrayBuffer(size * (lead + values.length + r.int(0, 3)));
      view = new Ctor(buffer, size * lead, values.length);
      break;
    }
    case 'shared':
    case 'resizable': {
      const lead = r.int(0, 3);
      const buffer = bufferFor(storage, size * (lead + values.length), r);
      view = new Ctor(buffer, size * lead, values.length);
      break;
    }
    case 'tracking':
    case 'growable': {
      const buffer = bufferFor(storage, size * values.length, r);
      view = new Ctor(buffer);
      break;
    }
    case 'subclass':
      if (Ctor === Float64Array) view = new Float64Subclass(values.length);
      else if (Ctor === Int32Array) view = new Int32Subclass(values.length);
      else view = new Ctor(values.length);
      break;
    case 'pooled': {
      // A view into a Buffer from Node's shared allocation pool.
      const raw = Buffer.allocUnsafe(size * (values.length + 1));
      if (raw.buffer.byteLength > raw.byteLength) POOLS.add(raw.buffer);
      const start = raw.byteOffset % size === 0 ? raw.byteOffset : raw.byteOffset + size - (raw.byteOffset % size);
      if (start + size * values.length <= raw.byteOffset + raw.byteLength) {
        view = new Ctor(raw.buffer, start, values.length);
      } else {
        view = new Ctor(values.length);
      }
      break;
    }
    default:
      view = new Ctor(values.length);
      break;
  }
  view.set(values);
  trace.push(`${label}: ${Ctor.name}[${values.length}] ${storage}`);
  return view;
}

// The ArrayBuffers of Node's Buffer pool that views were made in. They stay
// attached: the pool serves every later small Buffer of the process, and
// Node 22 refuses to transfer it (a DataCloneError).
const POOLS = new WeakSet();

// Whether an ArrayBuffer was detached (its contents transferred away).
function isDetached(buffer) {
  if (buffer instanceof SharedArrayBuffer) return false;
  try {
    new Uint8Array(buffer, 0, 0);
    return false;
  } catch {
    return true;
  }
}

// Changes made to a view after it was filled: a detached or shrunk buffer,
// a grown one, an own length property, a swapped prototype.
function spoil(r, view, trace, label) {
  const roll = r();
  const buffer = taBuffer.call(view);
  if (roll < 0.3 && !(buffer instanceof SharedArrayBuffer) && !POOLS.has(buffer) && !isDetached(buffer)) {
    structuredClone(buffer, { transfer: [buffer] });
    trace.push(`${label}: buffer detached`);
  } else if (roll < 0.5 && buffer.resizable && !isDetached(buffer)) {
    const smaller = Math.max(0, buffer.byteLength - 8 * r.int(1, 40));
    buffer.resize(smaller);
    trace.push(`${label}: buffer shrunk to ${smaller} bytes`);
  } else if (roll < 0.6 && buffer.growable) {
    buffer.grow(buffer.maxByteLength);
    trace.push(`${label}: buffer grown to ${buffer.maxByteLength} bytes`);
  } else if (roll < 0.8) {
    Object.defineProperty(view, 'length', { value: r.int(0, 1e6), configurable: true });
    trace.push(`${label}: own length property`);
  } else {
    Object.setPrototypeOf(view, r.pick([Int32Array.prototype, Float64Array.prototype, Object.prototype, null]));
    trace.push(`${label}: prototype swapped`);
  }
}

// ---------------------------------------------------------------------------
// Values of every other type.

function throwingObject() {
  const fail = () => { throw new Error('a user callback ran during a native call'); };
  return {
    valueOf: fail,
    toString: fail,
    [Symbol.toPrimitive]: fail,
    get length() { return fail(); },
  };
}

function trapEverything(target) {
  const fail = () => { throw new Error('a Proxy trap ran during a native call'); };
  return new Proxy(target, {
    get: fail, has: fail, ownKeys: fail, getPrototypeOf: fail, getOwnPropertyDescriptor: fail,
    set: fail, defineProperty: fail, deleteProperty: fail, apply: fail, construct: fail,
  });
}

function anyTypedArray(r, trace, label) {
  const Ctor = r.pick(KINDS);
  const n = r.pick([0, 1, 9, 16, 300, r.int(0, 2000)]);
  const values = new Ctor(n);
  if (Ctor === BigInt64Array || Ctor === BigUint64Array) values.fill(7n);
  else values.fill(Ctor === Int32Array ? 20200102 : 11);
  return makeView(r, values, trace, label);
}

function anyValue(r, trace, label) {
  const factories = [
    () => undefined, () => null, () => true, () => false,
    () => r.pick([0, -0, NaN, Infinity, -Infinity, 1, -1, 3.5, 14, 2 ** 31, -(2 ** 31) - 1, 2 ** 32 + 5, 2 ** 53, Number.MAX_VALUE, Number.MIN_VALUE]),
    () => r.pick([0n, 3n, -(2n ** 64n)]),
    () => r.pick(['', '14', 'abc', '\u0000'.repeat(3)]),
    () => Symbol('value'),
    () => function plain() {}, () => () => 1, () => class Thing {},
    () => ({}), () => Object.create(null), () => [], () => [1, 2, 3], () => new Array(400).fill(20200101),
    () => ({ length: 300, 0: 1 }),
    () => new Date(0), () => /x/g, () => new Map(), () => new Set(), () => new WeakMap(), () => Promise.resolve(1),
    () => new Error('value'), () => new Number(14), () => new String('14'), () => new Boolean(true), () => Object(3n),
    () => new ArrayBuffer(r.int(0, 128)), () => new SharedArrayBuffer(64), () => new DataView(new ArrayBuffer(64), 8),
    () => Buffer.alloc(r.int(0, 64)),
    () => throwingObject(),
    () => trapEverything({}),
    () => trapEverything(new Float64Array(300)),
    () => trapEverything(new Int32Array(300)),
    () => new Proxy(new Float64Array(300), {}),
    () => new Proxy(new Int32Array(300), {}),
    () => { const p = Proxy.revocable(new Float64Array(4), {}); p.revoke(); return p.proxy; },
    () => new WeakRef({}), () => globalThis,
    () => anyTypedArray(r, trace, label),
    () => anyTypedArray(r, trace, label),
  ];
  const value = r.pick(factories)();
  if (kindOf(value) === undefined) trace.push(`${label}: ${describeValue(value)}`);
  return value;
}

function describeValue(value) {
  if (value === null) return 'null';
  const type = typeof value;
  if (type === 'symbol') return 'symbol';
  if (type === 'bigint') return `${value}n`;
  if (type === 'number') return Object.is(value, -0) ? '-0' : String(value);
  if (type === 'string') return JSON.stringify(value);
  if (type === 'object' || type === 'function') {
    let name = 'object';
    try { name = Object.prototype.toString.call(value); } catch { name = 'Proxy (trapping)'; }
    return `${type} ${name}`;
  }
  return String(value);
}

// ---------------------------------------------------------------------------
// One call of each kind: build the arguments, predict the outcome, call,
// compare. Each returns a short outcome label for the statistics, or throws
// a Failure.

class Failure extends Error {}

function fail(message, trace) {
  throw new Failure(`${message}\n  arguments:\n    ${trace.join('\n    ')}`);
}

function checkThrown(err, expected, trace) {
  if (expected.error === 'oom') {
    if (!(err instanceof Error) || err instanceof TypeError || !OUT_OF_MEMORY.test(err.message)) {
      fail(`expected an out-of-memory Error, got ${describeError(err)}`, trace);
    }
    return;
  }
  if (!(err instanceof TypeError) || err.constructor !== TypeError) {
    fail(`expected TypeError "${expected.error}", got ${describeError(err)}`, trace);
  }
  if (err.message !== expected.error) fail(`expected TypeError "${expected.error}", got "${err.message}"`, trace);
}

function describeError(err) {
  if (err instanceof Error) return `${err.constructor && err.constructor.name}: ${err.message}`;
  return `a thrown ${describeValue(err)}`;
}

function slotBits(record, k) {
  return new DataView(record.buffer).getBigUint64(8 * k, true);
}

function checkRecord(record, expected, context) {
  const { trace, state } = context;
  if (kindOf(record) !== 'Float64Array') fail(`result is not a Float64Array: ${describeValue(record)}`, trace);
  if (record.length !== RECORD_SLOTS || record.byteOffset !== 0) fail('record is not 16 slots at offset 0', trace);
  const buffer = record.buffer;
  if (!(buffer instanceof ArrayBuffer) || buffer.byteLength !== 128 || buffer.resizable) {
    fail('record buffer is not a plain 128-byte ArrayBuffer', trace);
  }
  if (state.lastRecordBuffer === buffer) fail('two records share one buffer', trace);
  state.lastRecordBuffer = buffer;
  const diffs = [];
  for (let k = 0; k < RECORD_SLOTS; k++) {
    if (expected.skip.includes(k)) continue;
    if (!Object.is(record[k], expected.record[k])) diffs.push(`slot ${k}: got ${record[k]}, expected ${expected.record[k]}`);
  }
  if (record[SLOT.status] !== 0) {
    for (let k = 1; k <= 13; k++) {
      if (slotBits(record, k) !== QUIET_NAN_BITS) diffs.push(`slot ${k} is not the initial NaN with status ${record[0]}`);
    }
  }
  if (diffs.length > 0) fail(`record differs from the model:\n    ${diffs.join('\n    ')}`, trace);
}

// What computeSymbol must do with these arguments, following its order of
// validation.
function predictComputeSymbol(args) {
  if (args.length < 6) return { error: MESSAGES.symbolCount };
  if (kindOf(args[0]) !== 'Int32Array') return { error: MESSAGES.dates };
  for (let k = 1; k <= 4; k++) if (kindOf(args[k]) !== 'Float64Array') return { error: MESSAGES.prices };
  if (kindOf(args[5]) !== 'Int32Array' || taLength.call(args[5]) < 9) return { error: MESSAGES.params };
  const n = taLength.call(args[0]);
  for (let k = 1; k <= 4; k++) if (taLength.call(args[k]) < n) return { error: MESSAGES.length };
  const dates = snapshot(args[0], Int32Array);
  const prices = [1, 2, 3, 4].map((k) => snapshot(args[k], Float64Array));
  const params = snapshot(args[5], Int32Array);
  const record = referenceRecord(dates, prices[0], prices[1], prices[2], prices[3], params);
  // Left open: the highest-high index when n - highWindow does not fit in
  // 32 bits, and week numbers of dates with a negative month or day.
  const skip = [];
  if (n - params[2] > INT32_MAX) skip.push(SLOT.highMaxIndex);
  if (dates.some((d) => d < 0)) skip.push(SLOT.rsiWeekly);
  return { record, skip, inputs: [dates, ...prices, params] };
}

// With every heap growth refused, whether a call that passes the history
// gate must fail: when the reservation or the final length of either series
// exceeds its inline room (a series only grows when it appends to a full
// buffer). Unknown (null) when a date has a negative month or day, whose
// week numbers are left open.
function needsHeap(expected) {
  const [dates, , , close] = expected.inputs;
  if (dates.some((d) => d < 0)) return null;
  const n = dates.length;
  const { weekly, monthly } = periodCloses(dates, close, n);
  return Math.max(Math.trunc(n / 4) + 2, weekly.length) > WEEKLY_INLINE ||
    Math.max(Math.trunc(n / 18) + 2, monthly.length) > MONTHLY_INLINE;
}

function callComputeSymbol(args, context) {
  const expected = predictComputeSymbol(args);
  const mustFail = expected.error === undefined && context.state.faultBuild && expected.record[SLOT.status] === 0
    ? needsHeap(expected)
    : false;
  let result;
  try {
    result = context.state.engine.computeSymbol(...args);
  } catch (err) {
    if (mustFail !== false && err instanceof Error && OUT_OF_MEMORY.test(err.message) && !(err instanceof TypeError)) {
      return 'out of memory';
    }
    if (expected.error === undefined) fail(`expected a record, got ${describeError(err)}`, context.trace);
    checkThrown(err, expected, context.trace);
    return `TypeError: ${expected.error}`;
  }
  if (mustFail === true) fail('expected the out-of-memory Error: the period closes need the heap', context.trace);
  if (expected.error !== undefined) fail(`expected TypeError "${expected.error}", got a result`, context.trace);
  checkRecord(result, expected, context);
  // The inputs are read, never written.
  [0, 1, 2, 3, 4, 5].forEach((k) => {
    const now = snapshot(args[k], expected.inputs[k].constructor);
    if (!sameBytes(now, expected.inputs[k])) fail(`argument ${k} was modified by the call`, context.trace);
  });
  return `record, status ${result[SLOT.status]}`;
}

// Arguments that pass validation, over random storage.
function validSymbolArgs(r, context, { maxBars }) {
  const { trace } = context;
  const n = barCount(r, maxBars);
  const dates = makeDates(r, n, trace);
  const prices = makePrices(r, n, trace);
  const params = makeParams(r, n);
  trace.push(`bars: ${n}, params [${params.join(', ')}]`);
  // Price arrays may be longer than dates; the extra elements are ignored.
  const extend = (a) => {
    if (!r.chance(0.15)) return a;
    const longer = new Float64Array(a.length + r.int(1, 5)).fill(r.pick(SPECIAL_DOUBLES));
    longer.set(a);
    return longer;
  };
  const contents = [dates, extend(prices.high), extend(prices.low), extend(prices.close), extend(prices.volume), params];
  const labels = ['dates', 'high', 'low', 'close', 'volume', 'params'];
  if (r.chance(0.12)) {
    // All six arrays as views into one buffer.
    const arena = new Arena(r);
    contents.forEach((values) => placeInArena(arena, values.constructor, values));
    trace.push(`all arrays in one ${arena.shared ? 'SharedArrayBuffer' : 'ArrayBuffer'}`);
    return buildArena(arena, r);
  }
  return contents.map((values, k) => makeView(r, values, trace, labels[k]));
}

function symbolCase(r, context, options) {
  const { trace } = context;
  const roll = r();
  let args;
  if (roll < 0.6) {
    args = validSymbolArgs(r, context, options);
  } else if (roll < 0.9) {
    // Valid arguments with some of them spoiled.
    args = validSymbolArgs(r, context, options);
    const edits = r.int(1, 3);
    for (let e = 0; e < edits; e++) {
      const what = r();
      const k = r.int(0, 5);
      if (what < 0.15) {
        args = args.slice(0, r.int(0, 5));
        trace.push(`only ${args.length} arguments`);
      } else if (what < 0.25) {
        args.push(...Array.from({ length: r.int(1, 3) }, () => anyValue(r, trace, 'extra')));
      } else if (what < 0.5 && k < args.length) {
        args[k] = anyValue(r, trace, `argument ${k}`);
      } else if (what < 0.65 && k >= 1 && k <= 4 && k < args.length && kindOf(args[k]) === 'Float64Array') {
        // A price array one or more elements short.
        const length = taLength.call(args[k]);
        const cut = Math.max(0, length - r.int(1, 3));
        args[k] = makeView(r, snapshot(args[k], Float64Array).slice(0, cut), trace, `argument ${k} shortened`);
      } else if (what < 0.75 && args.length > 5 && kindOf(args[5]) === 'Int32Array') {
        const cut = r.int(0, 8);
        args[5] = makeView(r, snapshot(args[5], Int32Array).slice(0, cut), trace, 'params shortened');
      } else if (k < args.length && kindOf(args[k]) !== undefined) {
        spoil(r, args[k], trace, `argument ${k}`);
      }
    }
  } else {
    args = Array.from({ length: r.int(0, 8) }, (_, k) => anyValue(r, trace, `argument ${k}`));
  }
  context.trace.unshift(`computeSymbol with ${args.length} arguments`);
  return callComputeSymbol(args, context);
}

function emaCase(r, context, options) {
  const { trace } = context;
  const args = [];
  const count = r.chance(0.85) ? 2 : r.int(0, 4);
  for (let k = 0; k < count; k++) {
    if (k === 0 && r.chance(0.75)) {
      const n = r.chance(0.9) ? r.pick([0, 1, 2, 3, 20, r.int(0, 3000)]) : r.int(0, Math.min(options.maxBars, 2000000));
      const values = makePrices(r, n, trace).close;
      const view = makeView(r, values, trace, 'values');
      if (r.chance(0.15)) spoil(r, view, trace, 'values');
      args.push(view);
    } else if (k === 1 && r.chance(0.8)) {
      const period = r.chance(0.6)
        ? r.pick([1, 2, 3, 10, 50, 0, -1, -5, INT32_MIN, INT32_MAX, 2 ** 32 + 3, 2.9, -0, NaN, Infinity, r.int(-1e6, 1e6)])
        : r.pick([null, undefined, '3', '14', true, 5n, [7], new Number(5), Symbol('period'), throwingObject(), trapEverything({})]);
      trace.push(`period: ${describeValue(period)}`);
      args.push(period);
    } else {
      args.push(anyValue(r, trace, `argument ${k}`));
    }
  }
  trace.unshift(`emaLast with ${args.length} arguments`);
  let expected;
  if (args.length < 2) expected = { error: MESSAGES.emaCount };
  else if (kindOf(args[0]) !== 'Float64Array') expected = { error: MESSAGES.values };
  else {
    const values = snapshot(args[0], Float64Array);
    // A period that is not a number counts as 0; numbers are cut to 32 bits.
    let period = typeof args[1] === 'number' ? args[1] | 0 : 0;
    if (period <= 0) period = 1;
    expected = { value: emaSeries(values, values.length, period), values };
  }
  let result;
  try {
    result = context.state.engine.emaLast(...args);
  } catch (err) {
    if (expected.error === undefined) fail(`expected a number, got ${describeError(err)}`, trace);
    checkThrown(err, expected, trace);
    return `TypeError: ${expected.error}`;
  }
  if (expected.error !== undefined) fail(`expected TypeError "${expected.error}", got ${describeValue(result)}`, trace);
  if (typeof result !== 'number' || !Object.is(result, expected.value)) {
    fail(`emaLast returned ${describeValue(result)}, the model ${describeValue(expected.value)}`, trace);
  }
  if (!sameBytes(snapshot(args[0], Float64Array), expected.values)) fail('values were modified by the call', trace);
  return 'number';
}

function versionCase(r, context) {
  const args = Array.from({ length: r.int(0, 3) }, (_, k) => anyValue(r, context.trace, `argument ${k}`));
  context.trace.unshift(`version with ${args.length} arguments`);
  let text;
  try {
    text = context.state.engine.version(...args);
  } catch (err) {
    fail(`version threw ${describeError(err)}`, context.trace);
  }
  if (typeof text !== 'string' || !text.startsWith('velmorant')) fail(`version returned ${describeValue(text)}`, context.trace);
  if (context.state.version === undefined) context.state.version = text;
  if (text !== context.state.version) fail('version changed between calls', context.trace);
  return 'string';
}

// Whether this process runs a build whose period-series allocations fail
// on request: a long daily history needs the heap for its weekly closes.
function detectFaultBuild(engine) {
  if (process.env.VELMORANT_TEST_FAIL_PERIOD_ALLOC === undefined) return false;
  const n = 12000;
  const walk = new DateWalk(1970, 1, 5);
  const dates = new Int32Array(n);
  for (let i = 0; i < n; i++) { walk.weekday1(); dates[i] = walk.value(); }
  const close = new Float64Array(n).fill(10);
  try {
    engine.computeSymbol(dates, close, close, close, close, Int32Array.from(USUAL_PARAMS[0]));
    return false;
  } catch (err) {
    if (err instanceof Error && OUT_OF_MEMORY.test(err.message)) return true;
    throw err;
  }
}

// Runs the fuzzer; returns statistics. Throws a Failure with a description
// of the first call that misbehaved.
function fuzzArguments({
  seed = 1, count = 20000, seconds = 60, maxBars = 1000000, only, onProgress, engine: engineName = 'native',
} = {}) {
  if (!Object.prototype.hasOwnProperty.call(ENGINE_PATHS, engineName)) {
    throw new Error(`engine must be one of ${Object.keys(ENGINE_PATHS).join(', ')}, got ${JSON.stringify(engineName)}`);
  }
  const engine = require(ENGINE_PATHS[engineName]);
  const state = { engine, faultBuild: detectFaultBuild(engine), version: undefined, lastRecordBuffer: undefined };
  const started = process.hrtime.bigint();
  const deadline = Number.isFinite(seconds) ? started + BigInt(Math.round(seconds * 1e9)) : null;
  const outcomes = new Map();
  const functions = { computeSymbol: 0, emaLast: 0, version: 0 };
  let calls = 0;
  let comparedRecords = 0;
  const first = only === undefined ? 0 : only;
  const last = only === undefined ? count : only + 1;
  for (let index = first; index < last; index++) {
    if (only === undefined && deadline !== null && process.hrtime.bigint() > deadline) break;
    const r = caseRandom(seed, index);
    const context = { trace: [], state };
    const roll = r();
    let outcome;
    try {
      if (roll < 0.72) {
        functions.computeSymbol++;
        outcome = symbolCase(r, context, { maxBars });
        if (outcome.startsWith('record')) comparedRecords++;
      } else if (roll < 0.95) {
        functions.emaLast++;
        outcome = emaCase(r, context, { maxBars });
      } else {
        functions.version++;
        outcome = versionCase(r, context);
      }
    } catch (err) {
      if (err instanceof Failure) err.message = `seed ${seed}, case ${index}: ${err.message}`;
      throw err;
    }
    calls++;
    outcomes.set(outcome, (outcomes.get(outcome) || 0) + 1);
    if (onProgress && calls % 1000 === 0) onProgress(calls);
  }
  const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
  return { engine: engineName, seed, calls, comparedRecords, functions, outcomes: Object.fromEntries(outcomes), seconds: elapsed, faultBuild: state.faultBuild };
}

function parseArgs(argv) {
  const options = { seed: 1, count: 20000, seconds: 60, maxBars: 1000000, quiet: false, engine: 'native' };
  for (let i = 0; i < argv.length; i++) {
    const flag = argv[i];
    const value = () => {
      const v = Number(argv[++i]);
      if (!Number.isFinite(v) || v < 0) throw new Error(`${flag} needs a non-negative number`);
      return v;
    };
    if (flag === '--seed') options.seed = value() >>> 0;
    else if (flag === '--count') options.count = Math.floor(value());
    else if (flag === '--seconds') options.seconds = value();
    else if (flag === '--max-bars') options.maxBars = Math.max(1, Math.floor(value()));
    else if (flag === '--case') options.only = Math.floor(value());
    else if (flag === '--quiet') options.quiet = true;
    else if (flag === '--engine') options.engine = String(argv[++i]);
    else throw new Error(`unknown option ${flag}`);
  }
  return options;
}

if (require.main === module) {
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (err) {
    console.error(`fuzz-args: ${err.message}`);
    console.error('usage: node test/fuzz/fuzz-args.js [--seed N] [--count N] [--seconds S] [--max-bars N] [--case K] [--quiet] [--engine native|js]');
    process.exit(2);
  }
  try {
    const stats = fuzzArguments(options);
    const lines = [
      `fuzz-args: ${stats.engine} engine, seed ${stats.seed}, ${stats.calls} calls in ${stats.seconds.toFixed(1)} s` +
        ` (computeSymbol ${stats.functions.computeSymbol}, emaLast ${stats.functions.emaLast}, version ${stats.functions.version})`,
      `  records compared with the model: ${stats.comparedRecords}` +
        (stats.faultBuild ? '; period-series allocations fail in this process' : ''),
    ];
    if (!options.quiet) {
      for (const [outcome, n] of Object.entries(stats.outcomes).sort((a, b) => b[1] - a[1])) lines.push(`  ${String(n).padStart(7)}  ${outcome}`);
    }
    console.log(lines.join('\n'));
  } catch (err) {
    console.error(`fuzz-args: FAILED\n${err.message}`);
    if (!(err instanceof Failure)) console.error(err.stack);
    process.exit(1);
  }
}

module.exports = { fuzzArguments, MESSAGES };
