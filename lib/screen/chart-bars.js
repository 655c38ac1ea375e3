'use strict';
// The bars behind the charts of a report: after a screen has ranked the
// universe, the shown symbols' series are read again (from their files, or
// generated again for the built-in sample). Only the shown symbols are
// read, so a large universe costs a few files, not a second screen.

const { readBarsFile, InputError } = require('./csv');
const { collectInputs } = require('./inputs');
const { formatDateKey } = require('../dates');
const { checkSampleOptions, sampleNames, sampleCalendar, sampleSeries } = require('./sample');

// A series is the one a row was screened from when its bar count and last
// date agree with the row's (a symbol read twice, or a file changed since
// the screen, is told apart by these before any line is drawn).
function seriesMatchesRow(series, row) {
  const n = series.dates.length;
  return n === row.bars && n > 0 && formatDateKey(series.dates[n - 1]) === row.lastDate;
}

function sampleBars(result, rows, sampleOptions) {
  const settings = checkSampleOptions({
    symbols: result.source.symbols, years: result.source.years, seed: result.source.seed, ...sampleOptions,
  });
  const calendar = sampleCalendar(settings);
  const index = new Map(sampleNames(settings.symbols, settings.seed).map((name, i) => [name, i]));
  return rows.map((row) => {
    if (!index.has(row.symbol)) return null;
    const series = sampleSeries(settings.seed, index.get(row.symbol), calendar);
    return seriesMatchesRow(series, row) ? { symbol: row.symbol, ...series } : null;
  });
}

// Files are tried in the screen's order: first the files the rows were read
// from, then those named after a wanted symbol; a file holding a <TICKER>
// column may hold any symbol, so the rest are read only while some wanted
// symbol is still missing.
function fileBars(result, rows, { raw = false, parser } = {}) {
  const wanted = new Map(rows.map((row, i) => [row.symbol, i]));
  const found = new Array(rows.length).fill(null);
  let missing = wanted.size;
  const origins = rows.filter((row) => row.origin && row.origin.path !== undefined)
    .map((row) => ({ file: row.origin.file, path: row.origin.path, symbol: row.symbol }));
  const { files } = collectInputs(result.source.paths);
  const named = [];
  const others = [];
  for (const entry of files) (wanted.has(entry.symbol) ? named : others).push(entry);
  const tried = new Set();
  for (const entry of [...origins, ...named, ...others]) {
    if (missing === 0) break;
    if (tried.has(entry.file)) continue;
    tried.add(entry.file);
    let parsed;
    try {
      parsed = readBarsFile(entry.path, { raw, parser, symbol: entry.symbol });
    } catch (err) {
      if (err instanceof InputError) continue;
      throw err;
    }
    for (const series of parsed.symbols) {
      const i = wanted.get(series.symbol);
      if (i === undefined || found[i] !== null || !seriesMatchesRow(series, rows[i])) continue;
      found[i] = series;
      missing--;
    }
  }
  return found;
}

// For each row, its full bar series ({ symbol, dates, high, low, close,
// volume, and open when the source has opens }) or null when it cannot be
// found again. options: { raw, parser } as given to the screen, and
// `sample` for settings of the built-in universe that its source does not
// record (such as a bar count).
function barsForShownRows(result, rows, options = {}) {
  if (rows.length === 0) return [];
  if (result.source.kind === 'sample') return sampleBars(result, rows, options.sample);
  return fileBars(result, rows, options);
}

module.exports = { barsForShownRows, seriesMatchesRow };
