#!/usr/bin/env node
'use strict';
// Soak run: a million computeSymbol calls (by default) in batches, with a
// full garbage collection after every batch, watching the process's memory.
// A leak in the module, however small per call, shows as resident memory
// that keeps growing from batch to batch; a module that frees what it takes
// levels off after the first batches.
//
//   node --expose-gc bench/soak.js [--calls N] [--batch N] [--max-growth-mb M]
//
// The calls mix ordinary histories (about three years of bars, no heap
// beyond the record), long ones whose weekly closes move to the heap on
// every call, histories stopped by the history gate, and argument errors.
// Prints resident memory and the V8 heap at the start (after a warm-up
// batch), every tenth of the run and at the end, the growth from start to
// end and the trend over the second half (least squares, per 100,000
// calls). With --max-growth-mb the exit status is 1 when resident memory grew
// by more than M MiB from start to end. Not a test: the figures depend on
// the machine. Loads build/Release unless VELMORANT_BUILD names another build.

const native = require('../lib/native');
const { SLOT, defaultParams } = require('../lib/api');
const { sampleBars } = require('../lib/screen/inputs/sample');

function parseArgs(argv) {
  const options = { calls: 1000000, batch: 10000, maxGrowthMb: null };
  for (let i = 0; i < argv.length; i++) {
    const flag = argv[i];
    const value = Number(argv[++i]);
    if (!Number.isFinite(value) || value <= 0) throw new Error(`${flag} needs a positive number`);
    if (flag === '--calls') options.calls = Math.floor(value);
    else if (flag === '--batch') options.batch = Math.floor(value);
    else if (flag === '--max-growth-mb') options.maxGrowthMb = value;
    else throw new Error(`unknown option ${flag}`);
  }
  return options;
}

// Weekday bars from 2000-01-03 on (the package's sample generator).
function series(count, seed) {
  const { dates, high, low, close, volume } = sampleBars(count, seed, { start: 20000103 });
  return { dates, high, low, close, volume };
}

const PARAMS = defaultParams();
const ordinary = [series(750, 1), series(800, 2), series(900, 3)];
const long = series(6000, 4); // weekly closes beyond the stack buffer
const short = series(200, 5); // stopped by the history gate
const wrong = new Float32Array(750);

// One call; every 10th a long history, every 50th a short one, every 100th
// an argument error.
function call(k) {
  if (k % 100 === 99) {
    try {
      native.computeSymbol(ordinary[0].dates, wrong, wrong, wrong, wrong, PARAMS);
    } catch (err) {
      if (!(err instanceof TypeError)) throw err;
      return 0;
    }
    throw new Error('expected a TypeError');
  }
  const s = k % 10 === 9 ? long : k % 50 === 48 ? short : ordinary[k % 3];
  return native.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, PARAMS)[SLOT.status];
}

const MiB = 1024 * 1024;
const mb = (bytes) => (bytes / MiB).toFixed(1);

function sample(callsDone) {
  global.gc();
  const m = process.memoryUsage();
  return { calls: callsDone, rss: m.rss, heapUsed: m.heapUsed, external: m.external, arrayBuffers: m.arrayBuffers };
}

// Least-squares slope of rss against calls, in bytes per call.
function slope(points) {
  const n = points.length;
  if (n < 2) return 0;
  const mx = points.reduce((a, p) => a + p.calls, 0) / n;
  const my = points.reduce((a, p) => a + p.rss, 0) / n;
  let num = 0;
  let den = 0;
  for (const p of points) {
    num += (p.calls - mx) * (p.rss - my);
    den += (p.calls - mx) ** 2;
  }
  return den === 0 ? 0 : num / den;
}

function main() {
  if (typeof global.gc !== 'function') {
    console.error('soak: run with node --expose-gc bench/soak.js');
    process.exit(2);
  }
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (err) {
    console.error(`soak: ${err.message}`);
    process.exit(2);
  }
  const { calls, batch } = options;
  console.log(`soak: ${calls} computeSymbol calls in batches of ${batch}, GC after each batch; module ${native.version()}`);

  // Warm-up: JIT, the first records and the allocator's own pools.
  let check = 0;
  for (let k = 0; k < batch; k++) check += call(k);
  const start = sample(0);
  const samples = [start];
  const started = process.hrtime.bigint();
  const every = Math.max(1, Math.floor(calls / batch / 10));
  console.log('      calls    rss MiB   heap MiB  external MiB');
  const line = (s) => console.log(`${String(s.calls).padStart(11)} ${mb(s.rss).padStart(10)} ${mb(s.heapUsed).padStart(10)} ${mb(s.external).padStart(13)}`);
  line(start);
  let done = 0;
  for (let b = 1; done < calls; b++) {
    const n = Math.min(batch, calls - done);
    for (let k = 0; k < n; k++) check += call(done + k);
    done += n;
    const s = sample(done);
    samples.push(s);
    if (b % every === 0 || done === calls) line(s);
  }
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  const end = samples[samples.length - 1];
  const peak = samples.reduce((a, s) => Math.max(a, s.rss), 0);
  const secondHalf = samples.filter((s) => s.calls >= calls / 2);
  const trend = slope(secondHalf) * 100000;
  const growth = end.rss - start.rss;
  console.log(`calls: ${done} in ${seconds.toFixed(1)} s (${(done / seconds / 1000).toFixed(0)}k calls/s; status sum ${check})`);
  console.log(`resident memory: start ${mb(start.rss)} MiB, end ${mb(end.rss)} MiB, peak ${mb(peak)} MiB, growth ${(growth / 1024).toFixed(0)} KiB`);
  console.log(`trend over the second half: ${(trend / 1024).toFixed(1)} KiB per 100,000 calls`);
  console.log(`V8 heap used: start ${mb(start.heapUsed)} MiB, end ${mb(end.heapUsed)} MiB; external: start ${mb(start.external)} MiB, end ${mb(end.external)} MiB`);
  if (options.maxGrowthMb !== null && growth > options.maxGrowthMb * MiB) {
    console.error(`soak: resident memory grew by ${mb(growth)} MiB, more than the allowed ${options.maxGrowthMb} MiB`);
    process.exit(1);
  }
}

main();
