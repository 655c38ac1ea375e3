'use strict';
// createSeries and restoreSeries: a price history that grows one bar at a
// time (or whose last bar is replaced as it forms), with the record of all
// its bars on demand, exactly the record computeBars gives for them. The
// work is done by the JavaScript engine's kernel states
// (js-engine/record-state.js); bars are read by computeBars' own readBar, so
// both refuse the same values.
//
// A series saves as plain JSON (toJSON) and comes back with restoreSeries.
// The saved form is versioned; every double in it is kept exactly: finite
// numbers as JSON numbers, which round-trip, and -0, NaN and the infinities
// as the strings "-0", "NaN", "Infinity" and "-Infinity".

const { PARAM_NAMES, isInt32, decodeRecord, readBar, paramsVector } = require('./api');
const { formatDateKey, keyFromNumber } = require('./dates');
const { BarStates, RecordState } = require('./js-engine/record-state');

const FORMAT = 'velmorant-series';
const FORMAT_VERSION = 1;

class Series {
  #state;

  constructor(state) {
    this.#state = state;
  }

  // The number of bars.
  get length() {
    return this.#state.length;
  }

  // Appends a bar dated after the last one; returns the new length.
  push(bar) {
    const state = this.#state;
    const n = state.length;
    const b = readBar(bar, n, 'series.push');
    if (n > 0 && !(b.date > state.lastDate())) {
      throw new RangeError(`series.push: bar ${n} field "date" (${formatDateKey(b.date)}) does not come after the last bar's date `
        + `(${formatDateKey(state.lastDate())}); bars are added oldest first, one per date (replaceLast changes the last bar)`);
    }
    state.push(b.date, b.high, b.low, b.close, b.volume);
    return n + 1;
  }

  // Replaces the last bar, which may take a new date after the bar before it.
  replaceLast(bar) {
    const state = this.#state;
    const n = state.length;
    if (n === 0) throw new RangeError('series.replaceLast: the series has no bar to replace; push the first bar');
    const b = readBar(bar, n - 1, 'series.replaceLast');
    if (n > 1 && !(b.date > state.dateBeforeLast())) {
      throw new RangeError(`series.replaceLast: bar ${n - 1} field "date" (${formatDateKey(b.date)}) does not come after the date of bar ${n - 2} `
        + `(${formatDateKey(state.dateBeforeLast())}); the last bar can only be replaced by a bar dated after the one before it`);
    }
    state.replaceLast(b.date, b.high, b.low, b.close, b.volume);
  }

  // What computeBars returns for all bars so far.
  record() {
    return decodeRecord(this.#state.record());
  }

  // What computeSymbol returns for all bars so far: the 16-slot record.
  rawRecord() {
    return this.#state.record();
  }

  // The series as plain data for JSON.stringify; restoreSeries takes it back.
  toJSON() {
    const state = this.#state;
    const saved = state.save();
    const params = {};
    PARAM_NAMES.forEach((name, i) => { params[name] = state.params[i]; });
    const out = { format: FORMAT, version: FORMAT_VERSION, params, bars: state.length };
    for (const [key, values] of Object.entries(saved)) out[key] = values.map(encodeNumber);
    return out;
  }
}

// A new, empty series. `params` as computeBars takes it: named overrides of
// the defaults, a parameter vector (copied), or nothing for the defaults.
function createSeries(params) {
  return new Series(new RecordState(paramsVector(params, 'createSeries')));
}

// ---------------------------------------------------------------------------
// The saved form.

const SPECIAL_NUMBERS = new Map([['-0', -0], ['NaN', NaN], ['Infinity', Infinity], ['-Infinity', -Infinity]]);

function encodeNumber(x) {
  if (Number.isFinite(x) && !Object.is(x, -0)) return x;
  return Object.is(x, -0) ? '-0' : String(x);
}

// The number an encoded entry stands for, or undefined when it is none.
function decodeNumber(v) {
  if (typeof v === 'number') return Number.isFinite(v) ? v : undefined;
  return typeof v === 'string' ? SPECIAL_NUMBERS.get(v) : undefined;
}

// What each kind of saved field must be.
const KINDS = {
  number: { text: 'a number', ok: () => true },
  count: { text: 'a whole number >= 0', ok: (x) => Number.isSafeInteger(x) && x >= 0 },
  index: { text: 'a whole number >= -1', ok: (x) => Number.isSafeInteger(x) && x >= -1 },
  integer: { text: 'a whole number', ok: (x) => Number.isSafeInteger(x) },
  flag: { text: '0 or 1', ok: (x) => x === 0 || x === 1 },
};

function isPlainObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

function refuse(reason) {
  throw new TypeError(`restoreSeries: ${reason}`);
}

function decodeList(json, key) {
  const list = json[key];
  if (!Array.isArray(list)) refuse(`"${key}" must be an array of numbers, got ${list === null ? 'null' : typeof list}`);
  return list.map((v, i) => {
    const x = decodeNumber(v);
    if (x === undefined) refuse(`"${key}"[${i}] is not a saved number: ${JSON.stringify(v)}`);
    return x;
  });
}

function decodeParams(json) {
  const params = json.params;
  if (!isPlainObject(params)) refuse(`"params" must be an object of the ${PARAM_NAMES.length} named parameters`);
  const names = Object.keys(params);
  const unknown = names.find((name) => !PARAM_NAMES.includes(name));
  if (unknown !== undefined) refuse(`"params" has an unknown parameter "${unknown}"`);
  return Int32Array.from(PARAM_NAMES, (name) => {
    const v = params[name];
    if (!isInt32(v)) refuse(`parameter "${name}" must be a 32-bit integer, got ${JSON.stringify(v)}`);
    return v;
  });
}

function decodeBarStates(json, key, bars) {
  const fields = decodeList(json, key);
  const expected = BarStates.FIELDS;
  if (fields.length !== expected.length) refuse(`"${key}" must hold ${expected.length} numbers, got ${fields.length}`);
  expected.forEach((field, i) => {
    const kind = KINDS[field.kind];
    if (!kind.ok(fields[i])) refuse(`"${key}" field ${field.name} must be ${kind.text}, got ${fields[i]}`);
  });
  const problem = BarStates.problem(fields, bars);
  if (problem !== null) refuse(`"${key}" is damaged: ${problem}`);
  return fields;
}

// A series from what toJSON gave (or that as JSON text). A state of another
// format or version, or a damaged one, is a TypeError that says what is
// wrong with it.
function restoreSeries(json) {
  let data = json;
  if (typeof data === 'string') {
    try {
      data = JSON.parse(data);
    } catch (err) {
      // The parser's message may quote the text; only the position is kept.
      const at = /position (\d+)/.exec(err.message);
      refuse(`the text is not JSON${at ? ` (at character ${at[1]})` : ''}`);
    }
  }
  if (!isPlainObject(data) || data.format !== FORMAT) {
    refuse(`expected a saved series (an object with format "${FORMAT}", from series.toJSON()), got ${isPlainObject(data) ? `format ${JSON.stringify(data.format)}` : typeof data}`);
  }
  if (data.version !== FORMAT_VERSION) {
    refuse(`saved series version ${JSON.stringify(data.version)} is not supported; this package reads version ${FORMAT_VERSION}`);
  }
  const params = decodeParams(data);
  const bars = data.bars;
  if (!Number.isSafeInteger(bars) || bars < 0 || bars > 2147483647) refuse(`"bars" must be a bar count, got ${JSON.stringify(bars)}`);
  const state = new RecordState(params);
  const saved = {
    now: decodeBarStates(data, 'now', bars),
    before: decodeBarStates(data, 'before', Math.max(0, bars - 1)),
  };
  for (const [key, length] of Object.entries(state.windowLengths(bars))) {
    saved[key] = decodeList(data, key);
    if (saved[key].length !== length) refuse(`"${key}" must hold ${length} numbers for ${bars} bars, got ${saved[key].length}`);
  }
  state.load(saved);
  const last = state.lastDate();
  const before = state.dateBeforeLast();
  if (bars > 0 && Number.isNaN(keyFromNumber(last))) refuse(`the last bar's date ${last} is not a date`);
  if (bars > 1 && Number.isNaN(keyFromNumber(before))) refuse(`the date of the bar before the last, ${before}, is not a date`);
  if (bars > 1 && !(before < last)) refuse(`the dates of the last two bars (${before}, ${last}) are out of order`);
  return new Series(state);
}

module.exports = { createSeries, restoreSeries };
