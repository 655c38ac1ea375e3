'use strict';
// The command line's options, declared once: the same table drives the
// argument parser, the conversion and checking of each value, and --help.
// Defaults are not written here but read from where the code that uses them
// lives (record parameters in lib/api.js, the sample universe in sample.js,
// the trend filter and staleness limit in rank.js).

const { parseArgs } = require('util');
const { PARAM_NAMES, DEFAULT_PARAMS, defaultParams } = require('../../api');
const { DEFAULT_SAMPLE, checkSampleOptions } = require('../inputs/sample');
const {
  DEFAULT_NEAR_HIGH_PCT, DEFAULT_MAX_STALE_WEEKDAYS, MOMENTUM_PRIOR_BARS, TREND_KINDS, DEFAULT_TREND,
} = require('../rate/rank');
const { DATE_FORMATS } = require('../read/fields');
const { normaliseSymbol } = require('../symbols');
const { DEFAULT_CACHE_FOLDER_TEXT, SHARDS } = require('../cache/location');
const { MAX_GROUP_COLUMNS, SYMBOL_HEADERS } = require('../inputs/groups-file');
const { benchmarkSymbol } = require('../inputs/benchmark');
const { BENCHMARK_FIELDS } = require('../run/benchmark');
const { FORMATS, FORMAT_EXTENSIONS, DEFAULT_FORMAT, TABLE_TOP } = require('../report/render');
const { columnCatalogue, isSortable } = require('../report/columns');

// The config file presets are read from (presets.js looks for it).
const CONFIG_NAME = 'velmorant.config.json';
// What the options that add columns add, for --columns and --sort.
const RUN_COLUMNS_HELP = 'with --groups the group columns, groupRating and groupRank; with --diff change';

const EXIT = Object.freeze({ OK: 0, STRICT: 1, USAGE: 2, NO_INPUT: 3, FAILURE: 4 });

// A mistake on the command line. `pointer` is false when the message
// already says where to look, so that the command line adds no "Run
// velmorant --help" line of its own. `detail`: lines shown under the
// message as they are (made safe for a terminal by whoever wrote them),
// such as an expression with carets under its fault.
class UsageError extends Error {
  constructor(message, { pointer = true, detail = '' } = {}) {
    super(message);
    this.pointer = pointer;
    this.detail = detail;
  }
}

function fail(message, options) {
  throw new UsageError(message, options);
}

// ---- value converters: (text, flag) → value, or a UsageError ----

// The text given, for "got ...": a number as written, anything else quoted.
function given(text) {
  return /^[+-]?(?:\d+\.?\d*|\.\d+)$/.test(String(text)) ? String(text) : JSON.stringify(String(text));
}

// What a numeric option takes, in words: "a whole number, 0 or more",
// "a number from 0 to 100", or just "a whole number" (the sample's settings,
// whose ranges sample.js checks).
function allowedRange(noun, min, max) {
  if (min === -Infinity && max === Infinity) return noun;
  if (max === Infinity) return `${noun}, ${min} or more`;
  return `${noun} from ${min} to ${max}`;
}

function integer(min, max) {
  const allowed = allowedRange('a whole number', min, max);
  return (text, flag) => {
    const v = Number(text);
    if (!/^[+-]?\d+$/.test(String(text).trim()) || v < min || v > max) fail(`${flag} must be ${allowed}, got ${given(text)}`);
    return v;
  };
}

function number(min, max) {
  const allowed = allowedRange('a number', min, max);
  return (text, flag) => {
    const v = Number(text);
    if (String(text).trim() === '' || !Number.isFinite(v) || v < min || v > max) fail(`${flag} must be ${allowed}, got ${given(text)}`);
    return v;
  };
}

// A setting of the built-in sample: a whole number in the range sample.js
// accepts.
function sampleSetting(key) {
  const whole = integer(-Infinity, Infinity);
  return (text, flag) => {
    const v = whole(text, flag);
    try {
      checkSampleOptions({ [key]: v });
    } catch (err) {
      if (err instanceof RangeError) fail(`${flag}: ${err.message.replace(/^sample /, '')}`);
      throw err;
    }
    return v;
  };
}

function parseAmount(text, flag) {
  const m = /^\s*(\d+(?:\.\d*)?|\.\d+)(?:e([+-]?\d+))?\s*([kmbt])?\s*$/i.exec(String(text));
  if (m === null) fail(`${flag} needs an amount such as 5000000 or 5M, got "${text}"`);
  const scale = { k: 1e3, m: 1e6, b: 1e9, t: 1e12 }[(m[3] || '').toLowerCase()] || 1;
  return Number(`${m[1]}${m[2] ? `e${m[2]}` : ''}`) * scale;
}

function choice(values) {
  return (text, flag) => {
    if (!values.includes(text)) fail(`${flag} must be ${values.slice(0, -1).join(', ')} or ${values[values.length - 1]}, got "${text}"`);
    return text;
  };
}

// The smallest value each record parameter may take on the command line:
// every period and window needs at least one bar; the extra bars of the
// prior momentum window may be none. (computeSymbol itself takes any value.)
const PARAM_MINIMUM = Object.freeze({ priorExtraBars: 0 });
const PARAM_MAXIMUM = 2147483647;

// "name=value,name=value" → the parameter vector.
function parseParams(text) {
  const overrides = Object.create(null);
  for (const part of String(text).split(',')) {
    if (part.trim() === '') continue;
    const eq = part.indexOf('=');
    if (eq < 1) fail(`--params entries look like name=value, got "${part}"`);
    const name = part.slice(0, eq).trim();
    const value = part.slice(eq + 1).trim();
    if (!PARAM_NAMES.includes(name)) fail(`--params: unknown parameter "${name}"; known parameters are ${PARAM_NAMES.join(', ')}`);
    if (!/^[+-]?\d+$/.test(value)) fail(`--params ${name} needs a whole number, got "${value}"`);
    const min = PARAM_MINIMUM[name] ?? 1;
    const v = Number(value);
    if (v < min || v > PARAM_MAXIMUM) fail(`--params ${name} must be between ${min} and ${PARAM_MAXIMUM}, got ${value}`);
    overrides[name] = v;
  }
  return defaultParams(overrides);
}

// "AAPL, msft,brk.b" → normalised symbols.
function parseSymbolList(text, flag) {
  const symbols = String(text).split(',').map((s) => s.trim()).filter((s) => s !== '').map(normaliseSymbol);
  if (symbols.length === 0) fail(`${flag} needs at least one symbol, such as ${flag} AAPL,MSFT`);
  return symbols;
}

// --benchmark SYMBOL: one symbol, normalised.
function parseBenchmark(text, flag) {
  try {
    return benchmarkSymbol(text);
  } catch (err) {
    if (err instanceof RangeError) fail(`${flag}: ${err.message}`);
    throw err;
  }
}

// A column name as written: letters, digits, _ and -, starting with a
// letter. Whether the run has the column is decided when its settings are
// made (settings.js), where the run's columns are known.
const COLUMN_NAME = /^[A-Za-z][A-Za-z0-9_-]*$/;

// --sort COLUMN or COLUMN:asc / COLUMN:desc.
function parseSort(text, flag) {
  const m = /^([^:]*)(?::(asc|desc))?$/i.exec(String(text).trim());
  if (m === null || !COLUMN_NAME.test(m[1])) {
    fail(`${flag} needs a column (${sortNames()}), optionally with :asc or :desc, got "${text}"`);
  }
  return { key: m[1], direction: m[2] ? m[2].toLowerCase() : null };
}

// --columns NAME,NAME,...
function parseColumns(text, flag) {
  const names = String(text).split(',').map((s) => s.trim()).filter((s) => s !== '');
  if (names.length === 0) fail(`${flag} needs at least one column, such as ${flag} symbol,rating,close`);
  const bad = names.find((name) => !COLUMN_NAME.test(name));
  if (bad !== undefined) fail(`${flag}: "${bad}" is not a column name; the columns are ${columnNames()}`);
  return names;
}

// The fixed columns by name, for help and messages (a run may add more).
function columnNames() {
  return columnCatalogue().columns.map((c) => c.name).join(', ');
}

function sortNames() {
  const columns = columnCatalogue().columns.filter(isSortable);
  return [...columns.map((c) => c.name), ...columns.flatMap((c) => c.aliases)].join(', ');
}

// ---- the table ----
// name → { type, short?, arg?, help, parse?, commands, report? }
// `help` may be a function, called when --help is printed; `parse` gets
// (text, flag, command); `report` lists an option of screen and show with
// the report options.

const UNIVERSE = ['screen', 'show'];

// What `show` prints: text for people, or one JSON document.
const SHOW_FORMATS = ['text', 'json'];

const OPTIONS = {
  format: {
    type: 'string', arg: 'FORMAT', commands: ['screen', 'show'], report: true,
    parse: (text, flag, command) => choice(command === 'show' ? SHOW_FORMATS : FORMATS)(text, flag),
    help: `output format: ${FORMATS.join(', ')} (default ${DEFAULT_FORMAT}); for show ${SHOW_FORMATS.join(' or ')} (default ${SHOW_FORMATS[0]})`,
  },
  output: {
    type: 'string', short: 'o', arg: 'FILE', commands: ['screen'],
    help: () => `write the report to FILE (through a temporary file renamed when complete) instead of stdout; a FILE ending in ${FORMAT_EXTENSIONS.join(', ')} is written in that format unless --format says otherwise`,
  },
  top: {
    type: 'string', arg: 'N', commands: ['screen'], parse: integer(0, Infinity),
    help: `show the N first rows (table default ${TABLE_TOP}, other formats all; 0 = all); in the table it also bounds the "Not rated" and skipped-rows lists`,
  },
  sort: {
    type: 'string', arg: 'COLUMN', commands: ['screen'], parse: parseSort,
    help: () => `order rows by COLUMN (${sortNames()}, or a group column of --groups), named in any case; numbers and true/false sort high to low (true first; groupRank low to high) and text A to Z unless :asc or :desc follows (default rating)`,
  },
  columns: {
    type: 'string', arg: 'NAME,...', commands: ['screen'], parse: parseColumns,
    help: () => `the columns of the table and the CSV, in this order, named in any case (rs is rating): ${columnNames()}; with --benchmark ${BENCHMARK_FIELDS.join(', ')}; ${RUN_COLUMNS_HELP}; json and jsonl always carry every column`,
  },
  only: {
    type: 'string', arg: 'SYM,...', commands: ['screen'], parse: parseSymbolList,
    help: 'show only these symbols; ratings are still computed across the whole universe',
  },
  watchlist: {
    type: 'string', arg: 'FILE', commands: ['screen'],
    help: 'like --only, with symbols read from FILE (separated by commas, spaces or lines; # starts a comment)',
  },
  groups: {
    type: 'string', arg: 'FILE', commands: ['screen'],
    help: `read groups from a CSV FILE with a ${SYMBOL_HEADERS.join(' or ')} column and up to ${MAX_GROUP_COLUMNS} more (sector, industry, ...): each becomes a field of the symbol's rows; the groups of the first are ranked by their median RS (groupRating, groupRank; 1 = strongest) and summed up under the list; symbols without a group are in the group "-"`,
  },
  diff: {
    type: 'string', arg: 'PREVIOUS', commands: ['screen'],
    help: 'compare with an earlier screen\'s --format json or jsonl output: each row shown gets its change (new, up N, down N, same: places in the list shown), and the symbols shown there and not here are listed with why (no longer passing, not rated, missing)',
  },
  preset: {
    type: 'string', arg: 'NAME', commands: ['screen'],
    help: `take option values from the preset NAME of ${CONFIG_NAME} in the current folder, else in the user's config folder; options given on the command line win`,
  },
  'min-value': {
    type: 'string', arg: 'X', commands: ['screen'], parse: parseAmount,
    help: 'only symbols whose average traded value (close x volume over volumeWindow bars) is at least X; K, M, B and T suffixes allowed (e.g. 20M)',
  },
  'only-passing': {
    type: 'boolean', commands: ['screen'],
    help: 'only symbols that pass the trend filter',
  },
  where: {
    type: 'string', arg: 'EXPR', commands: ['screen'],
    help: 'only symbols for which EXPR holds, such as "rsiDaily > 60 and adx >= 25": any column of --columns but checks, failedChecks, warnings and change, in any case, numbers, "text", true, false, + - * /, < <= > >= == !=, and or not, parentheses, abs min max; a missing value makes a comparison false (see Filter expressions in the screener guide); the summary counts the symbols that pass',
  },
  strict: {
    type: 'boolean', commands: ['screen'],
    help: 'exit with status 1 if any input file was skipped',
  },
  params: {
    type: 'string', arg: 'NAME=V,...', commands: UNIVERSE, parse: parseParams,
    help: () => `override record parameters: ${PARAM_NAMES.map((n) => `${n} (${DEFAULT_PARAMS[n]})`).join(', ')}; each at least 1 (priorExtraBars at least 0)`,
  },
  trend: {
    type: 'string', arg: 'KIND', commands: UNIVERSE, parse: choice(TREND_KINDS),
    help: `the averages of the trend filter: ema, the record's EMAs (emaPeriodA/B/C), or sma, the 50-, 150- and 200-bar simple averages of the closes (default ${DEFAULT_TREND})`,
  },
  'near-high': {
    type: 'string', arg: 'PCT', commands: UNIVERSE, parse: number(0, 100),
    help: `trend filter: close at most PCT percent below the highWindow high (default ${DEFAULT_NEAR_HIGH_PCT})`,
  },
  'max-stale': {
    type: 'string', arg: 'N', commands: UNIVERSE, parse: integer(0, 1e6),
    help: `a symbol whose last bar is more than N weekdays before the universe's latest bar is not rated (default ${DEFAULT_MAX_STALE_WEEKDAYS})`,
  },
  benchmark: {
    type: 'string', arg: 'SYMBOL', commands: UNIVERSE, parse: parseBenchmark,
    help: `measure every symbol against SYMBOL, a symbol of the screened data with a file of its own (an index fund, say), on the dates the two share: ${BENCHMARK_FIELDS.join(', ')}; SYMBOL itself is not rated (status BENCHMARK)`,
  },
  'date-format': {
    type: 'string', arg: 'ORDER', commands: UNIVERSE, parse: choice(DATE_FORMATS),
    help: 'order of dates written with the year last, day and month in one or two digits (1/2/2025 and 09/14/2022 are mdy, 14.09.2022 dmy); without it dotted dates are day first and slashed or dashed ones are refused as ambiguous; a two-digit year is always refused',
  },
  raw: {
    type: 'boolean', commands: UNIVERSE,
    help: 'ignore Adj Close columns (default: scale high, low and close by Adj Close / Close)',
  },
  workers: {
    type: 'string', arg: 'N', commands: UNIVERSE, parse: integer(1, 1024),
    help: 'worker threads (default: one per core; at most two per core and one per file)',
  },
  cache: {
    type: 'string', arg: 'DIR', commands: [...UNIVERSE, 'cache'],
    help: () => `keep the screen's cache in DIR (default ${DEFAULT_CACHE_FOLDER_TEXT}); a later screen of the same PATHs reads only the rows the files gained since, with the same results`,
  },
  'no-cache': {
    type: 'boolean', commands: UNIVERSE,
    help: 'neither use nor keep the cache: read every file whole',
  },
  'no-progress': {
    type: 'boolean', commands: UNIVERSE,
    help: 'never draw the progress bar (it is drawn only on a terminal)',
  },
  'sample-symbols': {
    type: 'string', arg: 'N', commands: UNIVERSE, parse: sampleSetting('symbols'),
    help: `size of the built-in sample screened without PATHs (default ${DEFAULT_SAMPLE.symbols})`,
  },
  'sample-years': {
    type: 'string', arg: 'Y', commands: UNIVERSE, parse: sampleSetting('years'),
    help: `years of bars in the built-in sample (default ${DEFAULT_SAMPLE.years})`,
  },
  'sample-seed': {
    type: 'string', arg: 'S', commands: UNIVERSE, parse: sampleSetting('seed'),
    help: `seed of the built-in sample (default ${DEFAULT_SAMPLE.seed})`,
  },
  symbols: {
    type: 'string', arg: 'N', commands: ['sample'], parse: sampleSetting('symbols'),
    help: `number of symbols (default ${DEFAULT_SAMPLE.symbols})`,
  },
  years: {
    type: 'string', arg: 'Y', commands: ['sample'], parse: sampleSetting('years'),
    help: `years of weekday bars (default ${DEFAULT_SAMPLE.years})`,
  },
  seed: {
    type: 'string', arg: 'S', commands: ['sample'], parse: sampleSetting('seed'),
    help: `seed (default ${DEFAULT_SAMPLE.seed})`,
  },
  help: {
    type: 'boolean', short: 'h', commands: ['screen', 'show', 'sample', 'cache'],
    help: 'print this help',
  },
};

// Options that used to mean something else under a command, with what to
// use now: a hint beats "unknown option".
const MOVED = {
  screen: {
    symbols: 'a symbol list is --only SYM,SYM; the size of the built-in sample is --sample-symbols N',
    years: 'the years of the built-in sample are --sample-years Y',
    seed: 'the seed of the built-in sample is --sample-seed S',
  },
};
MOVED.show = MOVED.screen;

// The words of argv as util.parseArgs takes them, every option written
// --name or --name=VALUE, with this command line's own messages where
// parseArgs would word things obscurely:
//   - an option takes the next word as its value even when that word
//     starts with a dash (--top -1, --near-high -5: the option's own check
//     then says what it allows), unless the word is an option of the command;
//   - an option the command does not have, an option without its value and
//     a switch given a value are usage errors of one line each.
function optionWords(command, argv, declared) {
  const shorts = {};
  for (const [name, o] of Object.entries(declared)) if (o.short) shorts[o.short] = name;
  const moved = MOVED[command] || {};
  const unknown = (word, name) => {
    if (name !== undefined && moved[name]) fail(`${command} has no --${name}: ${moved[name]}`);
    fail(`${command} has no option ${word}; "velmorant ${command} --help" lists its options`, { pointer: false });
  };
  // The option a word names, if it names one of the command's.
  const optionOf = (word) => {
    const long = /^--([^=]+)/.exec(word);
    if (long) return declared[long[1]] ? long[1] : null;
    return /^-./.test(word) ? shorts[word[1]] ?? null : null;
  };
  const out = [];
  for (let i = 0; i < argv.length; i++) {
    const word = argv[i];
    if (word === '--') {
      out.push(...argv.slice(i));
      break;
    }
    if (!word.startsWith('-') || word === '-') {
      out.push(word);
      continue;
    }
    const long = /^--([^=]*)(?:=([\s\S]*))?$/.exec(word);
    const name = long ? long[1] : shorts[word[1]];
    if (name === undefined || !declared[name]) unknown(long ? `--${long[1]}` : word, long ? long[1] : undefined);
    let value = long ? long[2] : (word.length > 2 ? word.slice(2) : undefined);
    if (declared[name].type === 'boolean') {
      if (value !== undefined) fail(`--${name} takes no value, got ${JSON.stringify(word)}`);
      out.push(`--${name}`);
      continue;
    }
    if (value === undefined) {
      const next = argv[i + 1];
      if (next === undefined || next === '--' || optionOf(next) !== null) fail(`--${name} needs a value (${OPTIONS[name].arg})`);
      value = next;
      i++;
    }
    out.push(`--${name}=${value}`);
  }
  return out;
}

// Parses argv for `command`: every option value converted and checked.
// Returns { values, positionals }; values holds only the options given.
function parseCommand(command, argv) {
  const declared = {};
  for (const [name, o] of Object.entries(OPTIONS)) {
    if (!o.commands.includes(command)) continue;
    declared[name] = o.short ? { type: o.type, short: o.short } : { type: o.type };
  }
  let parsed;
  try {
    parsed = parseArgs({ args: optionWords(command, argv, declared), options: declared, allowPositionals: true, strict: true });
  } catch (err) {
    if (err instanceof UsageError) throw err;
    fail(err.message.replace(/\n/g, ' '));
  }
  const values = {};
  for (const [name, raw] of Object.entries(parsed.values)) {
    const o = OPTIONS[name];
    values[name] = o.parse ? o.parse(raw, `--${name}`, command) : raw;
  }
  return { values, positionals: parsed.positionals };
}

// ---- help ----

const WIDTH = 78;
const FLAG_COLUMN = 26;

function wrap(text, width) {
  const lines = [];
  let line = '';
  for (const word of text.split(' ')) {
    if (line !== '' && line.length + 1 + word.length > width) {
      lines.push(line);
      line = word;
    } else {
      line = line === '' ? word : `${line} ${word}`;
    }
  }
  if (line !== '') lines.push(line);
  return lines;
}

function optionLines(names) {
  const out = [];
  for (const name of names) {
    const o = OPTIONS[name];
    const flag = `${o.short ? `-${o.short}, ` : ''}--${name}${o.arg ? ` ${o.arg}` : ''}`;
    const text = typeof o.help === 'function' ? o.help() : o.help;
    const body = wrap(text, WIDTH - FLAG_COLUMN);
    const first = flag.length + 2 < FLAG_COLUMN ? `  ${flag.padEnd(FLAG_COLUMN - 2)}${body.shift()}` : `  ${flag}`;
    out.push(first);
    for (const rest of body) out.push(`${' '.repeat(FLAG_COLUMN)}${rest}`);
  }
  return out;
}

// Options of `command` (help aside), less those `other` has too that are
// not report options.
function optionsFor(command, other) {
  return Object.keys(OPTIONS).filter((name) => name !== 'help' && OPTIONS[name].commands.includes(command)
    && !(other && OPTIONS[name].commands.includes(other) && !OPTIONS[name].report));
}

// Which file's symbol is kept when two files name the same symbol.
const CLASH_RULE = 'When two files hold the same symbol, the first file in input order (paths as given, folders in name order) keeps it; the later file loses only that symbol, named on stderr with both files, and the rest of it is read.';

function helpText() {
  return [
    'Usage:',
    '  velmorant screen [PATH...] [options]',
    '  velmorant show SYMBOL [PATH...] [options]',
    '  velmorant sample DIR [--symbols N] [--years Y] [--seed S]',
    '  velmorant cache info|clear [--cache DIR]',
    '  velmorant --help | --version',
    '',
    ...wrap('screen  Computes a record for every symbol, rates momentum across the universe (RS 1-99) and applies the trend filter. PATHs are CSV files or folders of them (searched recursively for *.csv and *.txt; links to a folder already searched are not followed again; FIFOs, sockets and devices are never read). A file holds one symbol, named by the file: upper case, with a market suffix such as .US dropped (aapl.us.txt is AAPL); a <TICKER> column names symbols itself. Without PATHs, the built-in sample universe is screened.', WIDTH - 8).map((l, i) => (i === 0 ? l : `        ${l}`)),
    ...wrap(CLASH_RULE, WIDTH - 8).map((l) => `        ${l}`),
    '',
    'Report options (screen):',
    ...optionLines(optionsFor('screen', 'show')),
    '',
    'Universe options (screen and show):',
    ...optionLines(optionsFor('show').filter((name) => !OPTIONS[name].report)),
    '',
    ...wrap('show    Prints one symbol of the universe in full: every value of its record, each trend-filter check with its figures, its RS rating within the universe and its last bars; with --format json, the same as one JSON document, every number in full, with the file it came from.', WIDTH - 8).map((l, i) => (i === 0 ? l : `        ${l}`)),
    '',
    ...wrap('sample  Writes a generated universe as DIR/<SYMBOL>.csv files (Date,Open,High,Low,Close,Volume); with the same settings it is the universe that `velmorant screen` screens without PATHs (--sample-symbols, --sample-years, --sample-seed).', WIDTH - 8).map((l, i) => (i === 0 ? l : `        ${l}`)),
    ...optionLines(optionsFor('sample')),
    '',
    ...wrap(`cache   info lists the cache files (the paths each was made for, its files and symbols, its size); clear deletes them. A screen keeps ${SHARDS} files per set of PATHs, each replaced whole each time.`, WIDTH - 8).map((l, i) => (i === 0 ? l : `        ${l}`)),
    '',
    ...wrap(`Trend filter: close above the three EMAs (with --trend sma the 50-, 150- and 200-bar simple averages), the emaPeriodB EMA above the emaPeriodC EMA (SMA150 above SMA200), close within --near-high percent of the highWindow high, and momentum above its value ${MOMENTUM_PRIOR_BARS} bars earlier.`, WIDTH),
    '',
    ...wrap('Output: text from the input (file names, symbols, reasons) is shown with control characters escaped (\\e, \\x07, \\u202e ...); in csv a text cell beginning with = + - @, tab or carriage return gets a leading \'.', WIDTH),
    '',
    ...wrap(`Exit status: ${EXIT.OK} success; ${EXIT.STRICT} --strict and an input file was skipped; ${EXIT.USAGE} usage error; ${EXIT.NO_INPUT} nothing to screen (no readable symbol, or the symbol to show is not in the universe); ${EXIT.FAILURE} internal failure or the report cannot be written.`, WIDTH),
    '',
  ].join('\n');
}

module.exports = {
  EXIT,
  OPTIONS,
  SHOW_FORMATS,
  UsageError,
  fail,
  parseCommand,
  parseParams,
  parseAmount,
  helpText,
  CONFIG_NAME,
};
