'use strict';
// Screens a universe: computes every symbol's record on a pool of worker
// threads, rates momentum across the universe and applies the trend filter.

const fs = require('fs');
const { decodeRecord, PARAM, MIN_HISTORY_BARS, STATUS_OK, STATUS_SHORT_HISTORY } = require('../api');
const { formatDateKey } = require('../dates');
const { lineCuts } = require('./read/csv');
const { collectInputs } = require('./inputs/collect');
const { sampleNames, sampleCalendar } = require('./inputs/sample');
const { runPool, startWorkers, poolSize } = require('./run/pool');
const { mergeParts } = require('./run/merge-parts');
const { unpackRecords, emptyResult, now } = require('./run/task');
const { checkScreenOptions } = require('./screen-options');
const { SKIPPED_ROWS } = require('./read/skipped-rows');
const { rsRatings, trendChecks, rowValue, fromHighPct, isStale } = require('./rate/rank');
const { rateGroups } = require('./rate/groups');
const { screenSettings, withBenchmark, taskContext } = require('./settings');
const { readBenchmark } = require('./inputs/benchmark');
const { CacheShards } = require('./cache/shards');

function unratedReason(decoded, entry, params) {
  if (decoded.status === STATUS_SHORT_HISTORY) {
    const needed = Math.max(MIN_HISTORY_BARS, params[PARAM.lookbackBars]);
    return `short history: ${decoded.barCount} bar${decoded.barCount === 1 ? '' : 's'}, at least ${needed} needed`;
  }
  if (decoded.status !== STATUS_OK) {
    const where = entry.note ? ` (${entry.note})` : '';
    return `bad price: a close at or below zero in the last ${Math.max(1, params[PARAM.lookbackBars])} bars${where}`;
  }
  return 'momentum not computable (a missing or zero close at one of its horizon bars)';
}

// The part of a symbol's report row that depends on its own bars alone:
// `fields` are its fields (run/fields.js, a view of the worker's pack, read
// by the column table), `relative` its fields against the benchmark
// (run/benchmark.js's benchmarkInto, in a screen with one), `warnings` what
// the checks of its bars found (plain text, possibly none), `partial` what
// a history too short for a record still defines of it (task.js's
// partialRecord).
function baseRow(e) {
  const record = decodeRecord(e.record);
  const row = {
    symbol: e.symbol,
    bars: record.barCount,
    firstDate: e.firstDate ? formatDateKey(e.firstDate) : null,
    lastDate: e.lastDate ? formatDateKey(e.lastDate) : null,
    lastDateKey: e.lastDate || null,
    record,
    fields: e.fields,
    warnings: e.warnings || [],
  };
  if (e.partial) row.partial = e.partial;
  if (e.relative) row.relative = e.relative;
  return row;
}

// The status of the benchmark's own row: the yardstick is not rated
// among the symbols it measures.
const BENCHMARK_STATUS = 'BENCHMARK';

function benchmarkReason(benchmark, e) {
  const from = benchmark.file !== null && e.file !== benchmark.file
    ? `; read as the benchmark from ${benchmark.file}, screened from ${e.file}` : '';
  return `the benchmark: the yardstick of rsLine and relPerf, not rated itself${from}`;
}

// Unpacks a file's records and starts their report rows as the result
// arrives, while the workers go on with other files.
function rowsOfResult(r) {
  if (r.error || r.ignored || !r.pack) return;
  r.entries = unpackRecords(r.pack);
  for (const e of r.entries) e.row = baseRow(e);
  r.pack = null;
}

// A file larger than this is read in parts by several workers at once.
const SPLIT_BYTES = 64 * 1024 * 1024;
const MIN_PART_BYTES = 16 * 1024 * 1024;
const MAX_PART_BYTES = 64 * 1024 * 1024;

// One task per file, or per part of a file too large for one worker.
// `partBytes` (tests) sets both the size above which a file is split and
// the size of its parts.
// `files` are the input walk's entries: { file: the name to show, path: the
// path to open (a Buffer for a name that is not UTF-8), symbol: what the
// file name stands for, size: its size when the walk saw it (looked up
// here when not given) }.
function fileTasks(files, workers, partBytes) {
  const tasks = [];
  for (const { file, path, symbol, size: walkedSize } of files) {
    let size = walkedSize ?? 0;
    if (walkedSize === undefined) {
      try {
        const st = fs.statSync(path);
        if (st.isFile()) size = st.size;
      } catch { /* the reader reports it */ }
    }
    if (size <= (partBytes || SPLIT_BYTES)) {
      tasks.push({ id: tasks.length, kind: 'file', file, path, symbol });
      continue;
    }
    const part = partBytes || Math.min(MAX_PART_BYTES, Math.max(MIN_PART_BYTES, Math.ceil(size / (4 * workers))));
    const cuts = lineCuts(path, size, Math.ceil(size / part));
    for (let k = 0; k + 1 < cuts.length; k++) {
      tasks.push({
        id: tasks.length, kind: 'part', file, path, symbol, part: k, parts: cuts.length - 1, start: cuts[k], end: cuts[k + 1],
      });
    }
  }
  return tasks;
}

// fileTasks, with the screen's cache: a file goes to the thread of its
// shard of the cache (a 'shard' task), which reads it whole the first time
// however large (a large file's new rows are then read alone), unless its
// name is not text.
function cachedFileTasks(files, workers, partBytes) {
  const tasks = [];
  for (const input of files) {
    const { file, path, symbol, size, stamp } = input;
    if (typeof path === 'string' && stamp !== undefined) {
      tasks.push({
        id: tasks.length, kind: 'shard', shard: CacheShards.shardOf(input), file, path, symbol, size, stamp,
      });
      continue;
    }
    for (const t of fileTasks([input], workers, partBytes)) {
      t.id = tasks.length;
      tasks.push(t);
    }
  }
  return tasks;
}

// options (checked by screen-options.js):
//   paths        files and folders of CSV files (a non-empty array of
//                strings); absent → the sample
//   inputs       instead of paths, what inputs.collectInputs found:
//                { files: [{ file, path, symbol }], problems }
//   sample       { symbols, years, seed } for the generated universe
//   params       named parameters over the defaults, or an Int32Array
//                parameter vector (defaults when absent)
//   raw          ignore Adj Close columns
//   parser       'auto' (default: csv-parse only for files with quotes) or
//                'csv-parse' for every file
//   dateFormat   'ymd' | 'mdy' | 'dmy': the order of dates written with the
//                year last (dotted ones are day first without it)
//   workers      pool size (defaults to one per core; capped at two per
//                core and at the number of tasks)
//   workerMemoryMb  heap limit of each worker
//   partBytes    split files larger than this into parts of this size
//                (default: files over 64 MiB, into parts of 16-64 MiB)
//   nearHighPct  trend filter's distance from the high, in percent
//   maxStale     weekdays a symbol's last bar may lag the universe's latest
//                bar and still be rated
//   groups       { file, columns, bySymbol } as inputs/groups-file.js
//                reads a groups file: every row gets its group fields and
//                its group's rating and rank (rate/groups.js), and the run
//                the group columns, groupRating and groupRank
//   previous     { file, format, symbols } as inputs/previous-screen.js
//                reads an earlier screen's output: the reports give each
//                row shown its change and list the dropped symbols
//                (report/changes.js); the run has the change column
//   only, onlyPassing, minValue, sort, top
//                which rated rows the reports show (all by default): only
//                these symbols, only those that pass the trend filter,
//                only those trading at least minValue a day, in --sort
//                order ({ key, direction }: any sortable column of the
//                run), the first `top` of them
//   benchmark    a symbol of the screened data (a file of its own, or a
//                symbol of the sample) to measure every other symbol
//                against; it is read before the workers start, and is not
//                rated itself (status BENCHMARK). A benchmark that is not
//                among the inputs, cannot be read or is too short is an
//                error (inputs/benchmark.js's BenchmarkError)
//   onProgress   (done, total) after each file or sample symbol
// Returns { settings, source, rated, unrated, skipped, clashes, files,
// notices, stats } (and params, nearHighPct and maxStale: the settings'):
//   settings  the run's settings (settings.js), frozen
//   skipped   [{ file, line, reason }] files that could not be read
//   clashes   [{ file, line: 0, symbol, keptFrom, reason }] single symbols
//             left out because an earlier file already had them (the first
//             file in input order keeps the symbol; the rest of the later
//             file is read); not skipped files, so --strict passes
//   files     { ignored, missingDays, repeatedDates, incompleteBars }: the
//             number of .txt files that are not bar data, and per kind of
//             row skipped (skipped-rows.js) the files with such rows, as
//             [{ file, count, line }] (line: the first such row)
//   notices   [string] things the run adjusted, e.g. a capped worker count
//   groups    (with the groups option) { file, column, columns, list }:
//             the groups of the first group column, strongest first
//             (rate/groups.js)
//   previous  (with the previous option) the earlier screen, as given
//   each rated/unrated entry has lastDateKey, its last bar as YYYYMMDD, and
//             warnings, what the checks of its bars found (bar-checks.js:
//             bars a hair outside their range, possible unadjusted splits)
//             as plain-text strings, [] when none; a symbol with a bar
//             that cannot be true is unrated with status BAD_BAR
async function screen(given) {
  // Every option is checked (and `params` made a vector) before anything
  // is read (screen-options.js); the settings are made from them once.
  const options = checkScreenOptions(given);
  let settings = screenSettings(options);
  const { paths, params, nearHighPct, maxStale, trend } = settings;
  const started = now();

  let tasks;
  let skipped = [];
  let source;
  const notices = [];
  // Each worker makes its task context from its own copy of the settings.
  let workerData = { settings };
  // The cache (cache/), when the screen keeps one: its threads start now
  // and read their shards while the folders are walked. A screen with a
  // benchmark reads its files whole (the cache does not keep the fields
  // against a benchmark).
  const shards = settings.cache !== null && settings.paths.length > 0 && options.benchmark === undefined
    && taskContext(settings).tail !== null ? new CacheShards(settings, settings.workerMemoryMb) : null;
  // Workers boot (tens of milliseconds each) while the folders are walked,
  // unless they are to carry a benchmark that is read after the walk, or
  // the cache's threads may read every file.
  let booting = [];
  let inputFiles = null;
  if (settings.sample === null) {
    if (!options.inputs && options.benchmark === undefined && shards === null) {
      booting = startWorkers(poolSize(settings.workers, Infinity).size, { workerData, memoryMb: settings.workerMemoryMb });
    }
    try {
      const inputs = options.inputs || collectInputs(paths);
      inputFiles = inputs.files;
      skipped = inputs.problems.map((e) => ({ file: e.file, line: e.line, reason: e.reason }));
      const workers = poolSize(settings.workers, inputFiles.length).size;
      tasks = shards === null ? fileTasks(inputFiles, workers, settings.partBytes) : cachedFileTasks(inputFiles, workers, settings.partBytes);
      source = { kind: 'files', paths: paths.slice(), files: inputFiles.length, unreadablePaths: inputs.problems.length };
    } catch (err) {
      for (const w of booting) w.terminate().catch(() => {});
      if (shards !== null) shards.stop();
      throw err;
    }
  } else {
    const { sample } = settings;
    const names = sampleNames(sample.symbols, sample.seed);
    tasks = names.map((symbol, id) => ({ id, kind: 'sample', index: id, symbol }));
    const calendar = sampleCalendar(sample);
    source = {
      kind: 'sample', symbols: sample.symbols, years: sample.years, seed: sample.seed,
      firstDate: formatDateKey(calendar[0]), lastDate: formatDateKey(calendar[calendar.length - 1]),
    };
  }
  if (options.benchmark !== undefined) {
    settings = withBenchmark(settings, readBenchmark(options.benchmark, settings, inputFiles));
    workerData = { settings };
  }

  const results = new Array(tasks.length);
  let done = 0;
  const onResult = (r) => {
    results[r.id] = r;
    rowsOfResult(r);
    done++;
    if (options.onProgress) options.onProgress(done, tasks.length);
  };
  // With a cache, the files go to the threads of their shards; files read
  // in parts (and any a shard's thread could not screen) to the pool.
  let cacheCounts = null;
  let pooled = tasks;
  let fromShards = null;
  if (shards !== null) {
    pooled = tasks.filter((t) => t.kind !== 'shard');
    fromShards = shards.run(tasks.filter((t) => t.kind === 'shard'), onResult);
  }
  let workerCount = 0;
  const runPooled = (list) => {
    const { size, notice } = poolSize(settings.workers, list.length);
    if (workerCount === 0) workerCount = size;
    if (notice && list.length > 0) notices.push(notice);
    if (list.length > 0 && booting.length === 0 && shards !== null) {
      booting = startWorkers(size, { workerData, memoryMb: settings.workerMemoryMb });
    }
    const started = booting;
    booting = [];
    return runPool(list, {
      size,
      started,
      workerData,
      memoryMb: settings.workerMemoryMb,
      failed: (task, reason) => emptyResult(task.id, { file: task.file, line: 0, reason }),
      onResult,
    });
  };
  try {
    await runPooled(pooled);
    if (fromShards !== null) {
      const { counts, failed } = await fromShards;
      cacheCounts = counts;
      if (failed.length > 0) {
        await runPooled(failed.map((t) => ({ ...t, kind: 'file' })));
        cacheCounts.whole += failed.length;
      }
    }
  } catch (err) {
    if (shards !== null) shards.stop();
    throw err;
  }
  const computed = now();

  const time = { read: 0, parse: 0, compute: 0, merge: 0 };
  let rows = 0;
  const seen = new Map();
  const entries = [];
  const clashes = [];
  const files = { ignored: 0 };
  for (const { kind } of SKIPPED_ROWS) files[kind] = [];
  let mergeContext = null;
  for (let id = 0; id < tasks.length; id++) {
    let r = results[id];
    const task = tasks[id];
    if (task.kind === 'part') {
      if (task.part > 0) continue;
      const t0 = now();
      if (mergeContext === null) mergeContext = taskContext(settings);
      r = mergeParts(task, results.slice(id, id + task.parts), mergeContext);
      for (let k = id; k < id + task.parts; k++) results[k] = null;
      time.merge += now() - t0;
    }
    time.read += r.time.read;
    time.parse += r.time.parse;
    time.compute += r.time.compute;
    if (r.error) {
      skipped.push(r.error);
      continue;
    }
    if (r.ignored) {
      files.ignored++;
      continue;
    }
    for (const { kind } of SKIPPED_ROWS) {
      if (r[kind] > 0) files[kind].push({ file: task.file, count: r[kind], line: r.firstSkipped[kind] });
    }
    const file = task.file;
    rows += r.rows;
    // A merged file brings its symbols; any other its entries (rowsOfResult).
    for (const s of r.symbols || r.entries || []) {
      const first = seen.get(s.symbol);
      if (first !== undefined) {
        clashes.push({ file, line: 0, symbol: s.symbol, keptFrom: first, reason: `symbol ${s.symbol} was already read from ${first}; kept from there, left out here` });
        continue;
      }
      seen.set(s.symbol, file || 'the sample');
      // Each entry is a fresh object of its own: marked in place.
      s.file = file;
      s.path = task.path;
      entries.push(s);
    }
  }

  // ---- rating ----
  // A symbol whose last bar lags the universe's latest bar by more than
  // maxStale weekdays is not rated: its momentum describes another time.
  let universeEnd = 0;
  for (const e of entries) if (e.lastDate > universeEnd) universeEnd = e.lastDate;
  const rated = [];
  const unrated = [];
  const { benchmark } = settings;
  for (const e of entries) {
    // Properties are added in place (not spread into a new object): a
    // universe may hold hundreds of thousands of symbols.
    const row = e.row || baseRow(e);
    const { record } = row;
    if (benchmark !== null && e.symbol === benchmark.symbol) {
      row.status = BENCHMARK_STATUS;
      row.reason = benchmarkReason(benchmark, e);
      unrated.push(row);
    } else if (e.badBar) {
      // A bar that cannot be true: whatever the record says was computed
      // from it.
      row.status = 'BAD_BAR';
      row.reason = e.badBar;
      unrated.push(row);
    } else if (record.status === STATUS_OK && !Number.isNaN(record.momentum)) {
      if (e.lastDate && isStale(e.lastDate, universeEnd, maxStale)) {
        row.status = 'STALE';
        row.reason = `stale: last bar ${row.lastDate}, universe ends ${formatDateKey(universeEnd)}`;
        unrated.push(row);
      } else {
        rated.push(row);
      }
    } else {
      row.status = record.statusName;
      row.reason = unratedReason(record, e, params);
      unrated.push(row);
    }
    // Where the symbol was read from, for `show`; not part of the reports.
    Object.defineProperty(row, 'origin', { value: { file: e.file, path: e.path }, enumerable: false });
  }
  const ratings = rsRatings(rated.map((r) => r.record.momentum));
  rated.forEach((r, i) => {
    const checks = trendChecks((name) => rowValue(r, name), { nearHighPct, trend });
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
  const groups = options.groups ? rateGroups(rated, unrated, options.groups) : null;

  if (shards !== null) notices.push(...await shards.finish());
  const finished = now();
  return {
    settings,
    source,
    // The settings' own values, where programs have read them so far.
    params: Array.from(params),
    nearHighPct,
    maxStale,
    universeEnd: universeEnd ? formatDateKey(universeEnd) : null,
    rated,
    unrated,
    skipped,
    clashes,
    files,
    notices,
    ...(groups ? { groups } : {}),
    ...(options.previous ? { previous: options.previous } : {}),
    stats: {
      tasks: tasks.length,
      symbols: entries.length,
      rows,
      workers: workerCount,
      parts: tasks.filter((t) => t.kind === 'part').length,
      // With a cache: the files taken from it as they were, those read on
      // from where the last screen stopped, and those read whole.
      cache: cacheCounts,
      time: { ...time, wall: finished - started, pool: computed - started },
    },
  };
}

module.exports = { screen };
