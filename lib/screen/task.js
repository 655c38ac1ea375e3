'use strict';
// One unit of screening work: read (or generate) one file's bars and
// compute a record for each symbol in it, or read one part of a large file
// and hand its bars back for the main thread to merge. Runs inside a
// worker thread; everything it returns is plain data that crosses threads
// cheaply (a part's arrays are moved, not copied).

const { computeSymbol } = require('../native');
const { readBarsFile, readFilePart, formatDateKey, InputError } = require('./csv');
const { sampleSeries } = require('./sample');

const STATUS_BAD_PRICE = 2;

function now() {
  return Number(process.hrtime.bigint()) / 1e6;
}

// For a record with a bad price: the latest non-positive close inside the
// window the gate checks, as a short note.
function badPriceNote(series, lookbackBars) {
  const { dates, close } = series;
  const n = dates.length;
  const from = lookbackBars > 0 ? Math.max(0, n - lookbackBars) : n - 1;
  for (let i = n - 1; i >= from; i--) {
    if (close[i] <= 0) return `close ${close[i]} on ${formatDateKey(dates[i])}`;
  }
  return '';
}

function computeOne(series, params) {
  const record = computeSymbol(series.dates, series.high, series.low, series.close, series.volume, params);
  const n = series.dates.length;
  const out = {
    symbol: series.symbol,
    record,
    firstDate: n > 0 ? series.dates[0] : 0,
    lastDate: n > 0 ? series.dates[n - 1] : 0,
  };
  if (record[0] === STATUS_BAD_PRICE) out.note = badPriceNote(series, params[0]);
  return out;
}

// ctx: { params: Int32Array, raw, parser, dateFormat, seed, calendar }
// Returns { id, symbols, rows, missingDays, ignored, part, error, time }:
// `part` for a part task ({ groups, lines, needsWholeFile }), `error` an
// { file, line, reason } (for a part, the line counts from the part's
// first line).
function runTask(task, ctx) {
  const time = { read: 0, parse: 0, compute: 0 };
  const result = { id: task.id, symbols: [], rows: 0, missingDays: 0, ignored: false, part: null, error: null, time };
  const readOptions = { raw: ctx.raw, parser: ctx.parser, dateFormat: ctx.dateFormat, wantOpen: false, timing: time };
  try {
    let parsed;
    const t0 = now();
    if (task.kind === 'sample') {
      const s = sampleSeries(ctx.seed, task.index, ctx.calendar);
      parsed = { symbols: [{ symbol: task.symbol, ...s }], rows: s.dates.length };
    } else if (task.kind === 'part') {
      const r = readFilePart(task.file, task.start, task.end, readOptions);
      time.parse = now() - t0 - time.read;
      result.ignored = Boolean(r.ignored);
      result.rows = r.rows || 0;
      result.missingDays = r.missingDays || 0;
      result.part = { groups: r.groups || [], lines: r.lines || 0, needsWholeFile: Boolean(r.needsWholeFile) };
      return result;
    } else {
      parsed = readBarsFile(task.file, readOptions);
      result.ignored = Boolean(parsed.ignored);
    }
    time.parse = now() - t0 - time.read;
    result.rows = parsed.rows;
    result.missingDays = parsed.missingDays || 0;
    const t1 = now();
    for (const series of parsed.symbols) result.symbols.push(computeOne(series, ctx.params));
    if (parsed.release) parsed.release();
    time.compute = now() - t1;
  } catch (err) {
    if (!(err instanceof InputError)) throw err;
    result.error = { file: err.file, line: err.line, reason: err.reason };
    result.symbols = [];
    result.part = null;
  }
  return result;
}

// The array buffers a result can hand over instead of copying.
function transferables(result) {
  const list = [];
  if (result.part) {
    for (const g of result.part.groups) {
      for (const k of Object.keys(g)) if (ArrayBuffer.isView(g[k])) list.push(g[k].buffer);
    }
  }
  return list;
}

module.exports = { runTask, computeOne, transferables };
