'use strict';
// The byte splitter: reads a file (or a byte range of one) in chunks into
// one reused buffer, cuts it into lines at LF, CRLF or a lone CR, and each
// line into fields at the delimiter, without decoding text. A partial line
// at the end of a chunk is carried to the front for the next one. Files
// holding a double quote anywhere are left to the csv-parse splitter.
// With the compiled module loaded, its fast path (fast-rows.js) reads the
// plain lines of each chunk and hands the others to scanLines here.

const { InputError } = require('../input-error');
const { readBar } = require('./bar');
const { POW10 } = require('./fields');
const { dateKey } = require('../../dates');
const { fastRows } = require('./fast-rows');

const CHUNK_BYTES = 1 << 20;
// The longest line read; a longer one is an error at that line, so an
// endless line (or /dev/zero) costs no more memory than this.
const MAX_LINE_BYTES = 64 * 1024;
const LF = 10;
const CR = 13;
const QUOTE = 34;
const SPACE = 32;

// Per thread: the chunk buffer (with room for a carried line and a final
// line end) and the field bounds of the current line.
let buffer = null;
let starts = null;
let ends = null;
let values = null;
function scratch() {
  if (buffer === null) {
    // A few bytes beyond the longest data, so that a look ahead at a
    // fixed-width date never reads past the end.
    buffer = Buffer.allocUnsafe(CHUNK_BYTES + MAX_LINE_BYTES + 2 + 16);
    starts = new Int32Array(MAX_LINE_BYTES + 2);
    ends = new Int32Array(MAX_LINE_BYTES + 2);
    values = new Float64Array(MAX_LINE_BYTES + 2);
  }
  return buffer;
}

// Thrown (and caught by the reader) when the bytes hold a quote.
const NEEDS_CSV_PARSE = Symbol('needs csv-parse');

function tooLong(file, line) {
  return new InputError(file, line, `line longer than ${MAX_LINE_BYTES / 1024} KiB`);
}

function blank(b, from, to) {
  for (let i = from; i < to; i++) if (b[i] !== SPACE && b[i] !== 9) return false;
  return true;
}

// What the splitter does with each column: find its bounds only, read
// it as a number, or read it as a date.
const FIELD_BOUNDS = 0;
const FIELD_NUMBER = 1;
const FIELD_DATE = 2;
const NUMBER_ROLES = ['open', 'high', 'low', 'close', 'adjClose', 'volume'];

function columnKinds(plan) {
  const kinds = new Uint8Array(plan.width);
  for (const role of NUMBER_ROLES) if (plan[role] >= 0) kinds[plan[role]] = FIELD_NUMBER;
  kinds[plan.date] = FIELD_DATE;
  return kinds;
}

function isDigit(c) {
  return c >= 48 && c <= 57;
}

// Lines b[from, to), `to` just after a line end, numbered from
// `firstLine`. One pass over the bytes finds the fields and, on the way,
// converts the fields the plan reads: a number written as a plain
// unsigned decimal of at most 9 digits, accumulated in 32-bit integer
// arithmetic (an integer of at most 15 digits divided by an exact power of
// ten is the correctly rounded double, what Number() gives; longer ones
// are left to the row reader, which takes up to 15), and a date written
// YYYY-MM-DD or YYYYMMDD (its key, the date stepped over at once). Any
// other field value is NaN for the row reader to convert from its bytes.
// Columns the plan does not read are only delimited. Returns the number of
// the last line read.
function scanLines(b, from, to, plan, kinds, out, file, firstLine) {
  const delimiter = plan.delimiter;
  const width = plan.width;
  const needed = plan.needed;
  const fieldStarts = starts;
  const fieldEnds = ends;
  const fieldValues = values;
  // In a decimal-comma file a point may group thousands: such fields are
  // left to the row reader.
  const pointIsDecimal = !plan.decimalComma;
  let line = firstLine - 1;
  let p = from;
  while (p < to) {
    line++;
    const lineStart = p;
    let k = 0;
    let c = 0;
    for (;;) {
      const fieldStart = p;
      const kind = k < width ? kinds[k] : FIELD_BOUNDS;
      // Written straight to the typed array: a local holding either an
      // integer or NaN was boxed (a heap number per field).
      fieldValues[k] = NaN;
      c = b[p];
      if (kind === FIELD_NUMBER) {
        let mantissa = 0;
        while (c >= 48 && c <= 57) {
          mantissa = (mantissa * 10 + (c - 48)) | 0;
          c = b[++p];
        }
        let digits = p - fieldStart;
        let scale = 0;
        if (c === 46 && pointIsDecimal) {
          const pointAt = p;
          c = b[++p];
          while (c >= 48 && c <= 57) {
            mantissa = (mantissa * 10 + (c - 48)) | 0;
            c = b[++p];
          }
          scale = p - pointAt - 1;
          digits += scale;
        }
        if (digits > 0 && digits <= 9 && (c === delimiter || c === LF || c === CR)) {
          fieldValues[k] = scale > 0 ? mantissa / POW10[scale] : mantissa;
        }
      } else if (kind === FIELD_DATE && isDigit(c) && isDigit(b[p + 1]) && isDigit(b[p + 2]) && isDigit(b[p + 3])) {
        const year = c * 1000 + b[p + 1] * 100 + b[p + 2] * 10 + b[p + 3] - 53328;
        if (b[p + 4] === 45 && b[p + 7] === 45 && isDigit(b[p + 5]) && isDigit(b[p + 6]) && isDigit(b[p + 8])
          && isDigit(b[p + 9])) {
          // YYYY-MM-DD
          const after = b[p + 10];
          if (after === delimiter || after === LF || after === CR) {
            fieldValues[k] = dateKey(year, b[p + 5] * 10 + b[p + 6] - 528, b[p + 8] * 10 + b[p + 9] - 528);
            p += 10;
            c = after;
          }
        } else if (isDigit(b[p + 4]) && isDigit(b[p + 5]) && isDigit(b[p + 6]) && isDigit(b[p + 7])) {
          // YYYYMMDD
          const after = b[p + 8];
          if (after === delimiter || after === LF || after === CR) {
            fieldValues[k] = dateKey(year, b[p + 4] * 10 + b[p + 5] - 528, b[p + 6] * 10 + b[p + 7] - 528);
            p += 8;
            c = after;
          }
        }
      }
      while (c !== delimiter && c !== LF && c !== CR) c = b[++p];
      fieldStarts[k] = fieldStart;
      fieldEnds[k] = p;
      if (c !== delimiter) break;
      p++;
      k++;
    }
    if (p - lineStart > MAX_LINE_BYTES) throw tooLong(file, line);
    p += c === CR && b[p + 1] === LF ? 2 : 1;
    const count = k + 1;
    if (count < needed || count > width) {
      if (count === 1 && blank(b, fieldStarts[0], fieldEnds[0])) continue;
      let extra = false;
      for (let f = width; f < count && !extra; f++) extra = !blank(b, fieldStarts[f], fieldEnds[f]);
      if (count < needed || extra) throw new InputError(file, line, `expected ${width} fields, found ${count}`);
    }
    readBar(b, fieldStarts, fieldEnds, fieldValues, line, plan, out, file);
  }
  return line;
}

// Index just after the last line end in b[0, limit), 0 if none.
function afterLastLineEnd(b, limit) {
  if (limit === 0) return 0;
  if (b[limit - 1] === LF || b[limit - 1] === CR) return limit;
  return Math.max(b.lastIndexOf(LF, limit - 1), b.lastIndexOf(CR, limit - 1)) + 1;
}

// Reads the lines of `source` from byte `start` up to `end` (Infinity: to
// the end of the data) into `out`, the first being line `firstLine`.
// `onChunk(bytes, rows)` is told the running totals after each chunk, so
// the caller can size the arrays. Returns the number of lines read.
// Throws NEEDS_CSV_PARSE at the first quote.
function scanRange(source, start, end, plan, out, file, firstLine, onChunk) {
  const b = scratch();
  const kinds = columnKinds(plan);
  const fast = fastRows(plan);
  const readLines = (from, to, first) => scanLines(b, from, to, plan, kinds, out, file, first);
  let carry = 0;
  let pos = start;
  let line = firstLine - 1;
  let bytes = 0;
  for (;;) {
    const want = Math.min(CHUNK_BYTES, end - pos);
    const got = want > 0 ? source.read(b, carry, want, pos) : 0;
    pos += got;
    const eof = got === 0 || pos >= end;
    let dataEnd = carry + got;
    if (eof && dataEnd > 0 && b[dataEnd - 1] !== LF && b[dataEnd - 1] !== CR) b[dataEnd++] = LF;
    // A CR at the very end may be the first half of a CRLF: keep it back.
    const limit = !eof && dataEnd > 0 && b[dataEnd - 1] === CR ? dataEnd - 1 : dataEnd;
    const cut = afterLastLineEnd(b, limit);
    if (cut > 0) {
      if (b.subarray(0, cut).indexOf(QUOTE) !== -1) throw NEEDS_CSV_PARSE;
      line = fast === null ? readLines(0, cut, line + 1) : fast(b, 0, cut, out, line + 1, readLines);
      bytes += cut;
      if (onChunk) onChunk(bytes, out.n);
    }
    carry = dataEnd - cut;
    if (carry > MAX_LINE_BYTES) throw tooLong(file, line + 1);
    if (eof) return line;
    if (carry > 0) b.copy(b, 0, cut, dataEnd);
  }
}

module.exports = { scanRange, tooLong, NEEDS_CSV_PARSE, MAX_LINE_BYTES, CHUNK_BYTES };
