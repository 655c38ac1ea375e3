'use strict';
// The csv-parse splitter, for files that quote their fields. The bytes are
// read in chunks and cut into batches of whole records (a line end outside
// quotes ends a record), each batch is parsed by csv-parse, and each
// record goes to the same row reader as the byte splitter's lines, with
// the same line numbers. A record may not run past the line-length limit.

const { InputError } = require('../input-error');
const { readBar } = require('./bar');
const { CHUNK_BYTES, MAX_LINE_BYTES, tooLong } = require('./scan');

const LF = 10;
const CR = 13;
const QUOTE = 34;

// csv-parse is loaded on first use: most bar files never need it.
let csvParse = null;
function parseBatch(text, options) {
  if (csvParse === null) csvParse = require('csv-parse/sync').parse;
  return csvParse(text, options);
}

const RECORD_DELIMITERS = ['\r\n', '\n', '\r'];

// The fields of a record as bytes with bounds, the form readBar takes.
function rowBytes(fields) {
  const starts = new Int32Array(fields.length);
  const ends = new Int32Array(fields.length);
  let at = 0;
  for (let k = 0; k < fields.length; k++) {
    starts[k] = at;
    at += Buffer.byteLength(fields[k]);
    ends[k] = at;
  }
  return { b: Buffer.from(fields.join('')), starts, ends, values: new Float64Array(fields.length).fill(NaN) };
}

// Counts line ends (CRLF as one) in b[from, to).
function countLines(b, from, to) {
  let n = 0;
  for (let i = from; i < to; i++) {
    const c = b[i];
    if (c === LF) n++;
    else if (c === CR && b[i + 1] !== LF) n++;
  }
  return n;
}

// Reads every record of `source` through csv-parse. `onHeader(records)`
// gets the first `headerLines` records and returns { plan, out } for the
// rest (or null to stop reading); the rows go to `out`, a Collector.
// Returns the number of lines read.
function readQuoted(source, file, delimiter, headerLines, onHeader) {
  let b = Buffer.allocUnsafe(CHUNK_BYTES + MAX_LINE_BYTES + 1);
  let fill = 0;
  let pos = 0;
  let linesBefore = 0;
  let plan = null;
  let out = null;
  let first = true;
  const header = [];
  let inQuote = false;
  let scanned = 0;
  let recordEnd = 0;
  let lineStart = 0;
  let linesSeen = 0;
  const options = {
    delimiter: String.fromCharCode(delimiter),
    record_delimiter: RECORD_DELIMITERS,
    relax_column_count: true,
    relax_quotes: true,
    info: true,
  };
  const feed = (to) => {
    const text = b.toString('utf8', 0, to);
    let records;
    try {
      records = parseBatch(text, { ...options, bom: first });
    } catch (err) {
      const line = Number.isInteger(err.lines) ? linesBefore + err.lines : 0;
      throw new InputError(file, line, `not readable as CSV: ${String(err.message).replace(/^[^:]*:\s*/, '')}`);
    }
    for (const { record, info } of records) {
      const line = linesBefore + info.lines;
      if (first) {
        header.push(record);
        if (header.length < headerLines) continue;
        first = false;
        const target = onHeader(header);
        if (target === null) return false;
        ({ plan, out } = target);
        continue;
      }
      if (record.length === 1 && record[0].trim() === '') continue;
      if (record.length < plan.needed || (record.length > plan.width && record.slice(plan.width).some((f) => f.trim() !== ''))) {
        throw new InputError(file, line, `expected ${plan.width} fields, found ${record.length}`);
      }
      const row = rowBytes(record);
      readBar(row.b, row.starts, row.ends, row.values, line, plan, out, file);
    }
    linesBefore += countLines(b, 0, to);
    return true;
  };
  for (;;) {
    const got = source.read(b, fill, CHUNK_BYTES, pos);
    pos += got;
    fill += got;
    const eof = got === 0;
    // A CR at the very end may be the first half of a CRLF: look at it
    // with the next chunk.
    const limit = !eof && fill > 0 && b[fill - 1] === CR ? fill - 1 : fill;
    for (let i = scanned; i < limit; i++) {
      const c = b[i];
      if (c === QUOTE) {
        inQuote = !inQuote;
      } else if (c === LF || (c === CR && b[i + 1] !== LF)) {
        if (i - lineStart > MAX_LINE_BYTES) throw tooLong(file, linesSeen + 1);
        linesSeen++;
        lineStart = i + 1;
        if (!inQuote) recordEnd = i + 1;
      }
    }
    scanned = limit;
    if (limit - lineStart > MAX_LINE_BYTES) throw tooLong(file, linesSeen + 1);
    const to = eof ? fill : recordEnd;
    if (to > 0 && (eof || to >= CHUNK_BYTES / 2)) {
      if (!feed(to)) return linesBefore;
      b.copy(b, 0, to, fill);
      fill -= to;
      scanned -= to;
      lineStart -= to;
      recordEnd = 0;
    }
    if (eof) {
      if (first) throw new InputError(file, 0, 'empty file');
      return linesBefore;
    }
    if (fill - recordEnd > MAX_LINE_BYTES) {
      throw new InputError(file, linesBefore + countLines(b, 0, recordEnd) + 1, `record longer than ${MAX_LINE_BYTES / 1024} KiB`);
    }
    if (fill + CHUNK_BYTES > b.length) {
      const bigger = Buffer.allocUnsafe(fill + CHUNK_BYTES + 1);
      b.copy(bigger, 0, 0, fill);
      b = bigger;
    }
  }
}

module.exports = { readQuoted };
