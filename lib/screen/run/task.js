'use strict';
// One unit of screening work: read (or generate) one file's bars and
// compute a record for each symbol in it, or read one part of a large file
// and hand its bars back for the main thread to merge. Runs inside a
// worker thread; everything it returns is plain data that crosses threads
// cheaply (a part's arrays are moved, not copied).

const { computeSymbol } = require('../../engine');
const { readBarsFile, readFilePart, formatDateKey, InputError } = require('../read/csv');
const { sampleSeries } = require('../inputs/sample');
const { orderSeries, BAR_COLUMNS } = require('../read/series');
const { newTally, addTally } = require('../read/skipped-rows');
const { scanBars, describeChecks } = require('../read/bar-checks');
const { PARAM, SLOT, STATUS_BAD_PRICE, STATUS_SHORT_HISTORY } = require('../../layout');
const { emaEnd, rsiEnd } = require('../../indicator-series');
const { computeFields, FIELD_COUNT } = require('./fields');
const { benchmarkInto, BENCHMARK_COUNT } = require('./benchmark');

// Milliseconds on a monotonic clock.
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

// What a history too short for a record still defines of it: the last
// close, the EMAs and the daily RSI, from the record's own kernels (each
// NaN until its kernel has enough bars).
function partialRecord(series, params) {
  const { close } = series;
  const n = close.length;
  return {
    lastClose: close[n - 1],
    emaA: emaEnd(close, n, params[PARAM.emaPeriodA]),
    emaB: emaEnd(close, n, params[PARAM.emaPeriodB]),
    emaC: emaEnd(close, n, params[PARAM.emaPeriodC]),
    rsiDaily: rsiEnd(close, n, params[PARAM.rsiPeriod]),
  };
}

// A symbol's record, its fields (fields.js), with a benchmark its fields
// against it (benchmark.js) and what its bars' checks found (bar-checks.js):
// { symbol, record, fields, relative?, firstDate, lastDate, note?, badBar?,
// warnings?, partial? }, `relative` only with a benchmark ({ dates, close }
// of the task context), the last four only when there is something to say
// (`partial`: partialRecord, for a short history). With a FieldBatch
// (fields.js) the fields are computed by it, and their ATR may wait for
// its flush(). `collector` (the cache's RowCollector, cache/file-task.js),
// when given, keeps the symbol's row, and the record and the fields come
// with it (computed once, from the kernel states and the tail the row
// keeps).
function computeOne(series, params, benchmark = null, fieldBatch = null, collector = null) {
  const row = collector !== null ? collector.rowOf(series) : null;
  const record = row !== null ? collector.recordOf(row)
    : computeSymbol(series.dates, series.high, series.low, series.close, series.volume, params);
  const n = series.dates.length;
  const out = {
    symbol: series.symbol,
    record,
    fields: row !== null ? collector.fieldsOf(row)
      : fieldBatch === null ? computeFields(series) : fieldBatch.add(series, new Float64Array(FIELD_COUNT)),
    firstDate: n > 0 ? series.dates[0] : 0,
    lastDate: n > 0 ? series.dates[n - 1] : 0,
  };
  if (benchmark !== null) {
    out.relative = benchmarkInto(series.dates, series.close, benchmark.dates, benchmark.close, new Float64Array(BENCHMARK_COUNT));
  }
  const status = record[SLOT.status];
  if (status === STATUS_BAD_PRICE) out.note = badPriceNote(series, params[PARAM.lookbackBars]);
  else if (status === STATUS_SHORT_HISTORY && n > 0) out.partial = partialRecord(series, params);
  const found = scanBars(series, 0, null);
  const checked = describeChecks(found, Boolean(series.adjusted));
  if (checked !== null) {
    if (checked.badBar !== null) out.badBar = checked.badBar;
    if (checked.warnings.length > 0) out.warnings = checked.warnings;
  }
  if (collector) collector.add(series, found);
  return out;
}

// What a part hands back of one of its groups: its record, as if the group
// were the symbol's whole series, with the repeated dates its ordering
// skipped (`skipped`, lines counted from the part's start), and its bars
// where the merge may need them. The merge uses the record when no other
// part holds the symbol, so that records are computed by the workers, side
// by side. When the part's rows lay grouped by symbol (`views`: the groups
// are the reader's own arrays, which go on to the next part) only a group
// at an edge of the part can continue in another part, so only those keep
// copies of their bars; fresh memory for every bar of every part would
// cost more than reading them. Otherwise every group keeps its bars.
function partGroup(g, edge, views, ctx, fieldBatch) {
  const skipped = newTally();
  const record = computeOne(orderSeries(g, skipped), ctx.params, ctx.benchmark, fieldBatch);
  if (!views) return Object.assign(g, { record, skipped });
  const kept = { symbol: g.symbol, record, skipped };
  if (g.adjusted) kept.adjusted = true;
  if (edge) {
    for (const key of BAR_COLUMNS) if (g[key]) kept[key] = g[key].slice();
  }
  return kept;
}

// What an entry may carry besides its record and fields, kept in a pack by
// index for the few entries that have it.
const ENTRY_TEXTS = ['note', 'badBar', 'warnings', 'partial'];

// Records of a file's symbols, gathered as they are computed: names,
// records and fields (and the fields against a benchmark, in a screen with
// one), first and last dates, and the extras of ENTRY_TEXTS.
// joinPacks turns the packs of a batch of files into a few typed arrays
// before they cross to the main thread.
class RecordPack {
  constructor() {
    this.names = [];
    this.records = [];
    this.fields = [];
    this.relatives = null; // with a benchmark: computeOne's `relative` of each
    this.firstDates = [];
    this.lastDates = [];
    this.texts = null; // { [index]: { note?, badBar?, warnings? } }
  }

  add(one) {
    const at = this.names.length;
    for (const key of ENTRY_TEXTS) {
      if (one[key] === undefined) continue;
      if (this.texts === null) this.texts = {};
      if (this.texts[at] === undefined) this.texts[at] = {};
      this.texts[at][key] = one[key];
    }
    this.names.push(one.symbol);
    this.records.push(one.record);
    this.fields.push(one.fields);
    if (one.relative !== undefined) {
      if (this.relatives === null) this.relatives = [];
      this.relatives.push(one.relative);
    }
    this.firstDates.push(one.firstDate);
    this.lastDates.push(one.lastDate);
  }

  finish() {
    return {
      names: this.names, records: this.records, fields: this.fields, relatives: this.relatives,
      firstDates: this.firstDates, lastDates: this.lastDates, texts: this.texts,
    };
  }
}

// Puts the records and fields, first and last dates of a batch's packs
// into one typed array each, every pack keeping its `offset` into them and
// the `width` of a record: each symbol's record is followed by its fields
// in the same row of `records`, and in a screen with a benchmark by its
// `extra` fields against it, so a message carries three buffers in all.
// Each typed array made costs the thread an allocation and a collection,
// so none is made per file. `fieldBatch`: the FieldBatch the results'
// fields were computed with, flushed first.
function joinPacks(results, fieldBatch = null) {
  if (fieldBatch !== null) fieldBatch.flush();
  const packs = results.map((r) => r.pack).filter((p) => p !== null);
  let count = 0;
  for (const p of packs) count += p.names.length;
  const first = packs.find((p) => p.names.length > 0);
  const width = count > 0 ? first.records[0].length : 0;
  // Every task of a screen has the benchmark or none has.
  const extra = count > 0 && first.relatives !== null ? BENCHMARK_COUNT : 0;
  const stride = width + FIELD_COUNT + extra;
  const records = new Float64Array(count * stride);
  const firstDates = new Int32Array(count);
  const lastDates = new Int32Array(count);
  let at = 0;
  for (const p of packs) {
    for (let i = 0; i < p.names.length; i++) {
      records.set(p.records[i], (at + i) * stride);
      records.set(p.fields[i], (at + i) * stride + width);
      if (extra > 0) records.set(p.relatives[i], (at + i) * stride + width + FIELD_COUNT);
      firstDates[at + i] = p.firstDates[i];
      lastDates[at + i] = p.lastDates[i];
    }
    p.records = records;
    p.fields = null;
    p.relatives = null;
    if (extra > 0) p.extra = extra;
    p.firstDates = firstDates;
    p.lastDates = lastDates;
    p.width = width;
    p.offset = at;
    at += p.names.length;
  }
}

// The entries of a packed result: [{ symbol, record, fields, relative?,
// firstDate, lastDate, note?, badBar?, warnings?, partial? }], records and
// fields being views of the pack.
function unpackRecords(pack) {
  if (!pack) return [];
  const offset = pack.offset || 0;
  const extra = pack.extra || 0;
  const fieldsEnd = pack.width + FIELD_COUNT;
  const stride = fieldsEnd + extra;
  return pack.names.map((symbol, i) => {
    const k = offset + i;
    const e = {
      symbol,
      record: pack.records.subarray(k * stride, k * stride + pack.width),
      fields: pack.records.subarray(k * stride + pack.width, k * stride + fieldsEnd),
      firstDate: pack.firstDates[k],
      lastDate: pack.lastDates[k],
    };
    if (extra > 0) e.relative = pack.records.subarray(k * stride + fieldsEnd, (k + 1) * stride);
    if (pack.texts !== null && pack.texts[i] !== undefined) Object.assign(e, pack.texts[i]);
    return e;
  });
}

// ctx: { params: Int32Array, raw, parser, dateFormat, seed, calendar,
// benchmark: { dates, close } or null, fieldBatch? }: with a fieldBatch
// (fields.js's FieldBatch) the fields' ATRs may wait for its flush(), which
// joinPacks does.
// Returns { id, pack, rows, ignored, part, error, time, decimalComma } with
// the fields of a tally of the rows skipped (skipped-rows.js): `pack` the
// records (a RecordPack's finish()), `part` for a part task ({ groups,
// lines, needsWholeFile }), `error` an { file, line, reason } (for a part,
// lines count from the part's first line), `decimalComma` whether the
// numbers were read with a decimal comma (a part's, whether or not it
// ended in an error; the merge compares them).
// The reading options of a task's ctx, with `time` collecting the reading
// time.
function readOptionsOf(ctx, time) {
  return { raw: ctx.raw, parser: ctx.parser, dateFormat: ctx.dateFormat, wantOpen: false, timing: time };
}

// A result as runTask returns it, before anything is read: also what a
// task whose worker died comes to, with its `error`.
function emptyResult(id, error) {
  return {
    id, pack: null, rows: 0, ...newTally(), ignored: false, part: null, error,
    time: { read: 0, parse: 0, compute: 0, series: 0 }, decimalComma: false,
  };
}

// cache/file-task.js, required when first needed (it requires this file).
let cacheTaskModule = null;
function cacheTasks() {
  if (cacheTaskModule === null) cacheTaskModule = require('../cache/file-task');
  return cacheTaskModule;
}

function runTask(task, ctx) {
  const result = emptyResult(task.id, null);
  const { time } = result;
  const pack = new RecordPack();
  const fieldBatch = ctx.fieldBatch ?? null;
  const compute = (series, collector = null) => pack.add(computeOne(series, ctx.params, ctx.benchmark, fieldBatch, collector));
  const readOptions = { ...readOptionsOf(ctx, time), onSeries: compute };
  try {
    const t0 = now();
    if (task.kind === 'append' || task.capture) {
      // The cache's tasks (cache/file-task.js): a file that only grew, read
      // from where the last screen stopped, or a file read whole while its
      // symbols' rows are kept. An append that cannot go on is read whole.
      const cacheTask = cacheTasks();
      let kept = null;
      if (task.kind === 'append') {
        kept = cacheTask.readAppended(task, ctx, result, readOptionsOf(ctx, time), pack, compute);
      }
      if (kept === null) {
        if (task.kind === 'append') result.appendFailed = true;
        kept = cacheTask.readCapturing(task, ctx, result, readOptionsOf(ctx, time), compute);
      }
      time.parse = now() - t0 - time.read - time.series;
      time.compute = time.series;
      result.pack = pack.finish();
      result.cache = kept;
      return result;
    }
    if (task.kind === 'sample') {
      const s = sampleSeries(ctx.seed, task.index, ctx.calendar);
      const t1 = now();
      time.parse = t1 - t0;
      compute({ symbol: task.symbol, ...s });
      time.series = now() - t1;
      result.rows = s.dates.length;
    } else if (task.kind === 'part') {
      const r = readFilePart(task.file, task.start, task.end, {
        ...readOptions, path: task.path, symbol: task.symbol, onSeries: undefined,
        onDecimalComma: () => { result.decimalComma = true; },
        onGroups: (groups, { views }) => {
          const t1 = now();
          const kept = groups.map((g, k) => partGroup(g, k === 0 || k === groups.length - 1, views, ctx, fieldBatch));
          time.compute = now() - t1;
          return kept;
        },
      });
      time.parse = now() - t0 - time.read - time.compute;
      result.ignored = Boolean(r.ignored);
      result.rows = r.rows || 0;
      addTally(result, r);
      result.part = { groups: r.groups || [], lines: r.lines || 0, needsWholeFile: Boolean(r.needsWholeFile) };
      return result;
    } else {
      const parsed = readBarsFile(task.file, { ...readOptions, path: task.path, symbol: task.symbol });
      time.parse = now() - t0 - time.read - time.series;
      result.ignored = Boolean(parsed.ignored);
      result.rows = parsed.rows;
      addTally(result, parsed);
    }
    // Computing includes putting each symbol's bars in order, which is
    // done as each is handed over.
    time.compute = time.series;
    result.pack = pack.finish();
  } catch (err) {
    if (!(err instanceof InputError)) throw err;
    result.error = { file: err.file, line: err.line, reason: err.reason };
    result.pack = null;
    result.part = null;
    result.cache = null;
  }
  return result;
}

// The array buffers a result hands over instead of copying: a part's
// bars. Records are small, and copying them costs less than moving.
function transferables(result) {
  const list = [];
  if (result.cache) list.push(result.cache.slots.buffer);
  if (result.part) {
    const buffers = new Set();
    for (const g of result.part.groups) {
      for (const k of Object.keys(g)) if (ArrayBuffer.isView(g[k])) buffers.add(g[k].buffer);
    }
    list.push(...buffers);
  }
  return list;
}

module.exports = {
  runTask, emptyResult, computeOne, readOptionsOf, now, transferables, joinPacks, unpackRecords, badPriceNote, partialRecord,
  RecordPack,
};
