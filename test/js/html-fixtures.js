'use strict';
// A small universe on disk for the HTML report tests: sample symbols as
// files, a <TICKER> file whose one symbol is markup, a file whose name is
// markup and whose history is too short to be rated, and a broken file
// whose name is markup too.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { sampleNames, sampleCalendar, sampleSeries, sampleCsv } = require('../../lib/screen/sample');
const { formatDateKey } = require('../../lib/dates');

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

module.exports = { writeHostileUniverse, HOSTILE_TICKER, HOSTILE_SHORT_FILE, HOSTILE_BROKEN_FILE };
