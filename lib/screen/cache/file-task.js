'use strict';
// The reading side of the screen's cache, run by runTask in the thread of
// the file's shard (shard-worker.js): a file read whole while what the
// cache keeps of it is recorded, and a file that only grew read from where
// the last screen stopped, its symbols' saved rows taken on from there.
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
  rowWidth, buildRow, extendRow, readRow, rowRecord, rowFields, rowCloses, rowLastDate, rowAdjusted, rowMeta, tailLast,
  TAIL_COLUMNS,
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
  const r = rowMeta(row);
  const record = rowRecord(row);
  const out = {
    symbol: name, record, fields: rowFields(row), firstDate: r.firstDate, lastDate: r.lastDate,
  };
  const status = record[SLOT.status];
  if (status === STATUS_BAD_PRICE) out.note = task.badPriceNote(readRow(row, ctx.tail).tail, ctx.params[PARAM.lookbackBars]);
  else if (status === STATUS_SHORT_HISTORY && r.bars > 0) out.partial = task.partialRecord({ close: rowCloses(row, ctx.tail) }, ctx.params);
  const checked = found ? describeChecks(found, r.adjusted) : null;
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

// run/task.js, required when first needed (it requires this file).
let taskModule = null;
function task() {
  if (taskModule === null) taskModule = require('../run/task');
  return taskModule;
}

// The bars a symbol's checks go on with: its row's last bar, then its new
// ones (scanBars from 1). Short runs reuse this thread's arrays.
const scratchBars = {};
function checkedBars(row, tail, g) {
  const m = g.dates.length + 1;
  const out = { adjusted: g.adjusted };
  for (const key of TAIL_COLUMNS) {
    let a = scratchBars[key];
    if (a === undefined || a.length < m) {
      a = new Float64Array(Math.max(m, 64));
      scratchBars[key] = a;
    }
    const column = a.subarray(0, m);
    column[0] = tailLast(row, tail, key);
    column.set(g[key], 1);
    out[key] = column;
  }
  return out;
}

// The index of each of an entry's symbols, by name.
function nameIndex(names) {
  if (names.length === 1) return { get: (name) => (name === names[0] ? 0 : undefined) };
  return new Map(names.map((name, i) => [name, i]));
}

// Takes a file's entry and rows on with the groups of its new rows
// (read/series.js groups, views the reader reuses after this call).
// Returns { names, checks, slots } (the rows, in place on this thread when
// ctx.inPlace and no symbol is new), or null when the new rows do not
// simply follow the old ones. Adds each symbol's report entry to `pack`.
function takeOn(entry, slots, groups, ctx, pack, computeFresh) {
  const width = rowWidth(ctx.tail);
  const index = nameIndex(entry.names);
  let fresh = 0;
  const at = new Int32Array(entry.names.length).fill(-1);
  for (let k = 0; k < groups.length; k++) {
    const g = groups[k];
    const i = index.get(g.symbol);
    if (i === undefined) {
      fresh++;
      if (!risesAfter(g.dates, -Infinity)) return null;
      continue;
    }
    const row = slots.subarray(i * width, (i + 1) * width);
    if (!risesAfter(g.dates, rowLastDate(row)) || Boolean(g.adjusted) !== rowAdjusted(row)) return null;
    at[i] = k;
  }
  const inPlace = Boolean(ctx.inPlace) && fresh === 0;
  const collector = inPlace ? null : new RowCollector(ctx.params, ctx.tail, entry.names.length + fresh);
  let checks = null;
  for (let i = 0; i < entry.names.length; i++) {
    const name = entry.names[i];
    const row = slots.subarray(i * width, (i + 1) * width);
    let found = copyChecks(entry.checks ? entry.checks[i] : null);
    const next = inPlace ? row : collector.slot();
    if (at[i] >= 0) {
      const g = groups[at[i]];
      // The checks go on from the old last bar's close.
      found = scanBars(checkedBars(row, ctx.tail, g), 1, found);
      extendRow(row, g, ctx.params, ctx.tail, next);
    } else if (!inPlace) {
      next.set(row);
    }
    pack.add(entryOfRow(name, next, found, ctx, task()));
    if (!inPlace) {
      collector.add({ symbol: name }, found);
    } else if (found !== null) {
      if (checks === null) checks = {};
      checks[i] = found;
    }
  }
  if (inPlace) return { names: entry.names, checks, slots };
  for (const g of groups) {
    if (index.get(g.symbol) === undefined) computeFresh(orderSeries(g, newTally()), collector);
  }
  return { names: collector.names, checks: collector.checks, slots: collector.joined() };
}

// Reads the rows a file gained since the cache's `entry` of it, when it
// only grew: sets the result's fields, adds its symbols' entries to `pack`
// and returns the new { entry, slots }; returns null when the file must be
// read whole instead (its old content changed, or the new rows do not
// simply follow the old ones), leaving the result as it was.
// `computeFresh(series, collector)` computes a symbol first seen in the new
// rows, as runTask does.
function readAppended(task, ctx, result, readOptions, pack, computeFresh) {
  const { entry, slots } = task;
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
  let taken = null;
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
      // The rows are taken on while the reader's arrays hold them.
      onGroups: (groups) => {
        if (decimalComma === entry.decimalComma) taken = takeOn(entry, slots, groups, ctx, pack, computeFresh);
        return [];
      },
    });
  } catch (err) {
    // Whatever is wrong with the new rows, the whole file's reading says
    // it, with the lines counted from the file's start.
    if (err instanceof InputError) return null;
    throw err;
  } finally {
    source.close();
  }
  if (parsed.needsWholeFile || parsed.ignored || taken === null) return null;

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
    names: taken.names,
    checks: taken.checks,
  };
  return { entry: next, slots: taken.slots };
}

module.exports = { readCapturing, readAppended, entryOfRow, RowCollector };
