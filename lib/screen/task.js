'use strict';
// One unit of screening work: read (or generate) one file's bars and
// compute a record for each symbol in it. Runs inside a worker thread;
// everything it returns is plain data that crosses threads cheaply.

const { computeSymbol } = require('../engine');
const { readBarsFile, formatDateKey, InputError } = require('./csv');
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

// ctx: { params: Int32Array, raw: boolean, seed, calendar: Int32Array }
function runTask(task, ctx) {
  const time = { read: 0, parse: 0, compute: 0 };
  const result = { id: task.id, symbols: [], rows: 0, error: null, time };
  try {
    let parsed;
    if (task.kind === 'sample') {
      const t0 = now();
      const s = sampleSeries(ctx.seed, task.index, ctx.calendar);
      parsed = { symbols: [{ symbol: task.symbol, ...s }], rows: s.dates.length };
      time.parse = now() - t0;
    } else {
      const t0 = now();
      parsed = readBarsFile(task.file, { raw: ctx.raw, parser: ctx.parser, timing: time });
      time.parse = now() - t0 - time.read;
    }
    result.rows = parsed.rows;
    const t1 = now();
    for (const series of parsed.symbols) result.symbols.push(computeOne(series, ctx.params));
    time.compute = now() - t1;
  } catch (err) {
    if (!(err instanceof InputError)) throw err;
    result.error = { file: err.file, line: err.line, reason: err.reason };
    result.symbols = [];
  }
  return result;
}

module.exports = { runTask, computeOne };
