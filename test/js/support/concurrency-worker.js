'use strict';
// Worker side of concurrency.test.js. Waits at a shared gate so that all
// workers load the module at the same moment, then calls computeSymbol over
// the shared series and its own, compares every record with the one the main
// thread computed, and reports what it saw.

const { parentPort, workerData } = require('node:worker_threads');

const { gate, counter, modulePath, series, own, rounds, mode } = workerData;

// Everyone starts together.
Atomics.wait(gate, 0, 0);
const engine = require(modulePath);

function sameRecord(record, expected) {
  if (record.length !== 16) return false;
  const a = new Uint32Array(record.buffer, record.byteOffset, 32);
  for (let k = 0; k < 32; k++) if (a[k] !== expected[k]) return false;
  return true;
}

if (mode === 'forever') {
  // Computes until the main thread terminates the worker mid-call.
  const s = series[0];
  for (;;) {
    engine.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, s.params);
    Atomics.add(counter, 0, 1);
  }
}

const jobs = [...series, own];
let calls = 0;
let mismatches = 0;
let firstMismatch = null;
for (let round = 0; round < rounds; round++) {
  // A different order in every worker and round, so that the workers are
  // not all on the same series at the same moment.
  const s = jobs[(round * 7 + workerData.index) % jobs.length];
  const record = engine.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, s.params);
  calls++;
  if (!sameRecord(record, s.expected)) {
    mismatches++;
    if (firstMismatch === null) firstMismatch = { round, name: s.name, record: Array.from(record) };
  }
  if (round % 16 === 0) {
    const ema = engine.emaLast(s.close, 20);
    if (!Object.is(ema, s.expectedEma)) {
      mismatches++;
      if (firstMismatch === null) firstMismatch = { round, name: `${s.name} emaLast`, record: [ema] };
    }
  }
  Atomics.add(counter, 0, 1);
}
parentPort.postMessage({ calls, mismatches, firstMismatch, version: engine.version() });
