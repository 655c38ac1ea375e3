#!/usr/bin/env node
'use strict';
// What a series costs against recomputing the whole history.
//
//   node bench/series.js [--sizes 500,5000] [--runs 7] [--seed 1]
//
// For each history length H, over several runs:
//   - push:                  ns per bar while H bars are pushed into a new series;
//   - record():              µs per call on a series of H bars;
//   - push + record():       µs for one more bar a day and its record (a
//                            series of about H bars);
//   - replaceLast + record(): µs for today's bar replaced and its record (H bars);
//   - computeBars:           µs for the record of all H bars from the bar
//                            objects, with the native and the JavaScript engine;
//   - computeSymbol:         µs for the same from ready typed arrays (no bar
//                            objects to read), native and JavaScript.
// Each figure is the median of many calls within a run; the report gives the
// lowest and highest run and their median. Before timing, every record is
// checked against computeBars, slot for slot.
//
// A report, not a test: figures depend on the machine and on what else runs
// on it (the load average is printed before and after).

const os = require('os');
const { parseArgs } = require('util');
const { createSeries, computeBars, barsToArrays, defaultParams } = require('..');
const { makeComputeBars } = require('../lib/api');
const native = require('../lib/native');
const js = require('../lib/js-engine');
const { sampleBars } = require('../lib/screen/inputs/sample');

const { values: argv } = parseArgs({
  options: {
    sizes: { type: 'string', default: '500,5000' },
    runs: { type: 'string', default: '7' },
    seed: { type: 'string', default: '1' },
  },
});

function positiveInts(name, text) {
  const list = text.split(',').map(Number);
  if (list.some((v) => !Number.isInteger(v) || v < 1)) {
    console.error(`--${name} must be positive integers separated by commas, got ${JSON.stringify(text)}`);
    process.exit(2);
  }
  return list;
}

const SIZES = positiveInts('sizes', argv.sizes);
const [RUNS] = positiveInts('runs', argv.runs);
const [SEED] = positiveInts('seed', argv.seed);
const PARAMS = defaultParams();
const computeBarsNative = makeComputeBars(native.computeSymbol);
const computeBarsJs = makeComputeBars(js.computeSymbol);

// Weekday bars from 2000-01-03 on (the package's sample generator), as bar
// objects with YYYYMMDD dates.
function makeBars(count, seed) {
  const s = sampleBars(count, seed, { start: 20000103 });
  return Array.from(s.dates, (date, i) => ({ date, high: s.high[i], low: s.low[i], close: s.close[i], volume: s.volume[i] }));
}

function seriesOf(bars) {
  const series = createSeries(PARAMS);
  for (const bar of bars) series.push(bar);
  return series;
}

function assertSame(a, b, label) {
  for (const key of Object.keys(b)) {
    if (!Object.is(a[key], b[key])) {
      console.error(`RECORDS DIFFER (${label}): ${key} is ${a[key]} from the series, ${b[key]} from computeBars`);
      process.exit(1);
    }
  }
}

function now() {
  return process.hrtime.bigint();
}

const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];

// Median ns of `calls` calls of f, timed in batches of `batch`.
function timeCalls(f, calls, batch = 1) {
  const samples = [];
  for (let k = 0; k < calls; k += batch) {
    const t = now();
    for (let j = 0; j < batch; j++) f();
    samples.push(Number(now() - t) / batch);
  }
  return median(samples);
}

// One run over a history of `size` bars; returns ns per figure.
function measure(bars, size) {
  const history = bars.slice(0, size);
  const extra = bars.slice(size);
  const out = {};

  // Building the history.
  const pushTimes = [];
  for (let k = 0; k < 5; k++) {
    const series = createSeries(PARAMS);
    const t = now();
    for (const bar of history) series.push(bar);
    pushTimes.push(Number(now() - t) / size);
  }
  out.push = median(pushTimes);

  const series = seriesOf(history);
  out.record = timeCalls(() => series.record(), 2000, 10);

  // One more bar a day: pushes run on into the extra bars.
  let next = 0;
  const daily = seriesOf(history);
  out.pushRecord = timeCalls(() => {
    daily.push(extra[next++]);
    daily.record();
  }, Math.min(extra.length, 1000));

  // Today's bar as it forms, at exactly `size` bars.
  const today = history[size - 1];
  let tick = 0;
  out.replaceRecord = timeCalls(() => {
    tick++;
    series.replaceLast({ ...today, close: today.close + (tick % 7) * 0.01 });
    series.record();
  }, 2000, 10);
  series.replaceLast(today);

  const calls = size >= 5000 ? 200 : 1000;
  out.computeBarsNative = timeCalls(() => computeBarsNative(history, PARAMS), calls);
  out.computeBarsJs = timeCalls(() => computeBarsJs(history, PARAMS), calls);
  const a = barsToArrays(history);
  out.computeSymbolNative = timeCalls(() => native.computeSymbol(a.dates, a.high, a.low, a.close, a.volume, PARAMS), calls);
  out.computeSymbolJs = timeCalls(() => js.computeSymbol(a.dates, a.high, a.low, a.close, a.volume, PARAMS), calls);
  return out;
}

const FIGURES = [
  ['push', 'push, per bar (building the history)', 'ns'],
  ['record', 'record()', 'µs'],
  ['pushRecord', 'push + record() (a new day)', 'µs'],
  ['replaceRecord', 'replaceLast + record() (today again)', 'µs'],
  ['computeBarsNative', 'computeBars, native engine', 'µs'],
  ['computeBarsJs', 'computeBars, JavaScript engine', 'µs'],
  ['computeSymbolNative', 'computeSymbol from arrays, native', 'µs'],
  ['computeSymbolJs', 'computeSymbol from arrays, JavaScript', 'µs'],
];

function format(ns, unit) {
  const v = unit === 'ns' ? ns : ns / 1000;
  return v >= 100 ? v.toFixed(0) : v.toFixed(unit === 'ns' ? 0 : 2);
}

function main() {
  const longest = Math.max(...SIZES);
  const bars = makeBars(longest + 1000, SEED);
  console.log(`node ${process.version}, ${os.cpus()[0].model}, load average ${os.loadavg().map((x) => x.toFixed(2)).join(' ')}`);
  console.log(`default parameters; ${RUNS} runs per history length\n`);

  for (const size of SIZES) {
    // Exactness first: the series against computeBars at every 97th length
    // up to `size`, then after a replacement.
    const check = createSeries(PARAMS);
    for (let i = 0; i < size; i++) {
      check.push(bars[i]);
      if (i % 97 === 0 || i === size - 1) assertSame(check.record(), computeBars(bars.slice(0, i + 1), PARAMS), `${i + 1} bars`);
    }
    check.replaceLast({ ...bars[size - 1], close: bars[size - 1].close * 1.01 });
    assertSame(check.record(), computeBars([...bars.slice(0, size - 1), { ...bars[size - 1], close: bars[size - 1].close * 1.01 }], PARAMS),
      `${size} bars, replaced`);

    measure(bars, size); // warm-up
    const runs = [];
    for (let r = 0; r < RUNS; r++) runs.push(measure(bars, size));
    console.log(`history of ${size} bars            lowest run  median  highest run`);
    for (const [key, label, unit] of FIGURES) {
      const values = runs.map((run) => run[key]);
      console.log(`  ${`${label} (${unit})`.padEnd(44)} ${format(Math.min(...values), unit).padStart(8)} ${format(median(values), unit).padStart(8)} ${format(Math.max(...values), unit).padStart(8)}`);
    }
    console.log('');
  }
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(2)).join(' ')}`);
}

main();
