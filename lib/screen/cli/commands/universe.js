'use strict';
// What `screen` and `show` share: turning the universe options into a
// screen() run (with its progress bar), and reporting skipped files.

const { fail } = require('../options');
const { UnknownColumnError, BENCHMARK_COLUMNS } = require('../../report/columns');
const { WhereOptionError } = require('../../report/where-fields');
const { collectInputs } = require('../../inputs/collect');
const { describeSkip, plural } = require('../../report/render');
const { terminalText } = require('../../escape');
const { progressReporter } = require('../../run/progress');
const { defaultCacheFolder } = require('../../cache/location');
const { BenchmarkError } = require('../../inputs/benchmark');

// Sample settings given under screen/show, in sample.js's terms.
function sampleSettings(values) {
  const out = {};
  if (values['sample-symbols'] !== undefined) out.symbols = values['sample-symbols'];
  if (values['sample-years'] !== undefined) out.years = values['sample-years'];
  if (values['sample-seed'] !== undefined) out.seed = values['sample-seed'];
  return out;
}

// For a column a run without --benchmark lacks: that --benchmark brings it.
function benchmarkHint(values, name) {
  const wanted = String(name).toLowerCase();
  if (values.benchmark !== undefined || !BENCHMARK_COLUMNS.some((c) => c.name.toLowerCase() === wanted)) return '';
  return ` (${name} is a column of a screen with --benchmark SYMBOL)`;
}

// Screens the universe the options describe; `view` (screen only) says
// which rows its reports show: { top, sort, minValue, onlyPassing, only };
// `extra` holds further options of screen() (screen only: groups,
// previous).
async function screenUniverse(values, paths, io, view = {}, extra = {}) {
  const sample = sampleSettings(values);
  if (paths.length > 0 && Object.keys(sample).length > 0) {
    fail('--sample-symbols, --sample-years and --sample-seed describe the built-in sample; they cannot be used with PATHs');
  }
  if (values.cache !== undefined && values['no-cache']) fail('--cache DIR and --no-cache cannot be used together');
  const { screen } = require('../../screen');
  const inputs = paths.length > 0 ? collectInputs(paths) : undefined;
  const progress = progressReporter(io.stderr, {
    enabled: !values['no-progress'], unit: paths.length > 0 ? 'files' : 'symbols',
  });
  try {
    return await screen({
      paths: inputs ? paths : undefined,
      inputs,
      sample,
      params: values.params,
      raw: Boolean(values.raw),
      workers: values.workers,
      nearHighPct: values['near-high'],
      trend: values.trend,
      maxStale: values['max-stale'],
      dateFormat: values['date-format'],
      cache: values['no-cache'] ? false : values.cache ?? defaultCacheFolder(),
      benchmark: values.benchmark,
      ...view,
      ...extra,
      onProgress: progress.onProgress,
    });
  } catch (err) {
    // A column the run does not have, named by --columns or --sort; one
    // of those a benchmark brings is named as such.
    if (err instanceof UnknownColumnError) {
      fail(`--${err.option}${err.option === 'sort' ? '' : ':'} ${err.detail}${benchmarkHint(values, err.column)}`);
    }
    if (err instanceof BenchmarkError) fail(`--benchmark ${err.symbol}: ${err.reason}`, { pointer: false });
    // A --where that cannot be read: the expression with carets under the
    // fault.
    if (err instanceof WhereOptionError) {
      const { message, offset, length } = err.whereError;
      const hint = /^unknown field/.test(message) ? benchmarkHint(values, String(values.where).slice(offset, offset + length)) : '';
      fail(`--where: ${message}${hint}`, { pointer: false, detail: `${err.whereError.caretText('  ')}\n` });
    }
    throw err;
  } finally {
    progress.close();
  }
}

// Skipped files and the reader's notices, one escaped line each on stderr.
function warnSkipped(result, io) {
  for (const notice of result.notices ?? []) io.stderr.write(`velmorant: ${terminalText(notice)}\n`);
  for (const s of result.skipped) io.stderr.write(`velmorant: skipped ${describeSkip(s)}\n`);
  for (const c of result.clashes ?? []) io.stderr.write(`velmorant: left out ${describeSkip(c)}\n`);
  if (result.skipped.length > 0) {
    const total = result.source.files + result.source.unreadablePaths;
    io.stderr.write(`velmorant: ${result.skipped.length} of ${plural(total, 'input file')} skipped\n`);
  }
}

// The message for a run that found nothing to screen.
function nothingToScreen(result, paths) {
  const s = result.source;
  const why = s.kind === 'files' && s.files === 0 && s.unreadablePaths === 0
    ? `no *.csv or *.txt files found in ${paths.map(terminalText).join(', ')}`
    : 'no input file could be read';
  return `velmorant: nothing to screen: ${why}\n`;
}

module.exports = { screenUniverse, warnSkipped, nothingToScreen };
