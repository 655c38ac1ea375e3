'use strict';
// The velmorant command line: `screen` and `sample`.

const fs = require('fs');
const path = require('path');
const { parseArgs } = require('util');

const EXIT = Object.freeze({ OK: 0, STRICT: 1, USAGE: 2, NO_INPUT: 3, FAILURE: 4 });

const HELP = `Usage:
  velmorant screen [PATH...] [options]
  velmorant sample DIR [--symbols N] [--years Y] [--seed S]
  velmorant --help | --version

screen  Computes a record for every symbol, rates momentum across the
        universe (RS 1-99) and applies the trend filter. PATHs are CSV files
        or folders of them (searched recursively for *.csv and *.txt), one
        symbol per file, named by the file; a <TICKER> column names symbols
        itself. Without PATHs, the built-in sample universe is screened.

  --format table|csv|json|html
                           output format (default table); html is one
                           self-contained page with charts
  --top N                  show the N best-rated symbols (table default 50,
                           csv/json default all; 0 = all)
  --min-value X            only symbols whose average traded value (close x
                           volume over volumeWindow bars) is at least X;
                           K, M, B and T suffixes allowed (e.g. 20M)
  --only-passing           only symbols that pass the trend filter
  --params NAME=V,...      override record parameters: lookbackBars (253),
                           priorExtraBars (63), highWindow (253),
                           volumeWindow (50), emaPeriodA (50), emaPeriodB
                           (150), emaPeriodC (200), rsiPeriod (14),
                           adxPeriod (14)
  --near-high PCT          trend filter: close at most PCT percent below the
                           highWindow high (default 25)
  --raw                    ignore Adj Close columns (default: scale high, low
                           and close by Adj Close / Close)
  --strict                 exit with status 1 if any input file was skipped
  --workers N              worker threads (default: one per core)
  --no-progress            never draw the progress bar
  --symbols N --years Y --seed S
                           size and seed of the built-in sample (300, 10, 1)

sample  Writes a generated universe as DIR/<SYMBOL>.csv files
        (Date,Open,High,Low,Close,Volume); with the same settings it is the
        universe that \`velmorant screen\` screens without PATHs.

Trend filter: close above the three EMAs, the emaPeriodB EMA above the
emaPeriodC EMA, close within --near-high percent of the highWindow high,
and momentum above its value 63 bars earlier.

Exit status: 0 success; 1 --strict and an input file was skipped;
2 usage error; 3 nothing to screen (no readable symbol); 4 internal failure.
`;

class UsageError extends Error {}

function fail(message) {
  throw new UsageError(message);
}

function parseInteger(text, option, min, max) {
  if (!/^[+-]?\d+$/.test(String(text).trim())) fail(`${option} needs a whole number, got "${text}"`);
  const v = Number(text);
  if (v < min || v > max) fail(`${option} must be between ${min} and ${max}, got ${v}`);
  return v;
}

function parseAmount(text, option) {
  const m = /^\s*(\d+(?:\.\d*)?|\.\d+)(?:e([+-]?\d+))?\s*([kmbt])?\s*$/i.exec(String(text));
  if (m === null) fail(`${option} needs an amount such as 5000000 or 5M, got "${text}"`);
  const scale = { k: 1e3, m: 1e6, b: 1e9, t: 1e12 }[(m[3] || '').toLowerCase()] || 1;
  return Number(`${m[1]}${m[2] ? `e${m[2]}` : ''}`) * scale;
}

function parseNumber(text, option) {
  const v = Number(text);
  if (String(text).trim() === '' || !Number.isFinite(v)) fail(`${option} needs a number, got "${text}"`);
  return v;
}

// "name=value,name=value" → the parameter vector.
function parseParams(text, defaultParams) {
  const overrides = {};
  for (const part of String(text).split(',')) {
    if (part.trim() === '') continue;
    const eq = part.indexOf('=');
    if (eq < 1) fail(`--params entries look like name=value, got "${part}"`);
    const name = part.slice(0, eq).trim();
    const value = part.slice(eq + 1).trim();
    if (!/^[+-]?\d+$/.test(value)) fail(`--params ${name} needs a whole number, got "${value}"`);
    overrides[name] = Number(value);
  }
  try {
    return defaultParams(overrides);
  } catch (err) {
    if (err instanceof TypeError) fail(`--params: ${err.message.replace(/^defaultParams: /, '')}`);
    throw err;
  }
}

const SCREEN_OPTIONS = {
  format: { type: 'string' },
  top: { type: 'string' },
  'min-value': { type: 'string' },
  'only-passing': { type: 'boolean' },
  params: { type: 'string' },
  'near-high': { type: 'string' },
  raw: { type: 'boolean' },
  strict: { type: 'boolean' },
  workers: { type: 'string' },
  'no-progress': { type: 'boolean' },
  symbols: { type: 'string' },
  years: { type: 'string' },
  seed: { type: 'string' },
  help: { type: 'boolean', short: 'h' },
};

const SAMPLE_OPTIONS = {
  symbols: { type: 'string' },
  years: { type: 'string' },
  seed: { type: 'string' },
  help: { type: 'boolean', short: 'h' },
};

function parse(argv, options) {
  try {
    return parseArgs({ args: argv, options, allowPositionals: true, strict: true });
  } catch (err) {
    return fail(err.message);
  }
}

function sampleSettings(values) {
  const out = {};
  if (values.symbols !== undefined) out.symbols = parseInteger(values.symbols, '--symbols', 1, 1000000);
  if (values.years !== undefined) out.years = parseInteger(values.years, '--years', 1, 100);
  if (values.seed !== undefined) out.seed = parseInteger(values.seed, '--seed', 0, 4294967295);
  return out;
}

// A one-line bar on stderr, redrawn at most ten times a second. Only ever
// created when stderr is a terminal.
function progressBar(stream, unit) {
  let last = 0;
  let drawn = false;
  return {
    update(done, total) {
      const t = Date.now();
      if (done < total && t - last < 100) return;
      last = t;
      const width = 30;
      const filled = Math.round((width * done) / total);
      stream.write(`\r[${'#'.repeat(filled)}${'.'.repeat(width - filled)}] ${done}/${total} ${unit}`);
      drawn = true;
    },
    clear() {
      if (drawn) stream.write('\r\x1b[K');
      drawn = false;
    },
  };
}

const PROGRESS_MIN_TASKS = 200;

async function runScreen(argv, io) {
  const { values, positionals } = parse(argv, SCREEN_OPTIONS);
  if (values.help) {
    io.stdout.write(HELP);
    return EXIT.OK;
  }
  const { defaultParams } = require('../api');
  const format = values.format === undefined ? 'table' : values.format;
  if (!['table', 'csv', 'json', 'html'].includes(format)) fail(`--format must be table, csv, json or html, got "${format}"`);
  const view = {
    top: values.top === undefined ? (format === 'table' ? 50 : 0) : parseInteger(values.top, '--top', 0, 1e9),
    minValue: values['min-value'] === undefined ? 0 : parseAmount(values['min-value'], '--min-value'),
    onlyPassing: Boolean(values['only-passing']),
  };
  const params = values.params === undefined ? defaultParams() : parseParams(values.params, defaultParams);
  const nearHighPct = values['near-high'] === undefined ? undefined : parseNumber(values['near-high'], '--near-high');
  if (nearHighPct !== undefined && (nearHighPct < 0 || nearHighPct > 100)) fail('--near-high must be between 0 and 100');
  const workers = values.workers === undefined ? undefined : parseInteger(values.workers, '--workers', 1, 1024);
  const sample = sampleSettings(values);
  if (positionals.length > 0 && Object.keys(sample).length > 0) {
    fail('--symbols, --years and --seed describe the built-in sample; they cannot be used with PATHs');
  }

  const { screen } = require('./screen');
  const { render, describeSkip } = require('./report');
  let bar = null;
  const onProgress = (done, total) => {
    if (bar === null) {
      if (values['no-progress'] || !io.stderr.isTTY || total < PROGRESS_MIN_TASKS) return;
      bar = progressBar(io.stderr, positionals.length > 0 ? 'files' : 'symbols');
    }
    bar.update(done, total);
  };
  let result;
  try {
    result = await screen({
      paths: positionals, sample, params, raw: Boolean(values.raw), workers, nearHighPct, onProgress,
    });
  } finally {
    if (bar) bar.clear();
  }

  const warnSkipped = () => {
    for (const s of result.skipped) io.stderr.write(`velmorant: skipped ${describeSkip(s)}\n`);
    if (result.skipped.length > 0) {
      const total = result.source.files + result.source.unreadablePaths;
      io.stderr.write(`velmorant: ${result.skipped.length} of ${total} input file${total === 1 ? '' : 's'} skipped\n`);
    }
  };
  if (result.stats.symbols === 0) {
    warnSkipped();
    const why = result.source.kind === 'files' && result.source.files === 0 && result.source.unreadablePaths === 0
      ? `no *.csv or *.txt files found in ${positionals.join(', ')}`
      : 'no input file could be read';
    io.stderr.write(`velmorant: nothing to screen: ${why}\n`);
    return EXIT.NO_INPUT;
  }
  io.stdout.write(render(result, format, view, { raw: Boolean(values.raw), sample }));
  warnSkipped();
  if (values.strict && result.skipped.length > 0) {
    io.stderr.write(`velmorant: ${result.skipped.length} input file(s) skipped; failing because of --strict\n`);
    return EXIT.STRICT;
  }
  return EXIT.OK;
}

function runSample(argv, io) {
  const { values, positionals } = parse(argv, SAMPLE_OPTIONS);
  if (values.help) {
    io.stdout.write(HELP);
    return EXIT.OK;
  }
  if (positionals.length !== 1) fail('sample needs exactly one DIR to write into');
  const dir = positionals[0];
  const { checkSampleOptions, sampleNames, sampleCalendar, sampleSeries, sampleCsv } = require('./sample');
  const settings = checkSampleOptions(sampleSettings(values));
  try {
    fs.mkdirSync(dir, { recursive: true });
  } catch (err) {
    io.stderr.write(`velmorant: cannot create ${dir}: ${err.message}\n`);
    return EXIT.FAILURE;
  }
  const names = sampleNames(settings.symbols, settings.seed);
  const calendar = sampleCalendar(settings);
  for (let i = 0; i < names.length; i++) {
    const file = path.join(dir, `${names[i]}.csv`);
    try {
      fs.writeFileSync(file, sampleCsv(sampleSeries(settings.seed, i, calendar)));
    } catch (err) {
      io.stderr.write(`velmorant: cannot write ${file}: ${err.message}\n`);
      return EXIT.FAILURE;
    }
  }
  io.stdout.write(`Wrote ${names.length} symbol file${names.length === 1 ? '' : 's'} to ${dir} `
    + `(seed ${settings.seed}, up to ${calendar.length} weekday bars each)\n`);
  return EXIT.OK;
}

async function main(argv, io = { stdout: process.stdout, stderr: process.stderr }) {
  const [command, ...rest] = argv;
  try {
    if (command === '--help' || command === '-h' || command === 'help') {
      io.stdout.write(HELP);
      return EXIT.OK;
    }
    if (command === '--version' || command === '-v') {
      const pkg = require('../../package.json');
      io.stdout.write(`velmorant ${pkg.version}\n`);
      return EXIT.OK;
    }
    if (command === 'screen') return await runScreen(rest, io);
    if (command === 'sample') return runSample(rest, io);
    fail(command === undefined ? 'a command is needed' : `unknown command "${command}"`);
  } catch (err) {
    if (err instanceof UsageError) {
      io.stderr.write(`velmorant: ${err.message}\nRun "velmorant --help" for usage.\n`);
      return EXIT.USAGE;
    }
    if (err instanceof RangeError && /^sample /.test(err.message)) {
      io.stderr.write(`velmorant: ${err.message}\n`);
      return EXIT.USAGE;
    }
    const message = String(err && err.message ? err.message : err).replace(/^velmorant: /, '');
    io.stderr.write(`velmorant: ${message}\n`);
    return EXIT.FAILURE;
  }
  return EXIT.FAILURE;
}

module.exports = { main, EXIT, HELP, parseParams, parseAmount };
