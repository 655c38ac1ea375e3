'use strict';
// How the text of one field reads, shared by the bar-file reader and the
// JavaScript face's computeBars, so that both take the same values and
// refuse the same ones: a decimal number in one number style, or no value
// at all.

const SPACE = 32;

// A number written in decimal: digits with an optional point and exponent.
// Hexadecimal, binary, octal and Infinity are not decimal and are refused.
const DECIMAL = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;
// Thousands grouped by commas with a decimal point, or by points or single
// spaces with a decimal comma. A number grouped in thousands is 1000 or
// more: its first group does not start with 0 (0,500 is not 500).
const GROUPED_BY_COMMA = /^[+-]?[1-9]\d{0,2}(?:,\d{3})+(?:\.\d*)?$/;
const GROUPED_BY_POINT = /^[+-]?[1-9]\d{0,2}(?:\.\d{3})+(?:,\d*)?$/;
const GROUPED_BY_SPACE = /^[+-]?[1-9]\d{0,2}(?: \d{3})+(?:,\d*)?$/;

// The value of a number's text in one style (the screener's
// read/number-style.js decides a file's), NaN if it is not a finite
// decimal number in that style. With a decimal point, commas may group
// thousands (1,035.5). With `decimalComma`, a comma is the decimal
// separator and points or spaces group thousands (1.035,5, 1 035,5, and
// 1.035 is 1035); a decimal point is not of this style, so 10.5 does not
// read.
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

// True when b[from, to) holds no value: empty, spaces, or the word null in
// any case (how some sources write a day they have no data for).
function isAbsent(b, from, to) {
  while (from < to && b[from] === SPACE) from++;
  while (to > from && b[to - 1] === SPACE) to--;
  return from === to || (to - from === 4 && (b[from] | 32) === 110 && (b[from + 1] | 32) === 117
    && (b[from + 2] | 32) === 108 && (b[from + 3] | 32) === 108);
}

module.exports = { parseDecimal, isAbsent };
