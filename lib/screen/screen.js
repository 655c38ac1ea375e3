'use strict';
// Screens a universe: computes every symbol's record on a pool of worker
// threads, rates momentum across the universe and applies the trend filter.

const { decodeRecord, defaultParams, MIN_HISTORY_BARS, STATUS_OK, STATUS_SHORT_HISTORY } = require('../api');
const { formatDateKey } = require('../dates');
const { collectInputs } = require('./inputs');
const { checkSampleOptions, sampleNames, sampleCalendar } = require('./sample');
const { runPool, coreCount } = require('./pool');
const { rsRatings, trendChecks, fromHighPct, isStale, DEFAULT_NEAR_HIGH_PCT, DEFAULT_MAX_STALE_WEEKDAYS } = require('./rank');

function now() {
  return Number(process.hrtime.bigint()) / 1e6;
}

function unratedReason(decoded, entry, params) {
  if (decoded.status === STATUS_SHORT_HISTORY) {
    const needed = Math.max(MIN_HISTORY_BARS, params[0]);
    return `short history: ${decoded.barCount} bar${decoded.barCount === 1 ? '' : 's'}, at least ${needed} needed`;
  }
  if (decoded.status !== STATUS_OK) {
    const where = entry.note ? ` (${entry.note})` : '';
    return `bad price: a close at or below zero in the last ${Math.max(1, params[0])} bars${where}`;
  }
  return 'momentum not computable (a missing or zero close at one of its horizon bars)';
}

// options:
//   paths        files and folders of CSV files; empty or absent → sample
//   inputs       instead of paths, what inputs.collectInputs found:
//                { files: [{ file, path, symbol }], problems }
//   sample       { symbols, years, seed } for the generated universe
//   params       Int32Array parameter vector (defaults when absent)
//   raw          ignore Adj Close columns
//   workers      pool size (defaults to one per core)
//   nearHighPct  trend filter's distance from the high, in percent
//   maxStale     weekdays a symbol's last bar may lag the universe's latest
//                bar and still be rated
//   dateFormat   'ymd', 'mdy' or 'dmy' for slashed or dotted dates
//   onProgress   (done, total) after each file or sample symbol
// Returns { source, rated, unrated, skipped, stats }.
async function screen(options = {}) {
  const params = options.params || defaultParams();
  const nearHighPct = options.nearHighPct ?? DEFAULT_NEAR_HIGH_PCT;
  const paths = options.paths || [];
  const started = now();

  let tasks;
  let skipped = [];
  let source;
  const workerData = {
    params: Array.from(params), raw: Boolean(options.raw), parser: options.parser, dateFormat: options.dateFormat,
  };
  if (paths.length > 0 || options.inputs) {
    const { files, problems } = options.inputs || collectInputs(paths);
    skipped = problems.map((e) => ({ file: e.file, line: e.line, reason: e.reason }));
    // file: the path as text to show; path: the path to open (a Buffer for
    // a name that is not UTF-8); symbol: what the file name stands for.
    tasks = files.map((f, id) => ({ id, kind: 'file', file: f.file, path: f.path, symbol: f.symbol }));
    source = { kind: 'files', paths: paths.slice(), files: files.length, unreadablePaths: problems.length };
  } else {
    const sample = checkSampleOptions(options.sample);
    const names = sampleNames(sample.symbols, sample.seed);
    tasks = names.map((symbol, id) => ({ id, kind: 'sample', index: id, symbol }));
    workerData.sample = { seed: sample.seed, years: sample.years, bars: sample.bars };
    const calendar = sampleCalendar(sample);
    source = {
      kind: 'sample', symbols: sample.symbols, years: sample.years, seed: sample.seed,
      firstDate: formatDateKey(calendar[0]), lastDate: formatDateKey(calendar[calendar.length - 1]),
    };
  }

  const size = Math.max(1, Math.min(options.workers || coreCount(), tasks.length || 1));
  const results = new Array(tasks.length);
  let done = 0;
  await runPool(tasks, {
    size,
    workerData,
    onResult: (r) => {
      results[r.id] = r;
      done++;
      if (options.onProgress) options.onProgress(done, tasks.length);
    },
  });
  const computed = now();

  const time = { read: 0, parse: 0, compute: 0 };
  let rows = 0;
  const seen = new Map();
  const entries = [];
  for (let id = 0; id < tasks.length; id++) {
    const r = results[id];
    time.read += r.time.read;
    time.parse += r.time.parse;
    time.compute += r.time.compute;
    if (r.error) {
      skipped.push(r.error);
      continue;
    }
    const file = tasks[id].file;
    const clash = r.symbols.find((s) => seen.has(s.symbol));
    if (clash) {
      skipped.push({ file, line: 0, reason: `symbol ${clash.symbol} was already read from ${seen.get(clash.symbol)}` });
      continue;
    }
    rows += r.rows;
    for (const s of r.symbols) {
      seen.set(s.symbol, file || 'the sample');
      entries.push({ ...s, file, path: tasks[id].path });
    }
  }

  // ---- rating ----
  // A symbol whose last bar lags the universe's latest bar by more than
  // maxStale weekdays is not rated: its momentum describes another time.
  const maxStale = options.maxStale ?? DEFAULT_MAX_STALE_WEEKDAYS;
  let universeEnd = 0;
  for (const e of entries) if (e.lastDate > universeEnd) universeEnd = e.lastDate;
  const rated = [];
  const unrated = [];
  for (const e of entries) {
    const record = decodeRecord(e.record);
    const base = {
      symbol: e.symbol,
      bars: record.barCount,
      firstDate: e.firstDate ? formatDateKey(e.firstDate) : null,
      lastDate: e.lastDate ? formatDateKey(e.lastDate) : null,
    };
    let row;
    if (record.status === STATUS_OK && !Number.isNaN(record.momentum)) {
      if (e.lastDate && isStale(e.lastDate, universeEnd, maxStale)) {
        row = { ...base, status: 'STALE', reason: `stale: last bar ${base.lastDate}, universe ends ${formatDateKey(universeEnd)}`, record };
        unrated.push(row);
      } else {
        row = { ...base, record };
        rated.push(row);
      }
    } else {
      row = { ...base, status: record.statusName, reason: unratedReason(record, e, params), record };
      unrated.push(row);
    }
    // Where the symbol was read from, for `show`; not part of the reports.
    Object.defineProperty(row, 'origin', { value: { file: e.file, path: e.path }, enumerable: false });
  }
  const ratings = rsRatings(rated.map((r) => r.record.momentum));
  rated.forEach((r, i) => {
    const checks = trendChecks(r.record, { nearHighPct });
    r.rating = ratings[i];
    r.fromHighPct = fromHighPct(r.record);
    r.avgValue = r.record.avgValue;
    r.passes = checks.passes;
    delete checks.passes;
    r.checks = checks;
  });
  rated.sort((a, b) => b.rating - a.rating
    || (b.record.momentum > a.record.momentum ? 1 : b.record.momentum < a.record.momentum ? -1 : 0)
    || (a.symbol < b.symbol ? -1 : a.symbol > b.symbol ? 1 : 0));
  unrated.sort((a, b) => (a.symbol < b.symbol ? -1 : a.symbol > b.symbol ? 1 : 0));

  const finished = now();
  return {
    source,
    params: Array.from(params),
    nearHighPct,
    maxStale,
    universeEnd: universeEnd ? formatDateKey(universeEnd) : null,
    rated,
    unrated,
    skipped,
    stats: {
      tasks: tasks.length,
      symbols: entries.length,
      rows,
      workers: size,
      time: { ...time, wall: finished - started, pool: computed - started },
    },
  };
}

module.exports = { screen };
