'use strict';
// The native fast path of the byte splitter: whole chunks of plain lines
// go to scanRows, the one function of the fast row reader module
// (velmorant_rows.node, loaded by lib/native-rows.js from beside the
// add-on), which writes bars straight into a Collector's columns and hands
// back, unread, each line it does not take (a missing day, a signed number,
// a new ticker, ...) for the JavaScript row reader to read. With the
// JavaScript engine, or without that module (missing, or not loading),
// there is no fast path and the splitter reads every line: the same bars,
// more slowly.

// The ColumnRole codes of reader/row_scan.h; 0 is a column not read.
const ROLE_CODES = {
  date: 1, open: 2, high: 3, low: 4, close: 5, adjClose: 6, volume: 7, ticker: 8, period: 9,
};
// state: rows, line, tickerId, tickerLength, stop
const STATE_FIELDS = 5;
const STOP_FULL = 1;
// Hand-backs in a row after which a source is left to the JavaScript
// reader: its lines are not of the plain kind.
const MAX_IDLE_CALLS = 8;

let scanRows;
function nativeScanRows() {
  if (scanRows === undefined) {
    scanRows = null;
    const { engine } = require('../../engine');
    if (engine === 'native') {
      try {
        const rows = require('../../native-rows');
        if (typeof rows.scanRows === 'function') scanRows = rows.scanRows;
      } catch {
        // No fast row reader beside the add-on: the JavaScript reader.
      }
    }
  }
  return scanRows;
}

let enabled = true;
// Turns the fast path off (or on again) in this thread; tests read every
// fixture both ways.
function useFastRows(on) {
  enabled = Boolean(on);
}

// The plan as scanRows takes it: the role of each column, and the plan's
// numbers. Made once per plan (plans are shared by the files of a folder).
const nativePlans = new WeakMap();
function nativePlan(plan) {
  let p = nativePlans.get(plan);
  if (p === undefined) {
    const roles = new Uint8Array(plan.width);
    for (const [role, code] of Object.entries(ROLE_CODES)) if (plan[role] >= 0) roles[plan[role]] = code;
    const ints = Int32Array.of(plan.width, plan.needed, plan.delimiter, plan.decimalComma ? 1 : 0,
      plan.adjusted ? 1 : 0, plan.latestDay);
    p = { roles, ints };
    nativePlans.set(plan, p);
  }
  return p;
}

// One state array per thread: calls never overlap.
const state = new Int32Array(STATE_FIELDS);

// The fast path for one source read with `plan`, or null when there is
// none: a function scanChunk(b, from, to, out, firstLine, readLines), where
// readLines(from, to, firstLine) reads lines b[from, to) the JavaScript way
// and returns the number of the last.
function fastRows(plan) {
  const scan = enabled ? nativeScanRows() : null;
  if (scan === null) return null;
  const { roles, ints: planInts } = nativePlan(plan);
  let idleCalls = 0;

  // Reads the lines of b[from, to) (which ends with a line end) into the
  // Collector `out`, the first being line `firstLine`; returns the number
  // of the last line read.
  return function scanChunk(b, from, to, out, firstLine, readLines) {
    let line = firstLine - 1;
    let p = from;
    while (p < to) {
      if (idleCalls >= MAX_IDLE_CALLS) return readLines(p, to, line + 1);
      state[0] = out.n;
      state[1] = line;
      state[2] = out.lastId;
      state[3] = out.lastTickerLength;
      const next = scan(b, p, to, roles, planInts, state, out.lastTicker, out.lines, out.dates, out.symbolIds,
        out.open, out.high, out.low, out.close, out.volume);
      idleCalls = next === p ? idleCalls + 1 : 0;
      out.n = state[0];
      line = state[1];
      p = next;
      if (p >= to) break;
      if (state[4] === STOP_FULL) {
        idleCalls = 0;
        out.allocate(out.n * 2);
        continue;
      }
      // The line at p was handed back: read it the slow way.
      let e = p;
      while (b[e] !== 10 && b[e] !== 13) e++;
      e += b[e] === 13 && e + 1 < to && b[e + 1] === 10 ? 2 : 1;
      line = readLines(p, e, line + 1);
      p = e;
    }
    return line;
  };
}

module.exports = { fastRows, useFastRows };
