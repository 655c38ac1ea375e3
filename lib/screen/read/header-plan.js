'use strict';
// The header line of a bar file: which column holds what, and how the
// file writes its fields (delimiter, date order). The decimal separator is
// not the header's to say: a plan reads numbers with a decimal point, and
// number-style.js makes the decimal-comma plan of a file whose values
// show one.
//
// Headers are matched case-insensitively, with <>, quotes, spaces,
// underscores, points and dashes ignored, so these all read:
//   Date,Open,High,Low,Close,Adj Close,Volume
//   Date,Open,High,Low,Close,Volume[,OpenInt|OpenInterest]
//   <TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>
//   Symbol,Date,Open,High,Low,Close,Volume
// and the three header lines of Python download tools (levelsHeader).

const { InputError } = require('../input-error');
const { dateAt, AMBIGUOUS_DATE } = require('./fields');
const { keyFromUtcMs, DAY_MS } = require('../../dates');
const { normaliseSymbol } = require('../symbols');

// Normalised header name → role.
const HEADER_ROLES = {
  date: 'date',
  day: 'date',
  timestamp: 'date',
  open: 'open',
  high: 'high',
  low: 'low',
  close: 'close',
  last: 'close',
  adjclose: 'adjClose',
  adjustedclose: 'adjClose',
  volume: 'volume',
  vol: 'volume',
  openint: 'openInt',
  openinterest: 'openInt',
  ticker: 'ticker',
  symbol: 'ticker',
  per: 'period',
  period: 'period',
  time: 'time',
};

// Roles that make a line a header of bars; a .txt file whose first line
// names none of them is not a bar file at all.
const BAR_ROLES = ['date', 'open', 'high', 'low', 'close', 'adjClose', 'volume', 'ticker'];
const REQUIRED = ['date', 'high', 'low', 'close'];
const DISPLAY = { date: 'Date', open: 'Open', high: 'High', low: 'Low', close: 'Close', volume: 'Volume', adjClose: 'Adj Close' };

const COMMA = 44;
const SEMICOLON = 59;
const TAB = 9;
const DELIMITERS = [COMMA, SEMICOLON, TAB];

function normaliseHeader(cell) {
  return String(cell).toLowerCase().replace(/[<>"'\s_.-]/g, '');
}

function rolesOf(cells) {
  const columns = {};
  cells.forEach((cell, i) => {
    const role = HEADER_ROLES[normaliseHeader(cell)];
    if (role !== undefined && columns[role] === undefined) columns[role] = i;
  });
  return columns;
}

// The delimiter whose split of the header line names the most columns;
// comma when none names any.
function detectDelimiter(headerText) {
  let best = COMMA;
  let bestCount = 0;
  for (const d of DELIMITERS) {
    const count = Object.keys(rolesOf(headerText.split(String.fromCharCode(d)))).length;
    if (count > bestCount) {
      best = d;
      bestCount = count;
    }
  }
  return best;
}

function hasBarRole(columns) {
  return BAR_ROLES.some((role) => columns[role] !== undefined);
}

// True when a .txt file's first line, `text`, names a bar column (see
// BAR_ROLES).
function namesBarColumns(text) {
  return hasBarRole(rolesOf(text.split(String.fromCharCode(detectDelimiter(text)))));
}

// Python download tools write a table with two levels of column names as
// three header lines before the bars:
//   Price,Close,High,Low,Open,Volume    what each column holds
//   Ticker,AAPL,AAPL,AAPL,AAPL,AAPL     whose it is
//   Date,,,,,                           the name of the first column
// (some versions have an Adj Close column too). Quotes around these names
// are ignored.

// True when `text`, the first line, may open such a header: its first
// cell is Price or empty, and it names a close but no date.
function opensLevelsHeader(text) {
  // Most first lines are told apart by their first cell alone.
  if (!/^\s*"?\s*(?:price)?\s*"?\s*[,;\t]/i.test(text)) return false;
  const plain = text.replace(/"/g, '');
  const cells = plain.split(String.fromCharCode(detectDelimiter(plain)));
  const first = normaliseHeader(cells[0]);
  const columns = rolesOf(cells);
  return (first === 'price' || first === '') && columns.date === undefined && columns.close !== undefined;
}

// The one header line that the first three lines (`lines`, their text)
// stand for, as { text, symbol }: the first line with the third line's
// name for the first column, and the ticker the second line names (null
// when it names none). Null when the lines are not such a header. A
// second line that names several tickers is an InputError: their bars
// lie side by side, a layout not read here.
function levelsHeader(lines, file) {
  const plain = lines.map((line) => line.replace(/"/g, ''));
  const delimiter = String.fromCharCode(detectDelimiter(plain[0]));
  const [fields, tickers, index] = plain.map((line) => line.split(delimiter));
  if (normaliseHeader(tickers[0]) !== 'ticker' || HEADER_ROLES[normaliseHeader(index[0])] !== 'date'
    || index.slice(1).some((cell) => cell.trim() !== '')) return null;
  const names = [...new Set(tickers.slice(1).map(normaliseSymbol).filter((name) => name !== ''))];
  if (names.length > 1) {
    const listed = names.length > 3 ? `${names.slice(0, 3).join(', ')}, …` : names.join(', ');
    throw new InputError(file, 2, `${names.length} tickers side by side (${listed}): download one ticker per file`);
  }
  return { text: [index[0], ...fields.slice(1)].join(delimiter), symbol: names.length === 1 ? names[0] : null };
}

// The last day a bar may carry: tomorrow in UTC, so that no time zone's
// today is refused. A later date can only be a typo.
function latestBarDay() {
  return keyFromUtcMs(Date.now() + DAY_MS);
}

// The reading plan for a file whose header cells are `cells`:
// column indexes (-1 when absent) and field conventions. Throws an
// InputError for a header that lacks a required column. Returns null for
// a .txt file whose header names no bar column (`txt` set), which is then
// not a bar file.
function planFromHeader(cells, delimiter, file, { raw = false, dateFormat, wantOpen = false, txt = false } = {}) {
  const columns = rolesOf(cells);
  if (txt && !hasBarRole(columns)) return null;
  const missing = REQUIRED.filter((role) => columns[role] === undefined);
  if (missing.length > 0) {
    const first = Buffer.from(String(cells[0] ?? ''));
    if (columns.date === undefined && !Number.isNaN(dateAt(first, 0, first.length, dateFormat))) {
      throw new InputError(file, 1, 'no header row; the first line must name the columns (Date,Open,High,Low,Close,Volume or similar)');
    }
    const names = missing.map((role) => DISPLAY[role]).join(', ');
    throw new InputError(file, 1, `missing column${missing.length > 1 ? 's' : ''} ${names}`);
  }
  const at = (role) => (columns[role] === undefined ? -1 : columns[role]);
  const plan = {
    delimiter,
    decimalComma: false,
    width: cells.length,
    date: at('date'),
    open: wantOpen ? at('open') : -1,
    high: at('high'),
    low: at('low'),
    close: at('close'),
    adjClose: at('adjClose'),
    volume: at('volume'),
    ticker: at('ticker'),
    period: at('period'),
    adjusted: columns.adjClose !== undefined && !raw,
    dateFormat,
    latestDay: latestBarDay(),
  };
  plan.needed = Math.max(plan.date, plan.open, plan.high, plan.low, plan.close, plan.adjClose, plan.volume,
    plan.ticker, plan.period) + 1;
  return plan;
}

module.exports = {
  planFromHeader, detectDelimiter, namesBarColumns, opensLevelsHeader, levelsHeader, DISPLAY, AMBIGUOUS_DATE,
};
