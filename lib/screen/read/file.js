'use strict';
// Reads one bar file, or one byte range of a large one, into series: the
// header decides the plan, the byte splitter (scan.js) or, for quoted
// files, the csv-parse splitter (quoted.js) feeds rows to the row reader
// (bar.js), and a Collector (series.js) groups the bars by symbol.
//
// Memory follows the bars read: the file is read in chunks, never held
// whole, and a line longer than the limit is an error.

const fs = require('fs');
const path = require('path');
const { InputError, readReason } = require('../input-error');
const { newTally, noBarsReason } = require('./skipped-rows');
const {
  planFromHeader, detectDelimiter, namesBarColumns, opensLevelsHeader, levelsHeader,
} = require('./header-plan');
const { notTextKind } = require('../inputs/file-kind');
const { scanRange, tooLong, NEEDS_CSV_PARSE, MAX_LINE_BYTES } = require('./scan');
const { readQuoted } = require('./quoted');
const { readInFileStyle, withDecimalComma } = require('./number-style');
const { Collector, orderSeries } = require('./series');
const { symbolFromFileName } = require('../symbols');

const LF = 10;
const CR = 13;
const BOM = [0xef, 0xbb, 0xbf];
// Rows a file is first sized for before its first chunk shows the real
// row length: short rows of daily bars, so that a file read in one chunk
// seldom outgrows its arrays.
const FIRST_GUESS_BYTES_PER_ROW = 30;
// How a reading of a source's rows ended.
const READ = 0;
const IGNORED = 1;
const WHOLE_FILE = 2;

// A byte source with positional reads: a file descriptor or a buffer.
// `timing.read` (when given) collects the milliseconds spent reading. A
// file's source also holds its `stat` (as opened) and `extent`, the end of
// the furthest bytes read so far.
// `knownSize` (the screen's cache, which has just had the file's stat from
// the input walk) skips the fstat: the source is then that many bytes long
// and has no `stat` (a path that is no longer a regular file then fails
// its reads).
function fileSource(file, timing, knownSize) {
  let fd;
  try {
    // Non-blocking, so that a FIFO cannot stall the open; it is refused
    // just below, as is anything else that is not a regular file.
    fd = fs.openSync(file, fs.constants.O_RDONLY | (fs.constants.O_NONBLOCK || 0));
  } catch (err) {
    throw new InputError(file, 0, `cannot read: ${readReason(err)}`);
  }
  const st = knownSize === undefined ? fs.fstatSync(fd) : { size: knownSize, isFile: () => true };
  if (!st.isFile()) {
    fs.closeSync(fd);
    throw new InputError(file, 0, st.isDirectory() ? 'cannot read: is a folder' : 'cannot read: not a regular file');
  }
  return {
    size: st.size,
    stat: st,
    extent: 0,
    read(b, offset, length, position) {
      const t0 = timing ? process.hrtime.bigint() : 0n;
      let got;
      try {
        got = fs.readSync(fd, b, offset, length, position);
      } catch (err) {
        throw new InputError(file, 0, `cannot read: ${readReason(err)}`);
      }
      if (timing) timing.read += Number(process.hrtime.bigint() - t0) / 1e6;
      if (position + got > this.extent) this.extent = position + got;
      return got;
    },
    close() {
      fs.closeSync(fd);
    },
  };
}

function bufferSource(bytes) {
  return {
    size: bytes.length,
    read(b, offset, length, position) {
      if (position >= bytes.length) return 0;
      return bytes.copy(b, offset, position, Math.min(bytes.length, position + length));
    },
    close() {},
  };
}

// The files of a folder mostly share one header line, so each thread makes
// the plan for a header (and reading options) once. A header that is
// refused is not kept: its error names the file.
const plans = new Map();
const MAX_PLANS = 64;
function planForHeader(text, file, planOptions) {
  const { raw, dateFormat, wantOpen, txt } = planOptions;
  const key = `${raw ? 1 : 0}${wantOpen ? 1 : 0}${txt ? 1 : 0}${dateFormat || '-'}\n${text}`;
  let plan = plans.get(key);
  if (plan === undefined) {
    const delimiter = detectDelimiter(text);
    plan = planFromHeader(text.split(String.fromCharCode(delimiter)), delimiter, file, planOptions);
    if (plans.size >= MAX_PLANS) plans.clear();
    plans.set(key, plan);
  }
  return plan;
}

// The header of the source: its first line, or the three lines of the
// Python download tools' layout (layout.js), read into one buffer per
// thread. Returns { text, symbol, end, lines }: `text` the header line the
// plan is made from (without a byte-order mark), `symbol` the ticker the
// header names (null when it names none), `end` the offset just after its
// last line end and `lines` the number of its lines. For a source whose
// first bytes are not text, returns { notText } (file-kind.js) and
// `firstBytes`, the bytes read.
let headerBuffer = null;
function readHeader(source, file) {
  if (headerBuffer === null) headerBuffer = Buffer.allocUnsafe(3 * (MAX_LINE_BYTES + 2));
  const b = headerBuffer;
  let got = 0;
  // Reads on at `got`, 4 KiB first and more each time; false at the end of
  // the source or of the buffer.
  const more = () => {
    if (got >= b.length) return false;
    const n = source.read(b, got, Math.min(4096 << Math.min(4, got >> 12), b.length - got), got);
    got += n;
    return n > 0;
  };
  more();
  const notText = notTextKind(b, got);
  if (notText !== null && !(notText.kind === 'binary' && isBarHeader(b, got))) {
    return { notText, firstBytes: b.subarray(0, got) };
  }
  // The line that starts at b[from], line `number`: { text, end }.
  const lineAt = (from, number) => {
    let i = from;
    for (;;) {
      while (i < got && b[i] !== LF && b[i] !== CR) i++;
      if (i - from > MAX_LINE_BYTES) throw tooLong(file, number);
      // A CR last in the buffer may be the first half of a CRLF.
      if (i < got && (b[i] === LF || i + 1 < got)) break;
      if (!more()) break;
    }
    let end = i;
    if (i < got) end += b[i] === CR && i + 1 < got && b[i + 1] === LF ? 2 : 1;
    return { text: b.toString('utf8', from, i), end };
  };
  const bom = b[0] === BOM[0] && b[1] === BOM[1] && b[2] === BOM[2] && got >= 3 ? 3 : 0;
  const first = lineAt(bom, 1);
  if (opensLevelsHeader(first.text)) {
    const second = lineAt(first.end, 2);
    const third = lineAt(second.end, 3);
    const levels = levelsHeader([first.text, second.text, third.text], file);
    if (levels !== null) return { ...levels, end: third.end, lines: 3 };
  }
  return { text: first.text, symbol: null, end: first.end, lines: 1 };
}

// True when b[0, n) begins with a line free of NUL bytes that names bar
// columns: NUL bytes after it are damage in a bar file, refused at their
// line as the rows are read, not a file of another kind.
function isBarHeader(b, n) {
  let i = 0;
  while (i < n && b[i] !== LF && b[i] !== CR && b[i] !== 0) i++;
  return i < n && b[i] !== 0 && namesBarColumns(b.toString('utf8', 0, i));
}

// True when a .txt file whose first bytes (`firstBytes`) are not text
// (`notText`) is still a bar file, to be refused for what it is rather
// than passed over: UTF-16 text whose first line names bar columns.
function isBarFileNotText(notText, firstBytes) {
  if (notText.encoding === undefined) return false;
  const text = new TextDecoder(notText.encoding).decode(firstBytes);
  return namesBarColumns(text.split(/[\r\n]/, 1)[0]);
}

// True when the source holds nothing but white space (looked at up to
// the line-length limit: a longer file is not called empty).
function isBlank(source) {
  const b = Buffer.allocUnsafe(MAX_LINE_BYTES + 1);
  const got = source.read(b, 0, b.length, 0);
  return got <= MAX_LINE_BYTES && b.toString('utf8', 0, got).replace(/^\ufeff/, '').trim() === '';
}

// Reads `source`. options:
//   file        name for messages and, without a ticker, the symbol
//   symbol      the symbol instead of one from the file name (a ticker
//               column or a ticker in the header still names symbols)
//   raw         ignore Adj Close
//   parser      'auto' (bytes; csv-parse for files with quotes) or 'csv-parse'
//   dateFormat  'ymd' | 'mdy' | 'dmy' for dates written with the year last
//   wantOpen    keep open prices
//   onSeries    fn(series) called for each symbol's series instead of
//               returning them (the arrays are valid only during the call)
//   start, end  a byte range (a part of a large file): lines are numbered
//               from 1 at `start`, header lines included; the groups are
//               returned unordered, with their lines
//   onGroups    for a part: fn(groups, { views }) returns the groups to
//               return instead; with `views` the groups' arrays are the
//               reader's own, reused after the call
//   onDecimalComma  fn() called when the values show that the file writes
//               decimal commas, before it is read again in that style
//               (number-style.js)
// Returns { symbols | groups, rows, lines } with the fields of a tally of
// the rows skipped (skipped-rows.js; for a part, the repeated dates are
// left to whoever orders its groups), or { ignored: true } for a .txt file
// that is not bar data, or { needsWholeFile: true } for a part of a file
// that quotes its fields or mixes decimal points and commas (the whole
// file's reading names the lines).
function readSource(source, options) {
  const file = options.file || '<input>';
  const start = options.start || 0;
  const end = options.end ?? Infinity;
  const isPart = start > 0 || end !== Infinity;
  const txt = path.extname(file).toLowerCase() === '.txt';
  const header = readHeader(source, file);
  if (header.notText) {
    if (txt && !isBarFileNotText(header.notText, header.firstBytes)) return { ignored: true };
    throw new InputError(file, 0, header.notText.reason);
  }
  if (header.text.trim() === '' && isBlank(source)) throw new InputError(file, 0, 'empty file');
  const symbol = header.symbol ?? options.symbol ?? symbolFromFileName(file);
  const planOptions = { raw: options.raw, dateFormat: options.dateFormat, wantOpen: Boolean(options.wantOpen), txt };
  // The first part counts the header's lines, whichever parts hold them;
  // the others read on from its end.
  const firstLine = start === 0 ? header.lines + 1 : 1;
  const newCollector = (plan, capacity) => new Collector({
    file, symbol, named: plan.ticker >= 0, wantOpen: plan.open >= 0, adjusted: plan.adjusted, capacity,
  });

  let quoted = options.parser === 'csv-parse' || header.text.indexOf('"') !== -1;
  let out = null;
  let plan = null;
  let lines = 0;
  // One reading of the rows, with numbers in one style: sets plan, out and
  // lines, and says whether the file was read, is not bar data, or (a part
  // of a file that quotes its fields) must be read whole.
  const dropRows = () => {
    if (out !== null) out.recycle();
    out = null;
  };
  const readRows = (decimalComma) => {
    dropRows();
    if (!quoted) {
      plan = planForHeader(header.text, file, planOptions);
      if (plan === null) return IGNORED;
      if (decimalComma) plan = withDecimalComma(plan);
      const from = Math.max(start, header.end);
      const bytes = Math.min(end, source.size) - from;
      out = newCollector(plan, bytes / FIRST_GUESS_BYTES_PER_ROW + 16);
      let sized = false;
      const onChunk = (seen, rows) => {
        if (!sized && rows > 0 && seen < bytes) {
          sized = true;
          out.reserve(Math.ceil((rows / seen) * bytes * 1.02) + 16);
        }
      };
      try {
        lines = scanRange(source, from, end, plan, out, file, firstLine, onChunk);
        return READ;
      } catch (err) {
        if (err !== NEEDS_CSV_PARSE) throw err;
        quoted = true;
      }
    }
    if (isPart) return WHOLE_FILE;
    dropRows();
    const delimiter = detectDelimiter(header.text.replace(/"/g, ''));
    plan = null;
    lines = readQuoted(source, file, delimiter, header.lines, (records) => {
      // Three header lines stand for the one made of them (layout.js).
      const cells = header.lines > 1 ? header.text.split(String.fromCharCode(delimiter)) : records[0];
      plan = planFromHeader(cells, delimiter, file, planOptions);
      if (plan === null) return null;
      if (decimalComma) plan = withDecimalComma(plan);
      out = newCollector(plan, 64);
      return { plan, out };
    });
    return plan === null ? IGNORED : READ;
  };
  const how = readInFileStyle(readRows, file, {
    onDecimalComma: options.onDecimalComma,
    mixed: isPart ? () => WHOLE_FILE : undefined,
  });
  if (how === IGNORED) return { ignored: true };
  if (how === WHOLE_FILE) return { needsWholeFile: true };

  // The rows skipped (skipped-rows.js), counted as they are read and, for
  // a whole source, as its series are put in order.
  const result = { rows: out.n, lines };
  if (isPart) {
    Object.assign(result, out.skipped);
    if (options.onGroups) {
      // The callback keeps copies of what it needs: the arrays go on to the
      // next part.
      const groups = out.groups();
      result.groups = options.onGroups(groups, { views: out.groupsAreViews });
      out.recycle();
    } else {
      result.groups = out.groups();
    }
    return result;
  }
  if (out.n === 0) {
    throw new InputError(file, 0, noBarsReason(out.skipped));
  }
  if (options.onSeries) {
    // Each series is used and dropped at once: the arrays go on to the
    // next file.
    const t0 = options.timing ? process.hrtime.bigint() : 0n;
    out.eachSeries(options.onSeries);
    out.recycle();
    if (options.timing) options.timing.series = (options.timing.series || 0) + Number(process.hrtime.bigint() - t0) / 1e6;
    return Object.assign(result, out.skipped);
  }
  result.symbols = out.groups().map((g) => orderSeries(g, out.skipped));
  return Object.assign(result, out.skipped);
}

// All of `source`, as readBarsFile and parseBars give it.
function readWhole(source, options) {
  const r = readSource(source, { wantOpen: true, ...options, start: 0, end: Infinity });
  if (r.ignored) return { ignored: true, symbols: [], rows: 0, ...newTally() };
  return r;
}

// Reads one file; every failure is an InputError. Returns { symbols:
// [{ symbol, dates, high, low, close, volume, open? }], rows, missingDays,
// repeatedDates, incompleteBars, firstSkipped } (the rows skipped, see
// skipped-rows.js; `rows` counts the rows read as bars, repeated dates
// included; `open` when the file has the column and options.wantOpen is
// not false),
// or { ignored: true, symbols: [] } for a .txt file that is not bar data.
// options: as readSource, plus `timing` ({ read, series } in milliseconds,
// added to: reading bytes, and handing out series to onSeries), and `path`,
// the path to open when it differs from the name `file` shown in messages
// (a Buffer for a file name that is not UTF-8).
function readBarsFile(file, options = {}) {
  const source = fileSource(options.path ?? file, options.timing);
  try {
    return readWhole(source, { ...options, file });
  } finally {
    source.close();
  }
}

// Reads bytes [start, end) of a large file: a part of it, returned as
// groups for the caller to merge (see readSource).
function readFilePart(file, start, end, options = {}) {
  const source = fileSource(options.path ?? file, options.timing);
  try {
    return readSource(source, { ...options, file, start, end });
  } finally {
    source.close();
  }
}

// Parses CSV text (a string or bytes) as readBarsFile reads a file.
function parseBars(text, options = {}) {
  const bytes = typeof text === 'string' ? Buffer.from(text) : text;
  return readWhole(bufferSource(bytes), options);
}

// Offsets where a file of `size` bytes can be cut into about `parts`
// ranges: each cut lies just after a line end (CRLF kept whole), so every
// range holds whole lines. Returns [0, cut..., size].
function lineCuts(file, size, parts) {
  const cuts = [0];
  const fd = fs.openSync(file, 'r');
  try {
    const b = Buffer.allocUnsafe(MAX_LINE_BYTES + 1);
    for (let k = 1; k < parts; k++) {
      const at = Math.floor((size * k) / parts);
      if (at <= cuts[cuts.length - 1]) continue;
      const got = fs.readSync(fd, b, 0, b.length, at);
      let cut = -1;
      for (let i = 0; i < got; i++) {
        if (b[i] === LF) {
          cut = at + i + 1;
          break;
        }
        if (b[i] === CR) {
          if (i + 1 >= got) break;
          cut = at + i + (b[i + 1] === LF ? 2 : 1);
          break;
        }
      }
      if (cut > cuts[cuts.length - 1] && cut < size) cuts.push(cut);
    }
  } finally {
    fs.closeSync(fd);
  }
  cuts.push(size);
  return cuts;
}

module.exports = {
  readBarsFile, readFilePart, parseBars, lineCuts, fileSource, readSource, readWhole,
};
