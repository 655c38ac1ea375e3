'use strict';
// Small universes on disk for the HTML report tests: sample symbols as
// files, a <TICKER> file whose one symbol is markup, a file whose name is
// markup and whose history is too short to be rated, and a broken file
// whose name is markup too; and the same bars written in the styles that
// the screen's settings are about (date orders, Adj Close, long files).

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { sampleNames, sampleCalendar, sampleSeries, sampleCsv } = require('../../../lib/screen/inputs/sample');
const { formatDateKey } = require('../../../lib/dates');

const HOSTILE_TICKER = '</script><img src=x onerror=alert(1)>';
const HOSTILE_SHORT_FILE = '<img src=x onerror=alert(2)>.csv';
const HOSTILE_BROKEN_FILE = '"><svg onload=alert(3)>.csv';

function tickerCsv(ticker, series) {
  const lines = ['<TICKER>,<DATE>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>'];
  for (let i = 0; i < series.dates.length; i++) {
    lines.push([ticker, series.dates[i], series.open[i], series.high[i], series.low[i], series.close[i], series.volume[i]].join(','));
  }
  return `${lines.join('\n')}\n`;
}

// Writes the universe into a new temporary folder and returns its path.
function writeHostileUniverse({ symbols = 12, years = 3, seed = 7 } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-html-'));
  const calendar = sampleCalendar({ years });
  const names = sampleNames(symbols + 1, seed);
  for (let i = 0; i < symbols; i++) {
    fs.writeFileSync(path.join(dir, `${names[i]}.csv`), sampleCsv(sampleSeries(seed, i, calendar, { complete: true })));
  }
  fs.writeFileSync(path.join(dir, 'tickers.csv'), tickerCsv(HOSTILE_TICKER, sampleSeries(seed, symbols, calendar, { complete: true })));
  fs.writeFileSync(path.join(dir, HOSTILE_SHORT_FILE), sampleCsv(sampleSeries(seed, symbols, calendar.subarray(calendar.length - 30), { complete: true })));
  fs.writeFileSync(path.join(dir, HOSTILE_BROKEN_FILE), `Date,High,Low,Close,Volume\n${formatDateKey(calendar[0])},1,1,<b>x</b>,1\n`);
  return dir;
}

// A date key as the style writes it.
function dateText(key, order) {
  const [y, m, d] = formatDateKey(key).split('-');
  return order === 'mdy' ? `${m}/${d}/${y}` : order === 'dmy' ? `${d}/${m}/${y}` : `${y}-${m}-${d}`;
}

// CSV text of `entries` ([{ symbol, series }]) in a style:
//   dates     'ymd' (default), 'mdy' or 'dmy'
//   adjusted  an Adj Close column at half the close for the older half of
//             each history (as after a 2:1 split), the close after it
//   ticker    a Ticker column (needed for more than one entry)
//   quoted    every field in double quotes
//   scale     prices times this, written to six significant digits (a
//             penny stock at 1e-6, a price in the millions at 1e4)
function barsCsv(entries, { dates = 'ymd', adjusted = false, ticker = false, quoted = false, scale = 1 } = {}) {
  const price = scale === 1 ? (v) => v : (v) => Number((v * scale).toPrecision(6));
  const header = [...(ticker ? ['Ticker'] : []), 'Date', 'Open', 'High', 'Low', 'Close', ...(adjusted ? ['Adj Close'] : []), 'Volume'];
  const lines = [header];
  for (const { symbol, series: s } of entries) {
    const half = Math.floor(s.dates.length / 2);
    for (let i = 0; i < s.dates.length; i++) {
      lines.push([
        ...(ticker ? [symbol] : []), dateText(s.dates[i], dates), price(s.open[i]), price(s.high[i]), price(s.low[i]),
        price(s.close[i]), ...(adjusted ? [price(i < half ? s.close[i] / 2 : s.close[i])] : []), s.volume[i],
      ]);
    }
  }
  const field = quoted ? (v) => `"${v}"` : String;
  return `${lines.map((cells) => cells.map(field).join(',')).join('\n')}\n`;
}

// Writes `symbols` sample symbols into a new temporary folder: one file
// each in `style` (barsCsv's), or with `oneFile` all of them in long.csv.
// The first symbol has 40 bars only, too few to be rated. With `scales`,
// symbol i's prices are scaled by scales[i % scales.length] (one file each);
// `bars` gives the others that many bars instead of `years` of them.
// Returns the folder's path.
function writeStyledUniverse({ symbols = 8, years = 3, bars, seed = 11, style = {}, oneFile = false, scales = [1] } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-styled-'));
  const calendar = sampleCalendar({ years, bars });
  const entries = sampleNames(symbols, seed).map((symbol, i) => ({
    symbol, series: sampleSeries(seed, i, i === 0 ? calendar.subarray(calendar.length - 40) : calendar, { complete: true }),
  }));
  if (oneFile) fs.writeFileSync(path.join(dir, 'long.csv'), barsCsv(entries, { ...style, ticker: true }));
  else {
    entries.forEach((e, i) => {
      fs.writeFileSync(path.join(dir, `${e.symbol}.csv`), barsCsv([e], { ...style, scale: scales[i % scales.length] }));
    });
  }
  return dir;
}

// A universe with a benchmark, INDEX: `symbols` sample symbols in files of
// their own, each missing a few dates of the calendar (a different few
// each), and INDEX missing others, so that shared dates have gaps on both
// sides. Returns the folder's path.
function writeBenchmarkUniverse({ symbols = 6, years = 2, seed = 5 } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-benchmark-'));
  const calendar = sampleCalendar({ years });
  const write = (symbol, i, dates) => {
    fs.writeFileSync(path.join(dir, `${symbol}.csv`), barsCsv([{ symbol, series: sampleSeries(seed, i, dates, { complete: true }) }]));
  };
  write('INDEX', symbols, calendar.filter((d, k) => k % 31 !== 7));
  sampleNames(symbols, seed).forEach((symbol, i) => write(symbol, i, calendar.filter((d, k) => k % 29 !== i)));
  return dir;
}

module.exports = { writeHostileUniverse, writeStyledUniverse, writeBenchmarkUniverse, barsCsv, HOSTILE_TICKER, HOSTILE_SHORT_FILE, HOSTILE_BROKEN_FILE };
