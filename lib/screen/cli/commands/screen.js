'use strict';
// `velmorant screen [PATH...]`: screens a universe and writes the report.

const { EXIT, fail, parseCommand, helpText } = require('../options');
const { withPreset } = require('../presets');
const { render, formatOfFile, hasSummary, DEFAULT_FORMAT, TABLE_TOP } = require('../../report/render');
const { whereCounts, whereCountText } = require('../../report/where-fields');
const { RESERVED_NAMES } = require('../../report/columns');
const { InputError } = require('../../input-error');
const { readWatchlist } = require('../../inputs/watchlist');
const { readGroupsFile } = require('../../inputs/groups-file');
const { readPreviousScreen } = require('../../inputs/previous-screen');
const { terminalText } = require('../../escape');
const { writeReportFile, checkReportFile } = require('../output');
const { screenUniverse, warnSkipped, nothingToScreen } = require('./universe');

// A file an option names, read by `reader`: a file that cannot be read or
// holds a mistake is a usage error naming the option, the file and the
// line.
function readOptionInput(flag, file, reader) {
  try {
    return reader(file);
  } catch (err) {
    if (err instanceof InputError) fail(`${flag} ${err.message}`, { pointer: false });
    throw err;
  }
}

// The --only and --watchlist symbols together, or null for all.
function onlySymbols(values) {
  if (values.only === undefined && values.watchlist === undefined) return null;
  const listed = values.watchlist !== undefined ? readOptionInput('--watchlist', values.watchlist, readWatchlist) : [];
  return new Set([...(values.only ?? []), ...listed]);
}

async function run(argv, io) {
  const parsed = parseCommand('screen', argv);
  if (parsed.values.help) {
    io.stdout.write(helpText());
    return EXIT.OK;
  }
  const values = withPreset(parsed.values);
  const { positionals } = parsed;
  // A report written to a file is in the format its extension names,
  // unless --format says otherwise.
  const format = values.format ?? (values.output !== undefined ? formatOfFile(values.output) : null) ?? DEFAULT_FORMAT;
  if (values.output !== undefined) checkReportFile(values.output);
  // Every file an option names is read before the screen starts, so that a
  // mistake in one does not wait for a long run.
  const only = onlySymbols(values);
  const groups = values.groups === undefined ? undefined
    : readOptionInput('--groups', values.groups, (file) => readGroupsFile(file, { reserved: RESERVED_NAMES }));
  const previous = values.diff === undefined ? undefined : readOptionInput('--diff', values.diff, readPreviousScreen);
  const view = {
    top: values.top ?? (format === 'table' ? TABLE_TOP : 0),
    minValue: values['min-value'],
    onlyPassing: values['only-passing'],
    only: only && [...only],
    where: values.where,
    sort: values.sort,
    columns: values.columns,
  };

  const result = await screenUniverse(values, positionals, io, view, { groups, previous });
  if (result.stats.symbols === 0) {
    warnSkipped(result, io);
    io.stderr.write(nothingToScreen(result, positionals));
    return EXIT.NO_INPUT;
  }
  const text = render(result, format, result.settings.view, { output: values.output });
  if (values.output !== undefined) writeReportFile(values.output, text);
  else io.stdout.write(text);
  warnSkipped(result, io);
  // A report without a summary of its own (CSV, JSON Lines) keeps to its
  // rows: how many passed --where is said on stderr.
  const counts = whereCounts(result, result.settings.view);
  if (counts !== null && !hasSummary(format)) io.stderr.write(`velmorant: ${whereCountText(counts)}\n`);
  if (only) {
    const known = new Set([...result.rated, ...result.unrated].map((r) => r.symbol));
    const missing = [...only].filter((s) => !known.has(s));
    if (missing.length > 0) {
      io.stderr.write(`velmorant: not in the universe: ${missing.map(terminalText).join(', ')}\n`);
    }
  }
  if (values.strict && result.skipped.length > 0) {
    io.stderr.write(`velmorant: ${result.skipped.length} input file(s) skipped; failing because of --strict\n`);
    return EXIT.STRICT;
  }
  return EXIT.OK;
}

module.exports = { run, readWatchlist };
