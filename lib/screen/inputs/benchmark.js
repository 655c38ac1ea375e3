'use strict';
// The benchmark of a screen (--benchmark SYMBOL): one symbol of the
// screened data, found among the inputs and read on the main thread before
// the workers start, with the screen's own reading settings, so that every
// worker measures its symbols against the same dates and closes.
//
// A benchmark comes from a file of its own, named after it as any
// one-symbol file is (SPY.csv, spy.us.txt), or from the built-in sample.
// A symbol that lives only inside a file of many symbols is not looked up
// there: such a file can be large enough that only the pool reads it, in
// parts. When two files are named after it, the first in input order is
// the one read, as it is the one the screen keeps.
//
// Whatever makes the benchmark unfit is refused before anything else is
// read, with the reason: not among the inputs (with the nearest name),
// unreadable, shorter than every field needs, a close not above zero, or
// a bar that cannot be true. A benchmark is a yardstick for every symbol
// of the screen: a wrong close there would be a wrong number everywhere.

const { readBarsFile } = require('../read/file');
const { InputError } = require('../input-error');
const { checkBars } = require('../read/bar-checks');
const { normaliseSymbol, nearestSymbol } = require('../symbols');
const { formatDateKey } = require('../../dates');
const { sampleNames, sampleCalendar, sampleSeries } = require('./sample');
const { MIN_BENCHMARK_BARS, RS_HIGH_DATES, REL_PERF_BARS } = require('../run/benchmark');

// Why the benchmark cannot be used. `symbol` is the name as normalised;
// the command line shows it as an error of its --benchmark option.
class BenchmarkError extends Error {
  constructor(symbol, reason) {
    super(`screen: benchmark ${symbol}: ${reason}`);
    this.name = 'BenchmarkError';
    this.symbol = symbol;
    this.reason = reason;
  }
}

// The one symbol a benchmark option names, normalised as file names and
// tickers are. Throws a RangeError for an empty name or a list.
function benchmarkSymbol(text) {
  const parts = String(text).split(/[\s,;]+/).filter((s) => s !== '');
  if (parts.length === 0) throw new RangeError('a benchmark is one symbol, such as SPY; got an empty name');
  if (parts.length > 1) {
    throw new RangeError(`a benchmark is one symbol, got a list (${parts.join(', ')}); name the one symbol to measure the others against`);
  }
  return normaliseSymbol(parts[0]);
}

function didYouMean(symbol, names) {
  const near = nearestSymbol(symbol, names);
  return near === null ? '' : `; did you mean ${near}?`;
}

// The benchmark's series from the input files ({ file, path, symbol } as
// collectInputs gives them), read as the workers read every file.
function fileSeries(symbol, files, read) {
  const entry = files.find((f) => f.symbol === symbol);
  if (entry === undefined) {
    const names = [...new Set(files.map((f) => f.symbol))];
    throw new BenchmarkError(symbol, `no file of its own among the ${files.length} input file${files.length === 1 ? '' : 's'}${didYouMean(symbol, names)} (a benchmark is read from a file named after it, such as ${symbol}.csv, not from inside a file of many symbols)`);
  }
  let parsed;
  try {
    parsed = readBarsFile(entry.file, { ...read, wantOpen: false, path: entry.path, symbol: entry.symbol });
  } catch (err) {
    if (err instanceof InputError) throw new BenchmarkError(symbol, `cannot be read: ${err.message}`);
    throw err;
  }
  if (parsed.ignored) throw new BenchmarkError(symbol, `${entry.file} is not a file of bars`);
  const series = parsed.symbols.find((s) => s.symbol === symbol);
  if (series === undefined) {
    const held = parsed.symbols.map((s) => s.symbol);
    throw new BenchmarkError(symbol, `${entry.file} holds no bars of ${symbol}: its ticker column names ${held.slice(0, 5).join(', ')}${held.length > 5 ? ', ...' : ''}`);
  }
  return { file: entry.file, series };
}

function sampleSeriesOf(symbol, sample) {
  const names = sampleNames(sample.symbols, sample.seed);
  const index = names.indexOf(symbol);
  if (index < 0) {
    throw new BenchmarkError(symbol, `not among the ${names.length} symbols of the built-in sample${didYouMean(symbol, names)}`);
  }
  return { file: null, series: sampleSeries(sample.seed, index, sampleCalendar(sample)) };
}

// Refuses a series that cannot serve as every symbol's yardstick.
function checkSeries(symbol, where, series) {
  const n = series.dates.length;
  if (n < MIN_BENCHMARK_BARS) {
    const maxSpan = REL_PERF_BARS[REL_PERF_BARS.length - 1];
    throw new BenchmarkError(symbol, `too short: ${where} has ${n} bar${n === 1 ? '' : 's'}, a benchmark needs at least ${MIN_BENCHMARK_BARS} (relPerf${maxSpan} compares closes ${maxSpan} shared dates apart, rsLineHigh looks over ${RS_HIGH_DATES})`);
  }
  for (let i = 0; i < n; i++) {
    const c = series.close[i];
    if (!(c > 0 && c < Infinity)) {
      throw new BenchmarkError(symbol, `${where} has a close of ${c} on ${formatDateKey(series.dates[i])}; a benchmark's closes must all be above zero`);
    }
  }
  const checked = checkBars(series);
  if (checked !== null && checked.badBar !== null) {
    throw new BenchmarkError(symbol, `${where} has a bar that cannot be true: ${checked.badBar}`);
  }
}

// name: the benchmark option as given; settings: the screen's (settings.js);
// files: the input files, for a screen of files. Returns { symbol, file,
// dates: Int32Array, close: Float64Array } (file: null for the sample).
// Throws a BenchmarkError.
function readBenchmark(name, settings, files) {
  const symbol = benchmarkSymbol(name);
  const { file, series } = settings.sample ? sampleSeriesOf(symbol, settings.sample) : fileSeries(symbol, files, settings.read);
  checkSeries(symbol, file === null ? `${symbol} of the built-in sample` : file, series);
  return Object.freeze({
    symbol,
    file,
    dates: Int32Array.from(series.dates),
    close: Float64Array.from(series.close),
  });
}

module.exports = { readBenchmark, benchmarkSymbol, BenchmarkError };
