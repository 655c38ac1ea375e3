'use strict';
// Joins the parts of a large file, read by several workers, into what one
// worker reading the whole file would have given: line numbers counted
// from the file's start, the first error in file order, each symbol's
// bars from every part in one oldest-first series, and its record, and the
// rows skipped with the same counts and lines.

const { InputError } = require('../input-error');
const { orderSeries, BAR_COLUMNS } = require('../read/series');
const { newTally, addTally, tallyOf, noBarsReason } = require('../read/skipped-rows');
const { readBarsFile } = require('../read/file');
const { computeOne, readOptionsOf, now } = require('./task');

function concat(pieces, key) {
  if (pieces.length === 1) return pieces[0][key];
  let n = 0;
  for (const p of pieces) n += p[key].length;
  const out = new pieces[0][key].constructor(n);
  let at = 0;
  for (const p of pieces) {
    out.set(p[key], at);
    at += p[key].length;
  }
  return out;
}

// The whole file read here, for a file the parts could not read on their
// own (one with quoted fields).
function readWhole({ file, path, symbol }, ctx, time) {
  const t0 = now();
  const parsed = readBarsFile(file, { ...readOptionsOf(ctx, time), path, symbol });
  const t1 = now();
  time.parse += t1 - t0 - time.read;
  const symbols = parsed.symbols.map((s) => computeOne(s, ctx.params, ctx.benchmark));
  time.compute += now() - t1;
  return { symbols, rows: parsed.rows, ...tallyOf(parsed), ignored: Boolean(parsed.ignored) };
}

// readWhole, or its InputError as the result's error.
function readWholeOrError(task, ctx, time) {
  try {
    return readWhole(task, ctx, time);
  } catch (err) {
    if (!(err instanceof InputError)) throw err;
    return { symbols: [], error: { file: task.file, line: err.line, reason: err.reason } };
  }
}

// task: the first part task of a file ({ file, path, symbol }); parts: the
// results of its part tasks, in file order; ctx: the task context the
// workers read them with (settings.js's taskContext of the screen's
// settings). Returns a result as runTask gives for a file.
function mergeParts(task, parts, ctx) {
  const { file } = task;
  const time = { read: 0, parse: 0, compute: 0 };
  for (const r of parts) {
    time.read += r.time.read;
    time.parse += r.time.parse;
    time.compute += r.time.compute;
  }
  const result = { symbols: [], rows: 0, ...newTally(), ignored: false, error: null, time };
  // A file is read in one number style, decided from its values as read
  // from the start (number-style.js): parts that decided differently, each
  // from its own lines, leave it to a reading of the whole file. A part
  // that could not be read at all (line 0) decided nothing.
  const decimalComma = parts[0].decimalComma;
  let offset = 0;
  for (const r of parts) {
    if (r.decimalComma !== decimalComma && !(r.error && r.error.line === 0)) {
      return { ...result, ...readWholeOrError(task, ctx, time) };
    }
    if (r.error) {
      result.error = { file, line: r.error.line > 0 ? r.error.line + offset : r.error.line, reason: r.error.reason };
      return result;
    }
    if (r.part && r.part.needsWholeFile) return { ...result, ...readWholeOrError(task, ctx, time) };
    if (r.ignored) return { ...result, ignored: true };
    offset += r.part.lines;
  }
  // Each symbol's pieces in part order, each with the offset of its part's
  // lines and the record its worker computed from it alone.
  const bySymbol = new Map();
  offset = 0;
  for (const r of parts) {
    r.part.groups.forEach((g) => {
      g.lineOffset = offset;
      let list = bySymbol.get(g.symbol);
      if (list === undefined) {
        list = [];
        bySymbol.set(g.symbol, list);
      }
      list.push(g);
    });
    result.rows += r.rows;
    addTally(result, r, offset);
    offset += r.part.lines;
    r.part.groups = null;
  }
  if (result.rows === 0) {
    result.error = { file, line: 0, reason: noBarsReason(result) };
    return result;
  }
  const t0 = now();
  for (const [symbol, pieces] of bySymbol) {
    bySymbol.set(symbol, null);
    // A symbol that one part holds whole has its worker's record, and the
    // repeated dates its worker skipped.
    if (pieces.length === 1 && pieces[0].record) {
      addTally(result, pieces[0].skipped, pieces[0].lineOffset);
      result.symbols.push(pieces[0].record);
      continue;
    }
    // A symbol found again in another part, away from the part's edges
    // (a file grouped in runs, not wholly): its bars stayed with the
    // worker, so the file is read again, whole, here.
    if (pieces.some((g) => !g.dates)) return { ...result, ...readWholeOrError(task, ctx, time) };
    // Lines counted from the file's start, for the repeated dates.
    for (const g of pieces) {
      if (g.lineOffset > 0) for (let i = 0; i < g.lines.length; i++) g.lines[i] += g.lineOffset;
    }
    const joined = { symbol };
    if (pieces[0].adjusted) joined.adjusted = true;
    for (const key of BAR_COLUMNS) if (pieces[0][key]) joined[key] = concat(pieces, key);
    result.symbols.push(computeOne(orderSeries(joined, result), ctx.params, ctx.benchmark));
  }
  time.compute += now() - t0;
  return result;
}

module.exports = { mergeParts };
