'use strict';
// The bars behind the charts of a report and behind `show`: after a screen
// has ranked the universe, the shown symbols' series are read again (from
// their files, or generated again for the built-in sample) with the
// screen's own settings. Only the shown symbols are read, so a large
// universe costs a few files, not a second screen.

const { readBarsFile, InputError } = require('../read/csv');
const { collectInputs } = require('../inputs/collect');
const { formatDateKey } = require('../../dates');
const { sampleNames, sampleCalendar, sampleSeries } = require('../inputs/sample');

// A series is the one a row was screened from when its bar count and last
// date agree with the row's (a symbol read twice, or a file changed since
// the screen, is told apart by these before any line is drawn).
function seriesMatchesRow(series, row) {
  const n = series.dates.length;
  return n === row.bars && n > 0 && formatDateKey(series.dates[n - 1]) === row.lastDate;
}

// The series of one input file ({ file, path, symbol } as the input walk
// gives it), read as the screen read it: the settings' read options
// (Adj Close or raw prices, date order, parser), with opens. Throws the
// reader's InputError.
function readFileSeries(settings, entry) {
  return readBarsFile(entry.file, { ...settings.read, wantOpen: true, path: entry.path, symbol: entry.symbol }).symbols;
}

function sampleBars(settings, rows) {
  const { sample } = settings;
  const calendar = sampleCalendar(sample);
  const index = new Map(sampleNames(sample.symbols, sample.seed).map((name, i) => [name, i]));
  return rows.map((row) => {
    if (!index.has(row.symbol)) return null;
    const series = sampleSeries(sample.seed, index.get(row.symbol), calendar);
    return seriesMatchesRow(series, row) ? { symbol: row.symbol, ...series } : null;
  });
}

// Files are tried in the screen's order: first the files the rows were read
// from, then those named after a wanted symbol; a file holding a <TICKER>
// column may hold any symbol, so the rest are read only while some wanted
// symbol is still missing.
function fileBars(settings, rows) {
  const wanted = new Map(rows.map((row, i) => [row.symbol, i]));
  const found = new Array(rows.length).fill(null);
  let missing = wanted.size;
  const origins = rows.filter((row) => row.origin && row.origin.path !== undefined)
    .map((row) => ({ file: row.origin.file, path: row.origin.path, symbol: row.symbol }));
  const named = [];
  const others = [];
  // Rows of a screen know their files; the paths are walked again only
  // for rows that do not.
  if (origins.length < rows.length) {
    for (const entry of collectInputs(settings.paths).files) (wanted.has(entry.symbol) ? named : others).push(entry);
  }
  const tried = new Set();
  for (const entry of [...origins, ...named, ...others]) {
    if (missing === 0) break;
    if (tried.has(entry.file)) continue;
    tried.add(entry.file);
    let list;
    try {
      list = readFileSeries(settings, entry);
    } catch (err) {
      if (err instanceof InputError) continue;
      throw err;
    }
    for (const series of list) {
      const i = wanted.get(series.symbol);
      if (i === undefined || found[i] !== null || !seriesMatchesRow(series, rows[i])) continue;
      found[i] = series;
      missing--;
    }
  }
  return found;
}

// For each row of `result`, its full bar series ({ symbol, dates, high,
// low, close, volume, and open when the source has opens }) or null when
// it cannot be found again as the screen read it. Everything about how to
// read comes from result.settings.
function barsForShownRows(result, rows) {
  if (rows.length === 0) return [];
  const { settings } = result;
  return settings.sample ? sampleBars(settings, rows) : fileBars(settings, rows);
}

module.exports = { barsForShownRows, readFileSeries, seriesMatchesRow };
