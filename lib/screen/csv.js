'use strict';
// Reads one daily-bar CSV file into the arrays computeSymbol takes.
//
// Layouts understood (headers matched case-insensitively, with <> and any
// spaces, underscores or dashes ignored):
//   Date,Open,High,Low,Close,Adj Close,Volume
//   Date,Open,High,Low,Close,Volume[,OpenInt|OpenInterest]
//   <TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>
// Dates are YYYY-MM-DD or YYYYMMDD (a time after the day is ignored). Rows
// may come in either order; they are sorted oldest first and a date that
// occurs twice is an error. With an Adj Close column, high, low and close
// are scaled by adjusted/raw close unless `raw` is set. Without a ticker
// column the symbol is the file name less its extension; with one, each
// ticker in the file is a symbol of its own.

const fs = require('fs');
const path = require('path');
const { parse } = require('csv-parse/sync');

class InputError extends Error {
  constructor(file, line, reason) {
    super(line > 0 ? `${file} line ${line}: ${reason}` : `${file}: ${reason}`);
    this.name = 'InputError';
    this.file = file;
    this.line = line;
    this.reason = reason;
  }
}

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

const REQUIRED = ['date', 'high', 'low', 'close', 'volume'];
const DISPLAY = { date: 'Date', high: 'High', low: 'Low', close: 'Close', volume: 'Volume', adjClose: 'Adj Close' };

function normaliseHeader(cell) {
  return String(cell).toLowerCase().replace(/[<>\s_.\-]/g, '');
}

function symbolFromPath(file) {
  const base = path.basename(file);
  const ext = path.extname(base);
  return ext.length > 0 && ext.length < base.length ? base.slice(0, -ext.length) : base;
}

// Splits the text into rows of fields. Row k of the result is line k + 1
// of the file whenever no quoted field spans lines; lineOf() gives the
// exact line in every case.
function splitRows(text, file) {
  let rows;
  try {
    rows = parse(text, { bom: true, relax_column_count: true, relax_quotes: true });
  } catch (err) {
    const line = Number.isInteger(err.lines) ? err.lines : 0;
    throw new InputError(file, line, `not readable as CSV: ${String(err.message).replace(/^[^:]*:\s*/, '')}`);
  }
  let lineOf = (k) => k + 1;
  if (text.indexOf('"') !== -1) {
    // Quoted fields may hold line breaks: count lines the slow, exact way.
    const lines = [];
    parse(text, {
      bom: true, relax_column_count: true, relax_quotes: true,
      on_record: (record, context) => { lines.push(context.lines); return record; },
    });
    lineOf = (k) => lines[k];
  }
  return { rows, lineOf };
}

// 'YYYY-MM-DD', 'YYYYMMDD', optionally followed by 'T' or a space and a
// time. Returns the YYYYMMDD integer or NaN.
function parseDateField(text) {
  const s = text.trim();
  let y;
  let m;
  let d;
  const c4 = s.charCodeAt(4);
  if (c4 === 45 /* - */) {
    if (s.length < 10 || s.charCodeAt(7) !== 45 || (s.length > 10 && s[10] !== 'T' && s[10] !== ' ')) return NaN;
    y = digits(s, 0, 4);
    m = digits(s, 5, 7);
    d = digits(s, 8, 10);
  } else {
    if (s.length < 8 || (s.length > 8 && s[8] !== 'T' && s[8] !== ' ')) return NaN;
    y = digits(s, 0, 4);
    m = digits(s, 4, 6);
    d = digits(s, 6, 8);
  }
  if (!(y >= 1 && m >= 1 && m <= 12 && d >= 1)) return NaN;
  const leap = (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
  const last = m === 2 ? (leap ? 29 : 28) : (m === 4 || m === 6 || m === 9 || m === 11 ? 30 : 31);
  return d <= last ? y * 10000 + m * 100 + d : NaN;
}

function digits(s, from, to) {
  let v = 0;
  for (let i = from; i < to; i++) {
    const c = s.charCodeAt(i) - 48;
    if (c < 0 || c > 9) return NaN;
    v = v * 10 + c;
  }
  return v;
}

function parseNumberField(text) {
  const s = text.trim();
  if (s === '') return NaN;
  const v = Number(s);
  return Number.isFinite(v) ? v : NaN;
}

function formatDateKey(key) {
  const s = String(key);
  return `${s.slice(0, 4)}-${s.slice(4, 6)}-${s.slice(6, 8)}`;
}

function describeField(text) {
  const s = String(text);
  return s === '' ? 'an empty field' : JSON.stringify(s.length > 40 ? `${s.slice(0, 40)}…` : s);
}

// Maps roles to column indexes; throws for a missing required column.
function readHeader(header, file) {
  const columns = {};
  header.forEach((cell, i) => {
    const role = HEADER_ROLES[normaliseHeader(cell)];
    if (role !== undefined && columns[role] === undefined) columns[role] = i;
  });
  const missing = REQUIRED.filter((role) => columns[role] === undefined);
  if (missing.length > 0) {
    const first = String(header[0] ?? '').trim();
    if (columns.date === undefined && !Number.isNaN(parseDateField(first))) {
      throw new InputError(file, 1, 'no header row; the first line must name the columns (Date,Open,High,Low,Close,Volume or similar)');
    }
    const names = missing.map((role) => DISPLAY[role]).join(', ');
    throw new InputError(file, 1, `missing column${missing.length > 1 ? 's' : ''} ${names}`);
  }
  return columns;
}

// Parses the text of one file. Returns { symbols: [{ symbol, dates, high,
// low, close, volume }], rows } with rows the number of data rows read.
function parseBars(text, { file = '<input>', raw = false, symbol } = {}) {
  if (text.trim() === '' || text.replace(/^\uFEFF/, '').trim() === '') throw new InputError(file, 0, 'empty file');
  const { rows, lineOf } = splitRows(text, file);
  const columns = readHeader(rows[0], file);
  const width = rows[0].length;
  const needed = Math.max(...Object.values(columns)) + 1;
  const adjusted = columns.adjClose !== undefined && !raw;
  const ci = columns.close;
  const hi = columns.high;
  const li = columns.low;
  const vi = columns.volume;
  const di = columns.date;
  const ai = columns.adjClose;
  const ti = columns.ticker;
  const pi = columns.period;

  // Per symbol: row numbers (into rows) of its bars, in file order.
  const groups = new Map();
  const defaultSymbol = symbol ?? symbolFromPath(file);
  let count = 0;
  for (let k = 1; k < rows.length; k++) {
    const row = rows[k];
    if (row.length === 1 && row[0].trim() === '') continue; // blank line
    if (row.length < needed || (row.length > width && row.slice(width).some((f) => f.trim() !== ''))) {
      throw new InputError(file, lineOf(k), `expected ${width} fields, found ${row.length}`);
    }
    if (pi !== undefined) {
      const per = row[pi].trim().toUpperCase();
      if (per !== 'D' && per !== '') {
        throw new InputError(file, lineOf(k), `not a daily bar (period ${describeField(row[pi])})`);
      }
    }
    const name = ti === undefined ? defaultSymbol : row[ti].trim();
    if (name === '') throw new InputError(file, lineOf(k), 'empty ticker');
    let group = groups.get(name);
    if (group === undefined) {
      group = [];
      groups.set(name, group);
    }
    group.push(k);
    count++;
  }
  if (count === 0) throw new InputError(file, 0, 'no data rows after the header');

  const symbols = [];
  for (const [name, ks] of groups) {
    const n = ks.length;
    let dates = new Int32Array(n);
    let high = new Float64Array(n);
    let low = new Float64Array(n);
    let close = new Float64Array(n);
    let volume = new Float64Array(n);
    let sorted = true;
    for (let j = 0; j < n; j++) {
      const k = ks[j];
      const row = rows[k];
      const date = parseDateField(row[di]);
      if (Number.isNaN(date)) {
        throw new InputError(file, lineOf(k), `bad date ${describeField(row[di])} (expected YYYY-MM-DD or YYYYMMDD)`);
      }
      const h = parseNumberField(row[hi]);
      const l = parseNumberField(row[li]);
      const c = parseNumberField(row[ci]);
      const v = parseNumberField(row[vi]);
      let bad = Number.isNaN(h) ? 'high' : Number.isNaN(l) ? 'low' : Number.isNaN(c) ? 'close' : Number.isNaN(v) ? 'volume' : null;
      let a = c;
      if (bad === null && ai !== undefined) {
        a = parseNumberField(row[ai]);
        if (Number.isNaN(a)) bad = 'adjClose';
      }
      if (bad !== null) {
        throw new InputError(file, lineOf(k), `non-numeric ${DISPLAY[bad]} ${describeField(row[columns[bad]])}`);
      }
      dates[j] = date;
      if (adjusted && c > 0 && a !== c) {
        const f = a / c;
        high[j] = h * f;
        low[j] = l * f;
        close[j] = a;
      } else {
        high[j] = h;
        low[j] = l;
        close[j] = c;
      }
      volume[j] = v;
      if (j > 0 && date <= dates[j - 1]) sorted = false;
    }
    if (!sorted) {
      const order = Array.from({ length: n }, (_, j) => j).sort((x, y) => dates[x] - dates[y] || x - y);
      for (let j = 1; j < n; j++) {
        if (dates[order[j]] === dates[order[j - 1]]) {
          const first = lineOf(ks[order[j - 1]]);
          const second = lineOf(ks[order[j]]);
          const where = ti === undefined ? '' : ` for ${name}`;
          throw new InputError(file, second, `duplicate date ${formatDateKey(dates[order[j]])}${where} (also on line ${first})`);
        }
      }
      const take = (src) => {
        const dst = new src.constructor(n);
        for (let j = 0; j < n; j++) dst[j] = src[order[j]];
        return dst;
      };
      dates = take(dates);
      high = take(high);
      low = take(low);
      close = take(close);
      volume = take(volume);
    }
    symbols.push({ symbol: name, dates, high, low, close, volume });
  }
  return { symbols, rows: count };
}

function readReason(err) {
  switch (err && err.code) {
    case 'ENOENT': return 'no such file';
    case 'EACCES': case 'EPERM': return 'permission denied';
    case 'EISDIR': return 'is a folder';
    default: return err && err.message ? err.message : String(err);
  }
}

// Reads and parses one file; every failure is an InputError. When
// options.timing is given, the milliseconds spent reading are added to
// its `read` field.
function readBarsFile(file, options = {}) {
  let text;
  const t0 = options.timing ? process.hrtime.bigint() : 0n;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (err) {
    throw new InputError(file, 0, `cannot read: ${readReason(err)}`);
  }
  if (options.timing) options.timing.read += Number(process.hrtime.bigint() - t0) / 1e6;
  return parseBars(text, { raw: options.raw, parser: options.parser, file });
}

const DATA_EXTENSIONS = new Set(['.csv', '.txt']);

// Expands files and folders (folders recursively, taking *.csv and *.txt,
// skipping hidden entries) into a sorted list of files. Paths that cannot
// be read are returned as InputErrors rather than thrown.
function collectInputs(paths) {
  const files = [];
  const problems = [];
  const walk = (dir) => {
    let entries;
    try {
      entries = fs.readdirSync(dir, { withFileTypes: true });
    } catch (err) {
      problems.push(new InputError(dir, 0, `cannot read folder: ${readReason(err)}`));
      return;
    }
    entries.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const e of entries) {
      if (e.name.startsWith('.')) continue;
      const full = path.join(dir, e.name);
      if (e.isDirectory()) walk(full);
      else if (DATA_EXTENSIONS.has(path.extname(e.name).toLowerCase())) files.push(full);
      else if (e.isSymbolicLink()) {
        try {
          if (fs.statSync(full).isDirectory()) walk(full);
        } catch { /* a dangling link is not data */ }
      }
    }
  };
  for (const p of paths) {
    let st;
    try {
      st = fs.statSync(p);
    } catch (err) {
      problems.push(new InputError(p, 0, `cannot read: ${readReason(err)}`));
      continue;
    }
    if (st.isDirectory()) walk(p);
    else files.push(p);
  }
  return { files, problems };
}

module.exports = {
  InputError,
  parseBars,
  readBarsFile,
  collectInputs,
  symbolFromPath,
  parseDateField,
  formatDateKey,
};
