#!/usr/bin/env node
'use strict';
// How much history the record's smoothed values need before the bars before
// their first one stop mattering.
//
//   node bench/warmup.js [--symbols 300] [--seed 1] [--years 60] [--scan-years 20]
//
// Every EMA, RSI and ADX of the record starts from the first bar it is given
// (the EMA from the first close, the RSI from its first `rsiPeriod` changes,
// the ADX from its first bar), so the same instrument gives slightly
// different values from histories that start on different days. This script
// measures by how much:
//
// 1. It takes the built-in sample universe's generator (lib/screen/inputs/sample.js)
//    over a long calendar (--years of weekdays ending 2024-12-31), every
//    symbol with the whole calendar and no bad print.
// 2. For each symbol, the reference is the record of the whole series.
// 3. For every N up to --scan-years of bars, it computes the record of the
//    last N bars only, and each value's relative difference from the
//    reference, |v - ref| / |ref| (a value that is NaN counts as far off).
// 4. A value's warm-up at a tolerance is the smallest N from which the
//    difference stays within the tolerance for every longer history scanned.
//
// From 253 bars on the records come from the package's computeSymbol (the
// native module when it loads). Below 253 bars the record itself has no
// values (status SHORT_HISTORY); there the script runs the JavaScript
// engine's single pass (lib/js-engine/single-pass.js) past its history gate,
// so the figures also show indicators that settle before the record exists.
// The two paths are checked to agree bit for bit at 253 bars.
//
// Prints, per value: the median number of bars that gives it a number at
// all; for each tolerance (0.1 % and 0.01 %), the median and 95th
// percentile warm-up across the symbols; and the differences a history of
// exactly 253 bars leaves. Generated series only.

const { parseArgs } = require('util');
const { positiveInt: positiveIntOf } = require('./options');
const {
  computeSymbol, defaultParams, engine, SLOT, DEFAULT_PARAMS, MIN_HISTORY_BARS, SLOT_NAMES,
} = require('..');
const { fillRecord } = require('../lib/js-engine/single-pass');
const { sampleCalendar, sampleSeries } = require('../lib/screen/inputs/sample');
const { formatDateKey } = require('../lib/dates');

const { values: argv } = parseArgs({
  options: {
    symbols: { type: 'string', default: '300' },
    seed: { type: 'string', default: '1' },
    years: { type: 'string', default: '60' },
    'scan-years': { type: 'string', default: '20' },
  },
});

const positiveInt = (name) => positiveIntOf(argv, name);

const SYMBOLS = positiveInt('symbols');
const SEED = positiveInt('seed');
const YEARS = positiveInt('years');
const SCAN_YEARS = positiveInt('scan-years');
if (SCAN_YEARS * 2 > YEARS) {
  console.error('--years must be at least twice --scan-years, so that the reference has settled');
  process.exit(2);
}

const TOLERANCES = [1e-3, 1e-4];
const p = DEFAULT_PARAMS;
// The smoothed values, by slot, with the names the guide uses.
const VALUES = [
  { slot: 'emaA', label: `EMA-${p.emaPeriodA}` },
  { slot: 'emaB', label: `EMA-${p.emaPeriodB}` },
  { slot: 'emaC', label: `EMA-${p.emaPeriodC}` },
  { slot: 'rsiDaily', label: `daily RSI-${p.rsiPeriod}` },
  { slot: 'rsiWeekly', label: `weekly RSI-${p.rsiPeriod}` },
  { slot: 'rsiMonthly', label: `monthly RSI-${p.rsiPeriod}` },
  { slot: 'adx', label: `ADX-${p.adxPeriod}` },
];

const params = defaultParams();
const calendar = sampleCalendar({ years: YEARS });
const scanBars = Math.min(calendar.length - 1, sampleCalendar({ years: SCAN_YEARS }).length);

// The record of the last n bars of `s`.
function recordOfLast(s, n) {
  const from = s.dates.length - n;
  const cut = (a) => a.subarray(from);
  if (n >= MIN_HISTORY_BARS) return computeSymbol(cut(s.dates), cut(s.high), cut(s.low), cut(s.close), cut(s.volume), params);
  const out = new Float64Array(SLOT_NAMES.length).fill(NaN);
  fillRecord(out, cut(s.dates), cut(s.high), cut(s.low), cut(s.close), cut(s.volume), params, n, false);
  return out;
}

function relativeDifference(v, ref) {
  if (Number.isNaN(v)) return Infinity;
  return Math.abs(v - ref) / Math.abs(ref);
}

// warmup[value][tolerance] → one N per symbol; firstValue[value] → the
// fewest bars that give the value a number, and at253[value] → its
// difference at 253 bars, one per symbol.
const warmup = VALUES.map(() => TOLERANCES.map(() => []));
const firstValue = VALUES.map(() => []);
const at253 = VALUES.map(() => []);
const started = Date.now();

for (let index = 0; index < SYMBOLS; index++) {
  const s = sampleSeries(SEED, index, calendar, { complete: true });
  const n = s.dates.length;
  const reference = computeSymbol(s.dates, s.high, s.low, s.close, s.volume, params);
  // The longest history scanned at which each value is still outside each
  // tolerance (0: never).
  const lastOutside = VALUES.map(() => TOLERANCES.map(() => 0));
  const first = VALUES.map(() => Infinity);
  for (let bars = 1; bars <= scanBars; bars++) {
    const record = recordOfLast(s, bars);
    if (bars === MIN_HISTORY_BARS) {
      const viaPass = new Float64Array(SLOT_NAMES.length).fill(NaN);
      const from = n - bars;
      fillRecord(viaPass, s.dates.subarray(from), s.high.subarray(from), s.low.subarray(from), s.close.subarray(from),
        s.volume.subarray(from), params, bars, false);
      for (const { slot } of VALUES) {
        if (!Object.is(viaPass[SLOT[slot]], record[SLOT[slot]])) {
          throw new Error(`symbol ${index}: ${slot} at ${bars} bars differs between the single pass and computeSymbol`);
        }
      }
    }
    VALUES.forEach(({ slot }, v) => {
      const d = relativeDifference(record[SLOT[slot]], reference[SLOT[slot]]);
      if (d !== Infinity && first[v] === Infinity) first[v] = bars;
      TOLERANCES.forEach((tol, t) => {
        if (!(d <= tol)) lastOutside[v][t] = bars;
      });
      if (bars === MIN_HISTORY_BARS) at253[v].push(d);
    });
  }
  VALUES.forEach((_, v) => {
    TOLERANCES.forEach((_, t) => warmup[v][t].push(lastOutside[v][t] + 1));
    firstValue[v].push(first[v]);
  });
}

// Nearest-rank percentile of a list of numbers.
function percentile(list, q) {
  const sorted = list.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
}

// A warm-up in bars, with its length in years of weekdays; ">" when the
// value had not settled within the bars scanned.
function barsText(bars) {
  if (bars > scanBars) return `> ${scanBars}`;
  return `${bars} (${(bars / (calendar.length / YEARS)).toFixed(1)} y)`;
}

function differenceText(d) {
  if (d === Infinity) return 'no value';
  const pct = d * 100;
  return `${pct >= 0.01 ? pct.toPrecision(2) : pct.toExponential(1)} %`;
}

console.log(`velmorant warm-up, ${engine} engine: ${SYMBOLS} generated series (sample seed ${SEED}, whole calendar, no bad prints),`);
console.log(`${calendar.length} weekday bars each (${formatDateKey(calendar[0])} to ${formatDateKey(calendar[calendar.length - 1])}); `
  + `histories of 1 to ${scanBars} bars (the last ${SCAN_YEARS} years) against the whole series.`);
console.log('Warm-up: bars from which the value stays within the tolerance of the whole series\' value (median / 95th percentile).');
console.log('');
const header = ['value', 'first value', 'within 0.1 %: median', '95th pct', 'within 0.01 %: median', '95th pct',
  'at 253 bars: median diff', '95th pct'];
const rows = VALUES.map(({ label }, v) => [
  label,
  barsText(percentile(firstValue[v], 0.5)),
  barsText(percentile(warmup[v][0], 0.5)),
  barsText(percentile(warmup[v][0], 0.95)),
  barsText(percentile(warmup[v][1], 0.5)),
  barsText(percentile(warmup[v][1], 0.95)),
  differenceText(percentile(at253[v], 0.5)),
  differenceText(percentile(at253[v], 0.95)),
]);
console.log(`| ${header.join(' | ')} |`);
console.log(`|${header.map(() => '---').join('|')}|`);
for (const row of rows) console.log(`| ${row.join(' | ')} |`);
console.log('');
console.log(`${((Date.now() - started) / 1000).toFixed(1)} s`);
