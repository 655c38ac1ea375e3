'use strict';
// The reading side of the screen's cache, run where tasks run (a worker, or
// the main thread): a file read whole while what the cache keeps of it is
// recorded, and a file that only grew read from where the last screen
// stopped, its symbols' saved rows taken on from there.
//
// What the cache keeps of a file (an `entry`, plain data) besides its
// symbols' rows (symbol-state.js, one Float64Array for the file):
//   stamp         the input walk's stamp of the file when it was read
//   print         file-print.js's print of the content read
//   offset        the bytes read (the content's length)
//   lines, rows   the lines and the bar rows read
//   tally         the rows skipped (skipped-rows.js)
//   decimalComma  the number style the file was read in
//   appendable    whether a reading can go on from `offset`: the content
//                 ends with a line end, and every symbol's rows came one per
//                 date, oldest first (so that later rows only extend them)
//   names         the symbols, in the order the file gives them
//   checks        { index: state } the bar checks' state (bar-checks.js)
//                 of the symbols whose checks found something

const { fileSource, readSource, readWhole } = require('../read/file');
const { InputError } = require('../input-error');
const { newTally, addTally, tallyOf } = require('../read/skipped-rows');
const { orderSeries } = require('../read/series');
const { scanBars, describeChecks } = require('../read/bar-checks');
const { PARAM, SLOT, STATUS_BAD_PRICE, STATUS_SHORT_HISTORY } = require('../../layout');
const { printSource, readGrown, grownPrint } = require('./file-print');
const {
  rowWidth, buildRow, extendRow, readRow, rowRecord, rowFields, rowCloses, rowLastDate, rowAdjusted, TAIL_COLUMNS,
} = require('./symbol-state');

// Collects the rows of a file's symbols as they are computed, one after
// the other in one Float64Array (grown by doubling): a row is written in
// place (`slot`), then kept (`add`).
class RowCollector {
  constructor(params, tail, capacity = 1) {
    this.params = params;
    this.tail = tail;
    this.width = rowWidth(tail);
    this.buffer = new Float64Array(Math.max(1, capacity) * this.width);
    this.names = [];
    this.checks = null;
    this.reordered = false;
  }

  // Where the next row goes.
  slot() {
    const at = this.names.length * this.width;
    if (at + this.width > this.buffer.length) {
      const grown = new Float64Array(2 * this.buffer.length);
      grown.set(this.buffer.subarray(0, at));
      this.buffer = grown;
    }
    return this.buffer.subarray(at, at + this.width);
  }

  // A new row for a whole series, in the next slot, and the record it
  // holds.
  rowOf(series) {
    return buildRow(series, this.params, this.tail, this.slot());
  }

  recordOf(row) {
    return rowRecord(row);
  }

  fieldsOf(row) {
    return rowFields(row);
  }

  // Keeps the row just written in the next slot: `series` as computed (its
  // symbol, and whether its rows had to be put in order), `found` its
  // check state (or null).
  add(series, found) {
    if (series.reordered) this.reordered = true;
    if (found !== null) {
      if (this.checks === null) this.checks = {};
      this.checks[this.names.length] = found;
    }
    this.names.push(series.symbol);
  }

  // The rows kept, as one Float64Array.
  joined() {
    return this.buffer.subarray(0, this.names.length * this.width);
  }
}

// A check state copied, so that the entry it came from stays as it was.
function copyChecks(found) {
  return found === null || found === undefined ? null : { ...found, listed: found.listed.map((x) => ({ ...x })) };
}

// The report entry of a symbol's row: what computeOne would give for its
// whole series. `task` is run/task.js (its badPriceNote and partialRecord).
function entryOfRow(name, row, found, ctx, task) {
  const r = readRow(row, ctx.tail);
  const out = {
    symbol: name, record: r.record, fields: rowFields(row), firstDate: r.firstDate, lastDate: r.lastDate,
  };
  const status = r.record[SLOT.status];
  if (status === STATUS_BAD_PRICE) out.note = task.badPriceNote(r.tail, ctx.params[PARAM.lookbackBars]);
  else if (status === STATUS_SHORT_HISTORY && r.bars > 0) out.partial = task.partialRecord({ close: rowCloses(row, ctx.tail) }, ctx.params);
  const checked = describeChecks(found || null, r.adjusted);
  if (checked !== null) {
    if (checked.badBar !== null) out.badBar = checked.badBar;
    if (checked.warnings.length > 0) out.warnings = checked.warnings;
  }
  return out;
}

// Reads a file whole, as runTask does, keeping what the cache needs.
// `compute(series, collector)` computes and packs one symbol (runTask's,
// adding to the collector). Sets the result's fields and returns the
// cache entry with its rows: { entry, slots }.
function readCapturing(task, ctx, result, readOptions, compute) {
  const source = fileSource(task.path ?? task.file, result.time);
  const collector = new RowCollector(ctx.params, ctx.tail);
  let decimalComma = false;
  let parsed;
  let printed;
  try {
    // The print is taken before the rows are read: content that changes
    // in between then fails it at the next screen, never the other way.
    printed = printSource(source, source.size);
    parsed = readWhole(source, {
      ...readOptions, file: task.file, symbol: task.symbol,
      onSeries: (series) => compute(series, collector),
      onDecimalComma: () => { decimalComma = true; },
    });
  } finally {
    source.close();
  }
  result.ignored = Boolean(parsed.ignored);
  result.rows = parsed.rows;
  addTally(result, parsed);
  if (result.ignored) return null;
  const entry = {
    stamp: task.stamp,
    print: printed.print,
    offset: printed.print[0],
    lines: parsed.lines,
    rows: parsed.rows,
    tally: tallyOf(parsed),
    decimalComma,
    appendable: printed.endsWithLine && source.extent === printed.print[0] && !collector.reordered,
    names: collector.names,
    checks: collector.checks,
  };
  return { entry, slots: collector.joined() };
}

// True when a group's dates rise strictly and come after `after`.
function risesAfter(dates, after) {
  let last = after;
  for (let i = 0; i < dates.length; i++) {
    if (!(dates[i] > last)) return false;
    last = dates[i];
  }
  return true;
}

// Reads the rows a file gained since the cache's `entry` of it, when it
// only grew: sets the result's fields, adds its symbols' entries with
// `add(entry)` and returns the new { entry, slots }; returns null when the
// file must be read whole instead (its old content changed, or the new
// rows do not simply follow the old ones), leaving the result as it was.
// `computeFresh(series, collector)` computes a symbol first seen in the new
// rows, as runTask does.
function readAppended(task, ctx, result, readOptions, pack, computeFresh) {
  const { entry, slots } = task;
  const width = rowWidth(ctx.tail);
  let source;
  try {
    source = fileSource(task.path ?? task.file, result.time, task.size);
  } catch (err) {
    if (err instanceof InputError) return null;
    throw err;
  }
  let parsed;
  let printed;
  let decimalComma = entry.decimalComma;
  let reader;
  try {
    const size = source.size;
    // The same length under another stamp: changed in place, or only
    // touched; either way read whole.
    if (size <= entry.offset) return null;
    const grown = readGrown(source, entry.print);
    if (!grown.matches) return null;
    reader = grown.reader;
    printed = grownPrint(reader, entry.print, size);
    decimalComma = false;
    parsed = readSource(reader, {
      ...readOptions, file: task.file, symbol: task.symbol, start: entry.offset, end: size,
      onDecimalComma: () => { decimalComma = true; },
    });
  } catch (err) {
    // Whatever is wrong with the new rows, the whole file's reading says
    // it, with the lines counted from the file's start.
    if (err instanceof InputError) return null;
    throw err;
  } finally {
    source.close();
  }
  if (parsed.needsWholeFile || parsed.ignored || decimalComma !== entry.decimalComma) return null;

  const index = new Map(entry.names.map((name, i) => [name, i]));
  const groups = parsed.groups;
  for (const g of groups) {
    const at = index.get(g.symbol);
    const row = at === undefined ? null : slots.subarray(at * width, (at + 1) * width);
    if (!risesAfter(g.dates, row === null ? -Infinity : rowLastDate(row))) return null;
    if (row !== null && Boolean(g.adjusted) !== rowAdjusted(row)) return null;
  }

  // On the thread that holds the cache (ctx.inPlace), the rows are taken
  // on where they lie when no symbol is new; else into rows of their own.
  const inPlace = Boolean(ctx.inPlace) && groups.every((g) => index.has(g.symbol));
  const collector = inPlace ? null : new RowCollector(ctx.params, ctx.tail, entry.names.length + groups.length);
  const added = new Map(groups.map((g) => [g.symbol, g]));
  const checks = {};
  let anyChecks = false;
  entry.names.forEach((name, i) => {
    const row = slots.subarray(i * width, (i + 1) * width);
    const g = added.get(name);
    let found = copyChecks(entry.checks ? entry.checks[i] : null);
    const next = inPlace ? row : collector.slot();
    if (g !== undefined) {
      // The checks go on from the old last bar's close.
      const old = readRow(row, ctx.tail);
      const last = old.tail.dates.length - 1;
      const joined = { adjusted: g.adjusted };
      for (const key of TAIL_COLUMNS) {
        joined[key] = new Float64Array(g.dates.length + 1);
        joined[key][0] = old.tail[key][last];
        joined[key].set(g[key], 1);
      }
      found = scanBars(joined, 1, found);
      extendRow(row, g, ctx.params, ctx.tail, next);
    } else if (!inPlace) {
      next.set(row);
    }
    pack.add(entryOfRow(name, next, found, ctx, require('../run/task')));
    if (inPlace) {
      if (found !== null) {
        checks[i] = found;
        anyChecks = true;
      }
    } else {
      collector.add({ symbol: name }, found);
    }
  });
  if (!inPlace) {
    for (const g of groups) {
      if (index.has(g.symbol)) continue;
      computeFresh(orderSeries(g, newTally()), collector);
    }
  }

  result.rows = entry.rows + parsed.rows;
  addTally(result, entry.tally);
  addTally(result, parsed, entry.lines);
  const next = {
    stamp: task.stamp,
    print: printed.print,
    offset: printed.print[0],
    lines: entry.lines + parsed.lines,
    rows: result.rows,
    tally: tallyOf(result),
    decimalComma,
    appendable: printed.endsWithLine && reader.extent === printed.print[0],
    names: inPlace ? entry.names : collector.names,
    checks: inPlace ? (anyChecks ? checks : null) : collector.checks,
  };
  return { entry: next, slots: inPlace ? slots : collector.joined() };
}

module.exports = { readCapturing, readAppended, entryOfRow, RowCollector };
