'use strict';
// `velmorant screen [PATH...]`: screens a universe and writes the report.

const fs = require('fs');
const { EXIT, fail, parseCommand, helpText } = require('../options');
const { render, formatOfFile, hasSummary, DEFAULT_FORMAT, TABLE_TOP } = require('../../report/render');
const { whereCounts, whereCountText } = require('../../report/where-fields');
const { normaliseSymbol } = require('../../symbols');
const { terminalText } = require('../../escape');
const { writeReportFile, checkReportFile } = require('../output');
const { screenUniverse, warnSkipped, nothingToScreen } = require('./universe');

// Symbols of a watchlist file: separated by commas, spaces or line breaks;
// "#" starts a comment that runs to the end of the line.
function readWatchlist(file) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (err) {
    fail(`--watchlist ${terminalText(file)}: cannot read: ${err.code === 'ENOENT' ? 'no such file' : err.message}`);
  }
  return text.split(/\r\n|\r|\n/).map((line) => line.replace(/#.*/, ''))
    .join(' ').split(/[\s,;]+/).filter((s) => s !== '').map(normaliseSymbol);
}

// The --only and --watchlist symbols together, or null for all.
function onlySymbols(values) {
  if (values.only === undefined && values.watchlist === undefined) return null;
  return new Set([...(values.only ?? []), ...(values.watchlist !== undefined ? readWatchlist(values.watchlist) : [])]);
}

async function run(argv, io) {
  const { values, positionals } = parseCommand('screen', argv);
  if (values.help) {
    io.stdout.write(helpText());
    return EXIT.OK;
  }
  // A report written to a file is in the format its extension names,
  // unless --format says otherwise.
  const format = values.format ?? (values.output !== undefined ? formatOfFile(values.output) : null) ?? DEFAULT_FORMAT;
  if (values.output !== undefined) checkReportFile(values.output);
  const only = onlySymbols(values);
  const view = {
    top: values.top ?? (format === 'table' ? TABLE_TOP : 0),
    minValue: values['min-value'],
    onlyPassing: values['only-passing'],
    only: only && [...only],
    where: values.where,
    sort: values.sort,
    columns: values.columns,
  };

  const result = await screenUniverse(values, positionals, io, view);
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
