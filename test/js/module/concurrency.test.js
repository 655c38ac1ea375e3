'use strict';
// Many worker threads load the module at the same moment and call it
// thousands of times, reading the same SharedArrayBuffer inputs at once as
// well as inputs of their own; every record must equal the one computed on
// the main thread alone. Workers terminated in the middle of their calls
// leave the module working.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { forEachEngine, randomWalkSeries, params } = require('../support/helpers');

const WORKER = path.join(__dirname, '..', 'support', 'concurrency-worker.js');
const WORKERS = 8;
const ROUNDS = 1500;

forEachEngine((velmorant, engine) => {
  // A copy of a typed array over a SharedArrayBuffer.
  function shared(array) {
    const copy = new array.constructor(new SharedArrayBuffer(array.byteLength));
    copy.set(array);
    return copy;
  }

  // A bar series in shared memory with the single-threaded results it must
  // give: the record's bytes as 32 words and emaLast(close, 20).
  function job(name, count, seed, p, { start, sharedMemory = true } = {}) {
    const s = randomWalkSeries(count, seed, start === undefined ? {} : { start });
    const place = sharedMemory ? shared : (a) => a;
    const out = {
      name,
      dates: place(s.dates),
      high: place(s.high),
      low: place(s.low),
      close: place(s.close),
      volume: place(s.volume),
      params: place(p),
    };
    const record = velmorant.computeSymbol(out.dates, out.high, out.low, out.close, out.volume, out.params);
    out.expected = new Uint32Array(record.buffer.slice(0));
    out.expectedEma = velmorant.emaLast(out.close, 20);
    return out;
  }

  function sharedJobs() {
    return [
      job('long history', 3000, 1, params()),
      job('short window parameters', 1200, 2, Int32Array.of(126, 126, 63, 63, 12, 26, 100, 7, 28)),
      // Weekly closes beyond the stack buffer: the heap path in every thread.
      job('eighteen years', 4800, 3, params({ rsiPeriod: 5 }), { start: 19900102 }),
      job('short history', 200, 4, params()),
      job('odd parameters', 700, 5, Int32Array.of(0, -1, 2147483647, -2147483648, 0, -5, 1, 1, 0)),
    ];
  }

  function runWorker(workerData) {
    const worker = new Worker(WORKER, { workerData });
    // Settles with the exit code and the worker's report (none from a
    // terminated worker).
    const done = new Promise((resolve, reject) => {
      let message = null;
      worker.on('message', (m) => { message = m; });
      worker.on('error', reject);
      worker.on('exit', (code) => resolve({ code, message }));
    });
    return { worker, done };
  }

  function openGate(gate) {
    Atomics.store(gate, 0, 1);
    Atomics.notify(gate, 0);
  }

  test(`${WORKERS} workers load the module together and compute what one thread computes`, async () => {
    const series = sharedJobs();
    const gate = new Int32Array(new SharedArrayBuffer(4));
    const counter = new Int32Array(new SharedArrayBuffer(4));
    const runs = [];
    for (let index = 0; index < WORKERS; index++) {
      // Each worker also has a series of its own, in memory no other thread reads.
      const own = job(`own ${index}`, 400 + 150 * index, 100 + index, params({ emaPeriodA: 5 + index }), { sharedMemory: false });
      runs.push(runWorker({ gate, counter, modulePath: engine.path, series, own, rounds: ROUNDS, index, mode: 'compare' }));
    }
    openGate(gate);
    const exits = await Promise.all(runs.map((r) => r.done));
    let calls = 0;
    exits.forEach(({ code, message: result }, index) => {
      assert.equal(code, 0, `worker ${index} exit code`);
      assert.equal(result.mismatches, 0, `worker ${index}: ${JSON.stringify(result.firstMismatch)}`);
      assert.equal(result.version, velmorant.version());
      calls += result.calls;
    });
    assert.equal(calls, WORKERS * ROUNDS);
    assert.equal(Atomics.load(counter, 0), WORKERS * ROUNDS);
    // The shared inputs are unchanged and the main thread still agrees.
    for (const s of series) {
      const record = velmorant.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, s.params);
      assert.deepEqual(new Uint32Array(record.buffer), s.expected, s.name);
    }
  });

  test('workers terminated in the middle of their calls leave the module working', async () => {
    const series = sharedJobs();
    const gate = new Int32Array(new SharedArrayBuffer(4));
    const counter = new Int32Array(new SharedArrayBuffer(4));
    const runs = [];
    for (let index = 0; index < 4; index++) {
      runs.push(runWorker({ gate, counter, modulePath: engine.path, series, own: null, rounds: 0, index, mode: 'forever' }));
    }
    openGate(gate);
    // Let every worker get well into its loop before stopping them all.
    while (Atomics.load(counter, 0) < 400) await new Promise((resolve) => setTimeout(resolve, 5));
    await Promise.all(runs.map((r) => r.worker.terminate()));
    await Promise.all(runs.map((r) => r.done));
    for (const s of series) {
      const record = velmorant.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, s.params);
      assert.deepEqual(new Uint32Array(record.buffer), s.expected, s.name);
    }
  });
});
