'use strict';
// Field values read straight out of a byte range: decimal numbers and
// calendar dates. Nothing here decodes a field to a string unless the
// field falls off the fast path.

const { dateKey } = require('../dates');

const SPACE = 32;
const POW10 = [1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16,
  1e17, 1e18, 1e19, 1e20, 1e21, 1e22];

// A number written in decimal: digits with an optional point and exponent.
// Hexadecimal, binary, octal and Infinity are not decimal and are refused.
const DECIMAL = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;
// Thousands grouped by commas with a decimal point, or by points or single
// spaces with a decimal comma. A number grouped in thousands is 1000 or
// more: its first group does not start with 0 (0,500 is not 500).
const GROUPED_BY_COMMA = /^[+-]?[1-9]\d{0,2}(?:,\d{3})+(?:\.\d*)?$/;
const GROUPED_BY_POINT = /^[+-]?[1-9]\d{0,2}(?:\.\d{3})+(?:,\d*)?$/;
const GROUPED_BY_SPACE = /^[+-]?[1-9]\d{0,2}(?: \d{3})+(?:,\d*)?$/;

// The value of a number's text in one style (number-style.js decides a
// file's), NaN if it is not a finite decimal number in that style. With a
// decimal point, commas may group thousands (1,035.5). With
// `decimalComma`, a comma is the decimal separator and points or spaces
// group thousands (1.035,5, 1 035,5, and 1.035 is 1035); a decimal point
// is not of this style, so 10.5 does not read.
function parseDecimal(text, decimalComma) {
  let t = text.trim();
  if (decimalComma) {
    if (GROUPED_BY_POINT.test(t) || GROUPED_BY_SPACE.test(t)) t = t.replace(/[. ]/g, '');
    else if (t.indexOf('.') !== -1) return NaN;
    t = t.replace(',', '.');
  } else if (t.indexOf(',') !== -1) {
    if (!GROUPED_BY_COMMA.test(t)) return NaN;
    t = t.replace(/,/g, '');
  }
  if (!DECIMAL.test(t)) return NaN;
  const v = Number(t);
  return Number.isFinite(v) ? v : NaN;
}

// The number in bytes b[from, to), surrounding spaces allowed; NaN if it
// is not a finite decimal number. Plain unsigned decimals of up to 15
// significant digits are converted here: an integer of at most 15 digits
// divided by an exact power of ten is the correctly rounded double,
// exactly what Number() gives. Anything else (spaces, a sign, more digits,
// an exponent, separators, any point or comma in a decimal-comma file)
// goes to numberOffPath. This function is kept small so that the row
// reader can take it inline.
function numberAt(b, from, to, decimalComma) {
  let mantissa = 0;
  let digitCount = 0;
  let scale = -1;
  let i = from;
  for (; i < to; i++) {
    const d = b[i] - 48;
    if (d >= 0 && d <= 9) {
      mantissa = mantissa * 10 + d;
      digitCount++;
      if (scale >= 0) scale++;
    } else if (d === -2 && scale < 0 && !decimalComma) { // a point
      scale = 0;
    } else {
      break;
    }
  }
  if (i === to && digitCount > 0 && digitCount <= 15) return scale > 0 ? mantissa / POW10[scale] : mantissa;
  return numberOffPath(b, from, to, decimalComma);
}

function numberOffPath(b, from, to, decimalComma) {
  while (from < to && b[from] === SPACE) from++;
  while (to > from && b[to - 1] === SPACE) to--;
  if (from === to) return NaN;
  const c = b[from];
  if ((c === 45 || c === 43) && from + 1 < to && b[from + 1] !== 45 && b[from + 1] !== 43 && b[from + 1] !== SPACE) {
    const v = numberAt(b, from + 1, to, decimalComma);
    return c === 45 ? -v : v;
  }
  if (c === SPACE || b[to - 1] === SPACE) return NaN;
  return parseDecimal(b.toString('utf8', from, to), decimalComma);
}

// True when b[from, to) holds no value: empty, spaces, or the word null in
// any case (how some sources write a day they have no data for).
function isAbsent(b, from, to) {
  while (from < to && b[from] === SPACE) from++;
  while (to > from && b[to - 1] === SPACE) to--;
  return from === to || (to - from === 4 && (b[from] | 32) === 110 && (b[from + 1] | 32) === 117
    && (b[from + 2] | 32) === 108 && (b[from + 3] | 32) === 108);
}

// The value of `count` decimal digits at b[at], NaN if any is not a digit.
function digitsAt(b, at, count) {
  let v = 0;
  for (let i = at; i < at + count; i++) {
    const d = b[i] - 48;
    if (d < 0 || d > 9) return NaN;
    v = v * 10 + d;
  }
  return v;
}

// Marks a day-and-month-first date whose order the caller must state.
const AMBIGUOUS_DATE = -1;

const DATE_FORMATS = ['ymd', 'mdy', 'dmy'];

function isDateSeparator(c) {
  return c === 45 || c === 47 || c === 46; // - / .
}

// A time of day may follow the date after 'T' or a space; it is ignored.
function endsDate(b, at, to) {
  return at === to || b[at] === 84 || b[at] === SPACE;
}

// The YYYYMMDD key of the date in b[from, to); NaN if it is not a valid
// day; AMBIGUOUS_DATE for a slashed day-and-month-first date given no
// `dateFormat`. Year-first dates (YYYY-MM-DD, YYYY/MM/DD, YYYY.MM.DD and
// YYYYMMDD) are always read year, month, day. Dates with the year last
// (M/D/YYYY, D.M.YYYY, one or two digits each) follow `dateFormat`
// ('mdy' or 'dmy'); without one, dotted dates are day first and slashed
// ones are ambiguous.
function dateAt(b, from, to, dateFormat) {
  while (from < to && b[from] === SPACE) from++;
  while (to > from && b[to - 1] === SPACE) to--;
  const n = to - from;
  if (n >= 10 && isDateSeparator(b[from + 4]) && b[from + 7] === b[from + 4] && endsDate(b, from + 10, to)) {
    const y0 = b[from] - 48;
    const y1 = b[from + 1] - 48;
    const y2 = b[from + 2] - 48;
    const y3 = b[from + 3] - 48;
    const m0 = b[from + 5] - 48;
    const m1 = b[from + 6] - 48;
    const d0 = b[from + 8] - 48;
    const d1 = b[from + 9] - 48;
    // All eight are digits when none is below 0 or above 9.
    if (((y0 | y1 | y2 | y3 | m0 | m1 | d0 | d1) & ~15) !== 0 || y0 > 9 || y1 > 9 || y2 > 9 || y3 > 9
      || m0 > 9 || m1 > 9 || d0 > 9 || d1 > 9) return NaN;
    return dateKey(y0 * 1000 + y1 * 100 + y2 * 10 + y3, m0 * 10 + m1, d0 * 10 + d1);
  }
  if (n >= 8 && endsDate(b, from + 8, to) && b[from + 4] >= 48 && b[from + 4] <= 57) {
    return dateKey(digitsAt(b, from, 4), digitsAt(b, from + 4, 2), digitsAt(b, from + 6, 2));
  }
  // One or two digits, a separator, one or two digits, the same separator,
  // four digits of year.
  let i = from;
  const first = b[i + 1] >= 48 && b[i + 1] <= 57 ? 2 : 1;
  const a = digitsAt(b, i, first);
  i += first;
  const sep = b[i++];
  const second = b[i + 1] >= 48 && b[i + 1] <= 57 ? 2 : 1;
  const c = digitsAt(b, i, second);
  i += second;
  if (i + 5 > to || !isDateSeparator(sep) || b[i] !== sep || !endsDate(b, i + 5, to)) return NaN;
  const year = digitsAt(b, i + 1, 4);
  if (Number.isNaN(a) || Number.isNaN(c) || Number.isNaN(year)) return NaN;
  const order = dateFormat || (sep === 46 ? 'dmy' : null);
  if (order === null) return AMBIGUOUS_DATE;
  if (order === 'mdy') return dateKey(year, a, c);
  if (order === 'dmy') return dateKey(year, c, a);
  return NaN;
}

module.exports = { POW10, numberAt, parseDecimal, isAbsent, dateAt, AMBIGUOUS_DATE, DATE_FORMATS };
