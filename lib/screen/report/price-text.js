/* Prices as text, one rule for every place a person reads them: the text
   table, `show`, and the HTML report's table, panel and chart axes. The
   report page runs this same file (html-report.js inlines it ahead of the
   page's script), so it is written for both: no require, nothing beyond
   what a browser has, comments only in this form (the page holds no
   double slash), and its functions on module.exports.

   A price or level alone is written with at least two decimals and at least
   four significant digits (412.49, 2.845, 0.6834, 0.0001765, 2104350.00);
   zeros past the second decimal are dropped (0.00018, not 0.0001800).
   Two values compared with each other ("close X vs EMA Y") are written
   with the same decimals (0.0001800 vs 0.0001765: only zeros that both end
   in are dropped), and with more of them when fewer would write both
   alike. A column of prices (a table of bars) shares its decimals too,
   with as many as it takes to write each price as it was read. Axis labels
   take their decimals from the step between ticks, so that neighbouring
   labels differ, and large values a K, M or B suffix (2.104M), so that the
   labels stay short. */
'use strict';

var MIN_DECIMALS = 2;
var SIGNIFICANT = 4;
/* Seventeen significant digits tell any two different doubles apart. */
var DISTINCT_DIGITS = 17;
/* toFixed takes at most this many decimals. */
var MOST_DECIMALS = 100;
var UNITS = [[1e9, 'B'], [1e6, 'M'], [1e5, 'K']];
var UNIT_SIZE = { B: 1e9, M: 1e6, K: 1e3 };

function isNumber(v) {
  return typeof v === 'number' && isFinite(v);
}

/* The power of ten of v's first significant digit once v is rounded to
   `digits` significant digits (0.99995 to four digits is 1.000: 0). */
function exponentOf(v, digits) {
  return Number(Math.abs(v).toExponential(digits - 1).split('e')[1]);
}

/* Decimals that write v with at least MIN_DECIMALS decimals and
   SIGNIFICANT significant digits. */
function priceDecimals(v) {
  if (!isNumber(v) || v === 0) return MIN_DECIMALS;
  return Math.min(MOST_DECIMALS, Math.max(MIN_DECIMALS, SIGNIFICANT - 1 - exponentOf(v, SIGNIFICANT)));
}

/* "12.3400" → "12.34", "0.000180" → "0.00018"; never below MIN_DECIMALS. */
function dropZeros(text) {
  var point = text.indexOf('.');
  if (point < 0) return text;
  var end = text.length;
  while (end > point + 1 + MIN_DECIMALS && text.charAt(end - 1) === '0') end--;
  return text.slice(0, end);
}

/* A price or level as text ("-" when it is not a number). */
function priceText(v) {
  return isNumber(v) ? dropZeros(v.toFixed(priceDecimals(v))) : '-';
}

/* Two values compared, as [textA, textB]: shared decimals, at least
   `decimals` (default: the price rule of the two), more while the texts of
   two different values read alike. */
function pairTexts(a, b, decimals) {
  var d = decimals === undefined ? Math.max(priceDecimals(a), priceDecimals(b)) : decimals;
  if (isNumber(a) && isNumber(b) && a !== b) {
    var most = Math.max(d, distinctDecimals(Math.max(Math.abs(a), Math.abs(b))));
    while (d < most && a.toFixed(d) === b.toFixed(d)) d++;
  }
  return sharedTexts([a, b], d);
}

/* Decimals past which nothing tells two doubles of magnitude `top` apart. */
function distinctDecimals(top) {
  return Math.min(MOST_DECIMALS, DISTINCT_DIGITS - 1 - exponentOf(top, DISTINCT_DIGITS));
}

/* Texts of `values` written with the same decimals, from `d` down to
   MIN_DECIMALS while every text ends in a zero ("-" for a value that is
   not a number). */
function sharedTexts(values, d) {
  var texts = values.map(function (v) { return isNumber(v) ? v.toFixed(d) : null; });
  var endsInZero = function (t) { return t === null || t.charAt(t.length - 1) === '0'; };
  while (d > MIN_DECIMALS && texts.every(endsInZero)) {
    d--;
    texts = texts.map(function (t) { return t === null ? null : t.slice(0, -1); });
  }
  return texts.map(function (t) { return t === null ? '-' : t; });
}

/* A column of prices as texts: the decimals of the price rule, more while
   some price would not read back as itself. */
function columnTexts(values) {
  var d = MIN_DECIMALS;
  var top = 0;
  values.forEach(function (v) {
    if (!isNumber(v)) return;
    d = Math.max(d, priceDecimals(v));
    top = Math.max(top, Math.abs(v));
  });
  var most = Math.max(d, distinctDecimals(top || 1));
  var exact = function (v) { return !isNumber(v) || Number(v.toFixed(d)) === v; };
  while (d < most && !values.every(exact)) d++;
  return sharedTexts(values, d);
}

/* Decimals that write `step` (a tick spacing such as 0.25 or 2e-5) in
   full, up to the limit. */
function stepDecimals(step) {
  var d = 0;
  while (d < 20 && Math.abs(Math.round(step * Math.pow(10, d)) - step * Math.pow(10, d)) > 1e-6 * step * Math.pow(10, d)) d++;
  return d;
}

/* Labels for axis ticks `values` spaced `step` apart: plain numbers below
   100,000, then thousands (K), millions (M) or billions (B); decimals from
   the step, more while two labels would read alike. */
function axisTexts(values, step) {
  var top = 0;
  for (var i = 0; i < values.length; i++) if (isNumber(values[i])) top = Math.max(top, Math.abs(values[i]));
  var unit = '';
  for (var u = 0; u < UNITS.length; u++) {
    if (top >= UNITS[u][0]) { unit = UNITS[u][1]; break; }
  }
  var size = unit === '' ? 1 : UNIT_SIZE[unit];
  var spacing = isNumber(step) && step > 0 ? step : top || 1;
  var d = stepDecimals(spacing / size);
  var texts;
  for (;;) {
    var seen = {};
    var alike = false;
    texts = [];
    for (var k = 0; k < values.length; k++) {
      var v = values[k];
      if (!isNumber(v)) { texts.push(''); continue; }
      /* A tick at zero, or a rounding hair off it, is "0". */
      var text = Math.abs(v) < spacing * 1e-9 ? '0' : (v / size).toFixed(d) + unit;
      if (seen[text]) alike = true;
      seen[text] = true;
      texts.push(text);
    }
    if (!alike || d >= 20) return texts;
    d++;
  }
}

module.exports = {
  priceText: priceText,
  pairTexts: pairTexts,
  columnTexts: columnTexts,
  priceDecimals: priceDecimals,
  axisTexts: axisTexts,
};
