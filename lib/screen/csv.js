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
//
// Files without any double quote, which is nearly every bar file, are
// scanned directly (several times faster than a general CSV parser, see
// bench/screen.js); files with quotes go through csv-parse. Both give the
// same bars and the same errors.

const fs = require('fs');
const path = require('path');
const { dateKey, formatDateKey } = require('../dates');

// csv-parse is loaded on first use: most bar files never need it.
let csvParse = null;
function parse(text, options) {
  if (csvParse === null) csvParse = require('csv-parse/sync').parse;
  return csvParse(text, options);
}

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
  return dateKey(y, m, d);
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

// Bars of one symbol as they are read, in file order, in typed arrays
// that grow by doubling.
class Series {
  constructor(symbol, capacity) {
    this.symbol = symbol;
    this.n = 0;
    this.lines = new Int32Array(capacity);
    this.dates = new Int32Array(capacity);
    this.high = new Float64Array(capacity);
    this.low = new Float64Array(capacity);
    this.close = new Float64Array(capacity);
    this.volume = new Float64Array(capacity);
    this.sorted = true;
  }

  push(line, date, h, l, c, v) {
    if (this.n === this.dates.length) this.grow();
    const i = this.n++;
    this.lines[i] = line;
    this.dates[i] = date;
    this.high[i] = h;
    this.low[i] = l;
    this.close[i] = c;
    this.volume[i] = v;
    if (i > 0 && date <= this.dates[i - 1]) this.sorted = false;
  }

  grow() {
    const size = Math.max(16, this.dates.length * 2);
    for (const key of ['lines', 'dates', 'high', 'low', 'close', 'volume']) {
      const next = new this[key].constructor(size);
      next.set(this[key]);
      this[key] = next;
    }
  }

  // Oldest first, checked for repeated dates.
  finish(file, named) {
    const n = this.n;
    const cut = (a) => (a.length === n ? a : a.slice(0, n));
    let order = null;
    if (!this.sorted) {
      const dates = this.dates;
      order = Array.from({ length: n }, (_, j) => j).sort((x, y) => dates[x] - dates[y] || x - y);
      for (let j = 1; j < n; j++) {
        if (dates[order[j]] === dates[order[j - 1]]) {
          const where = named ? ` for ${this.symbol}` : '';
          throw new InputError(file, this.lines[order[j]],
            `duplicate date ${formatDateKey(dates[order[j]])}${where} (also on line ${this.lines[order[j - 1]]})`);
        }
      }
    }
    const take = (src) => {
      if (order === null) return cut(src);
      const dst = new src.constructor(n);
      for (let j = 0; j < n; j++) dst[j] = src[order[j]];
      return dst;
    };
    return {
      symbol: this.symbol,
      dates: take(this.dates),
      high: take(this.high),
      low: take(this.low),
      close: take(this.close),
      volume: take(this.volume),
    };
  }
}

// Receives parsed rows, applies the Adj Close scaling and files them by
// symbol.
class Collector {
  constructor(file, defaultSymbol, capacity, adjusted) {
    this.file = file;
    this.defaultSymbol = defaultSymbol;
    this.capacity = capacity;
    this.adjusted = adjusted;
    this.groups = new Map();
    this.current = null;
    this.rows = 0;
  }

  series(name) {
    const key = name === null ? this.defaultSymbol : name;
    if (this.current !== null && this.current.symbol === key) return this.current;
    let s = this.groups.get(key);
    if (s === undefined) {
      s = new Series(key, this.groups.size === 0 ? this.capacity : 64);
      this.groups.set(key, s);
    }
    this.current = s;
    return s;
  }

  add(line, name, date, h, l, c, v, a) {
    const s = this.series(name);
    if (this.adjusted && c > 0 && a !== c) {
      const f = a / c;
      s.push(line, date, h * f, l * f, a, v);
    } else {
      s.push(line, date, h, l, c, v);
    }
    this.rows++;
  }

  finish(named) {
    if (this.rows === 0) throw new InputError(this.file, 0, 'no data rows after the header');
    return { symbols: [...this.groups.values()].map((s) => s.finish(this.file, named)), rows: this.rows };
  }
}

function badNumber(file, line, role, text) {
  return new InputError(file, line, `non-numeric ${DISPLAY[role]} ${describeField(text)}`);
}

function checkPeriod(file, line, text) {
  const per = text.trim().toUpperCase();
  if (per !== 'D' && per !== '') throw new InputError(file, line, `not a daily bar (period ${describeField(text)})`);
}

// General reader: csv-parse splits the text (quoted fields and all), and
// each field is converted from its string.
function collectParsed(text, file, columns, header, collector) {
  const { rows, lineOf } = splitRows(text, file);
  const width = header.length;
  const needed = Math.max(...Object.values(columns)) + 1;
  const { date: di, high: hi, low: li, close: ci, volume: vi, adjClose: ai, ticker: ti, period: pi } = columns;
  for (let k = 1; k < rows.length; k++) {
    const row = rows[k];
    if (row.length === 1 && row[0].trim() === '') continue; // blank line
    const line = lineOf(k);
    if (row.length < needed || (row.length > width && row.slice(width).some((f) => f.trim() !== ''))) {
      throw new InputError(file, line, `expected ${width} fields, found ${row.length}`);
    }
    if (pi !== undefined) checkPeriod(file, line, row[pi]);
    let name = null;
    if (ti !== undefined) {
      name = row[ti].trim();
      if (name === '') throw new InputError(file, line, 'empty ticker');
    }
    const date = parseDateField(row[di]);
    if (Number.isNaN(date)) throw new InputError(file, line, `bad date ${describeField(row[di])} (expected YYYY-MM-DD or YYYYMMDD)`);
    const h = parseNumberField(row[hi]);
    if (Number.isNaN(h)) throw badNumber(file, line, 'high', row[hi]);
    const l = parseNumberField(row[li]);
    if (Number.isNaN(l)) throw badNumber(file, line, 'low', row[li]);
    const c = parseNumberField(row[ci]);
    if (Number.isNaN(c)) throw badNumber(file, line, 'close', row[ci]);
    const v = parseNumberField(row[vi]);
    if (Number.isNaN(v)) throw badNumber(file, line, 'volume', row[vi]);
    let a = c;
    if (ai !== undefined) {
      a = parseNumberField(row[ai]);
      if (Number.isNaN(a)) throw badNumber(file, line, 'adjClose', row[ai]);
    }
    collector.add(line, name, date, h, l, c, v, a);
  }
}

const POW10 = [1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22];

// The number written in text[from, to), surrounding spaces allowed; NaN if
// it is not a finite number. Plain decimals of up to 15 significant digits
// are converted here (an integer divided by an exact power of ten, so the
// result is the correctly rounded double, exactly what Number() gives);
// anything else is handed to Number().
function numberAt(text, from, to) {
  while (from < to && text.charCodeAt(from) === 32) from++;
  while (to > from && text.charCodeAt(to - 1) === 32) to--;
  if (from === to) return NaN;
  let i = from;
  let negative = false;
  let c = text.charCodeAt(i);
  if (c === 45 || c === 43) {
    negative = c === 45;
    i++;
  }
  let mantissa = 0;
  let digitCount = 0;
  let scale = -1;
  for (; i < to; i++) {
    c = text.charCodeAt(i);
    if (c >= 48 && c <= 57) {
      mantissa = mantissa * 10 + (c - 48);
      digitCount++;
      if (scale >= 0) scale++;
    } else if (c === 46 && scale < 0) {
      scale = 0;
    } else {
      break;
    }
  }
  if (i === to && digitCount > 0 && digitCount <= 15) {
    const v = scale > 0 ? mantissa / POW10[scale] : mantissa;
    return negative ? -v : v;
  }
  const v = Number(text.slice(from, to));
  return Number.isFinite(v) ? v : NaN;
}

// The YYYYMMDD key of the date in text[from, to), or NaN. The two plain
// forms are decoded in place; anything longer goes through parseDateField.
function dateAt(text, from, to) {
  let y;
  let m;
  let d;
  if (to - from === 10 && text.charCodeAt(from + 4) === 45 && text.charCodeAt(from + 7) === 45) {
    y = digits(text, from, from + 4);
    m = digits(text, from + 5, from + 7);
    d = digits(text, from + 8, from + 10);
  } else if (to - from === 8) {
    y = digits(text, from, from + 4);
    m = digits(text, from + 4, from + 6);
    d = digits(text, from + 6, from + 8);
  } else {
    return parseDateField(text.slice(from, to));
  }
  return dateKey(y, m, d);
}

// Fast reader for text without quotes, the usual case for bar files:
// walks the text once, finding fields by their commas and converting
// the needed ones in place.
function collectScanned(text, file, columns, width, headerEnd, collector) {
  const needed = Math.max(...Object.values(columns)) + 1;
  const { date: di, high: hi, low: li, close: ci, volume: vi, adjClose: ai, ticker: ti, period: pi } = columns;
  const starts = new Int32Array(needed + 1);
  const ends = new Int32Array(needed + 1);
  const length = text.length;
  let pos = headerEnd;
  let line = 1;
  while (pos < length) {
    line++;
    let eol = text.indexOf('\n', pos);
    if (eol === -1) eol = length;
    let end = eol;
    if (end > pos && text.charCodeAt(end - 1) === 13) end--;
    const from = pos;
    pos = eol + 1;
    // Split into fields, keeping the bounds of the first `needed`.
    let count = 0;
    let extra = false;
    let p = from;
    for (;;) {
      let comma = text.indexOf(',', p);
      if (comma === -1 || comma > end) comma = end;
      if (count < needed) {
        starts[count] = p;
        ends[count] = comma;
      } else if (count >= width && text.slice(p, comma).trim() !== '') {
        extra = true;
      }
      count++;
      if (comma === end) break;
      p = comma + 1;
    }
    if (count === 1 && text.slice(from, end).trim() === '') continue; // blank line
    if (count < needed || (count > width && extra)) {
      throw new InputError(file, line, `expected ${width} fields, found ${count}`);
    }
    if (pi !== undefined) checkPeriod(file, line, text.slice(starts[pi], ends[pi]));
    let name = null;
    if (ti !== undefined) {
      name = text.slice(starts[ti], ends[ti]).trim();
      if (name === '') throw new InputError(file, line, 'empty ticker');
    }
    const date = dateAt(text, starts[di], ends[di]);
    if (Number.isNaN(date)) {
      throw new InputError(file, line, `bad date ${describeField(text.slice(starts[di], ends[di]))} (expected YYYY-MM-DD or YYYYMMDD)`);
    }
    const h = numberAt(text, starts[hi], ends[hi]);
    if (Number.isNaN(h)) throw badNumber(file, line, 'high', text.slice(starts[hi], ends[hi]));
    const l = numberAt(text, starts[li], ends[li]);
    if (Number.isNaN(l)) throw badNumber(file, line, 'low', text.slice(starts[li], ends[li]));
    const c = numberAt(text, starts[ci], ends[ci]);
    if (Number.isNaN(c)) throw badNumber(file, line, 'close', text.slice(starts[ci], ends[ci]));
    const v = numberAt(text, starts[vi], ends[vi]);
    if (Number.isNaN(v)) throw badNumber(file, line, 'volume', text.slice(starts[vi], ends[vi]));
    let a = c;
    if (ai !== undefined) {
      a = numberAt(text, starts[ai], ends[ai]);
      if (Number.isNaN(a)) throw badNumber(file, line, 'adjClose', text.slice(starts[ai], ends[ai]));
    }
    collector.add(line, name, date, h, l, c, v, a);
  }
}

function countLines(text) {
  let n = 0;
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) n++;
  return n + 1;
}

// Parses the text of one file. Returns { symbols: [{ symbol, dates, high,
// low, close, volume }], rows } with rows the number of data rows read.
// `parser` picks the splitter: 'auto' (the default) scans text without
// quotes directly and hands anything quoted to csv-parse; 'csv-parse'
// always uses csv-parse.
function parseBars(text, { file = '<input>', raw = false, symbol, parser = 'auto' } = {}) {
  const body = text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  if (body.trim() === '') throw new InputError(file, 0, 'empty file');
  const quoted = body.indexOf('"') !== -1;
  let header;
  let headerEnd;
  if (quoted || parser === 'csv-parse') {
    header = splitRows(body.slice(0, body.indexOf('\n') === -1 ? body.length : body.indexOf('\n') + 1), file).rows[0] || [''];
  } else {
    headerEnd = body.indexOf('\n');
    headerEnd = headerEnd === -1 ? body.length : headerEnd + 1;
    header = body.slice(0, headerEnd).replace(/\r?\n$/, '').split(',');
  }
  const columns = readHeader(header, file);
  const named = columns.ticker !== undefined;
  const collector = new Collector(file, symbol ?? symbolFromPath(file), named ? 64 : countLines(body),
    columns.adjClose !== undefined && !raw);
  if (quoted || parser === 'csv-parse') collectParsed(body, file, columns, header, collector);
  else collectScanned(body, file, columns, header.length, headerEnd, collector);
  return collector.finish(named);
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

module.exports = {
  InputError,
  parseBars,
  readBarsFile,
  symbolFromPath,
  parseDateField,
  formatDateKey,
  numberAt,
};
