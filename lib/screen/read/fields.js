'use strict';
// Field values read straight out of a byte range: decimal numbers and
// calendar dates. Nothing here decodes a field to a string unless the
// field falls off the fast path.

const { dateKey } = require('../../dates');
const { parseDecimal, isAbsent } = require('../../field-text');
const { describeField } = require('../input-error');

const SPACE = 32;
const POW10 = [1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16,
  1e17, 1e18, 1e19, 1e20, 1e21, 1e22];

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

// The number of decimal digits from b[at] on, stopping at `to`.
function digitRun(b, at, to) {
  let i = at;
  while (i < to && b[i] >= 48 && b[i] <= 57) i++;
  return i - at;
}

// What dateAt returns for a field written as a date that names no day it
// reads (NaN is a field not written as any date it reads).
const AMBIGUOUS_DATE = -1; // day and month first, slashed or dashed, with no dateFormat
const TWO_DIGIT_YEAR = -2; // day and month first, with a year of two digits
const NO_SUCH_DAY = -3; // year first (or YYYYMMDD), not a day of the calendar
const NO_SUCH_DAY_MONTH_FIRST = -4; // year last, read month first: not a day
const NO_SUCH_DAY_DAY_FIRST = -5; // year last, read day first: not a day

const DATE_FORMATS = ['ymd', 'mdy', 'dmy'];

function isDateSeparator(c) {
  return c === 45 || c === 47 || c === 46; // - / .
}

// A time of day may follow the date after 'T' or a space; it is ignored.
function endsDate(b, at, to) {
  return at === to || b[at] === 84 || b[at] === SPACE;
}

// The key of a day, or `problem` when the numbers name none.
function keyOr(problem, year, month, day) {
  const key = dateKey(year, month, day);
  return Number.isNaN(key) ? problem : key;
}

// The YYYYMMDD key of the date in b[from, to); NaN when the field is not
// written as a date read here; one of the negative codes above for one
// that is, but names no day read here. Year-first dates (YYYY-MM-DD,
// YYYY/MM/DD, YYYY.MM.DD and YYYYMMDD) are always read year, month, day.
// Dates with the year last (M/D/YYYY, D.M.YYYY, one or two digits each,
// the two separators alike) follow `dateFormat` ('mdy' or 'dmy'); without
// one, dotted dates are day first and the others are ambiguous. A year of
// two digits is never given a century.
function dateAt(b, from, to, dateFormat) {
  while (from < to && b[from] === SPACE) from++;
  while (to > from && b[to - 1] === SPACE) to--;
  const lead = digitRun(b, from, to);
  if (lead === 4 && to - from >= 10 && isDateSeparator(b[from + 4]) && b[from + 7] === b[from + 4]
    && digitRun(b, from + 5, from + 7) === 2 && digitRun(b, from + 8, from + 10) === 2 && endsDate(b, from + 10, to)) {
    return keyOr(NO_SUCH_DAY, digitsAt(b, from, 4), digitsAt(b, from + 5, 2), digitsAt(b, from + 8, 2));
  }
  if (lead === 8 && endsDate(b, from + 8, to)) {
    return keyOr(NO_SUCH_DAY, digitsAt(b, from, 4), digitsAt(b, from + 4, 2), digitsAt(b, from + 6, 2));
  }
  // One or two digits, a separator, one or two digits, the same separator,
  // the year.
  if (lead < 1 || lead > 2) return NaN;
  let i = from + lead;
  const sep = b[i++];
  if (!isDateSeparator(sep)) return NaN;
  const second = digitRun(b, i, to);
  if (second < 1 || second > 2) return NaN;
  const a = digitsAt(b, from, lead);
  const c = digitsAt(b, i, second);
  i += second;
  if (i >= to || b[i++] !== sep) return NaN;
  const yearDigits = digitRun(b, i, to);
  if (!endsDate(b, i + yearDigits, to)) return NaN;
  if (yearDigits === 2) return TWO_DIGIT_YEAR;
  if (yearDigits !== 4) return NaN;
  const year = digitsAt(b, i, 4);
  const order = dateFormat || (sep === 46 ? 'dmy' : null);
  if (order === null) return AMBIGUOUS_DATE;
  if (order === 'mdy') return keyOr(NO_SUCH_DAY_MONTH_FIRST, year, a, c);
  if (order === 'dmy') return keyOr(NO_SUCH_DAY_DAY_FIRST, year, c, a);
  return NaN;
}

// The formats dateAt reads, as a date's message gives them.
const DATE_FORMS = 'dates must be YYYY-MM-DD, YYYYMMDD, or with the year last (M/D/YYYY, D.M.YYYY …) '
  + 'given --date-format mdy or dmy (option dateFormat)';

// Why the date `text` was not read: `code` is what dateAt returned for it
// (NaN or a negative code) with `dateFormat`.
function dateReason(code, text, dateFormat) {
  const field = describeField(text);
  switch (code) {
    case AMBIGUOUS_DATE:
      return `ambiguous date ${field}: month or day first? set --date-format mdy or dmy (option dateFormat)`;
    case TWO_DIGIT_YEAR:
      return `unreadable date ${field}: a two-digit year is not given a century; write years with four digits`;
    case NO_SUCH_DAY:
      return `unreadable date ${field}: no such day`;
    case NO_SUCH_DAY_MONTH_FIRST:
      return `unreadable date ${field}: no such day read month first (--date-format mdy)`;
    case NO_SUCH_DAY_DAY_FIRST:
      return `unreadable date ${field}: no such day read day first (${dateFormat === 'dmy'
        ? '--date-format dmy' : 'dotted dates are day first without --date-format'})`;
    default:
      return `unreadable date ${field}; ${DATE_FORMS}`;
  }
}

module.exports = { POW10, numberAt, parseDecimal, isAbsent, dateAt, dateReason, AMBIGUOUS_DATE, DATE_FORMATS };
