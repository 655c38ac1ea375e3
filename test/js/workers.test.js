'use strict';
// The module loads in worker threads, each with its own module object, and
// computes there exactly what it computes on the main thread.

const test = require('node:test');
const assert = require('node:assert/strict');
const { Worker } = require('node:worker_threads');
const { forEachEngine, randomWalkSeries, params, compute } = require('./helpers');

const WORKER_SOURCE = `
const { parentPort, workerData } = require('node:worker_threads');
const engine = require(workerData.modulePath);
const { series: s, params, rounds } = workerData;
const records = [];
for (let k = 0; k < rounds; k++) {
  records.push(engine.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, params));
}
parentPort.postMessage({
  names: Object.getOwnPropertyNames(engine),
  version: engine.version(),
  ema: engine.emaLast(s.close, 20),
  records,
});
`;

function runWorker(workerData) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(WORKER_SOURCE, { eval: true, workerData });
    let message;
    worker.once('message', (m) => { message = m; });
    worker.once('error', reject);
    worker.once('exit', (code) => (code === 0 ? resolve(message) : reject(new Error(`worker exited with ${code}`))));
  });
}

function bits(record) {
  return Buffer.from(record.buffer, record.byteOffset, record.byteLength).toString('hex');
}

forEachEngine((velmorant, engine) => {
  test('several workers compute the same records as the main thread', async () => {
    const series = randomWalkSeries(2000, 31);
    const p = params();
    const shortParams = params({ lookbackBars: 5000 });
    const expected = bits(compute(velmorant, series, p));
    const expectedShort = bits(compute(velmorant, series, shortParams));

    const jobs = [];
    for (let w = 0; w < 4; w++) {
      jobs.push(runWorker({ modulePath: engine.path, series, params: w % 2 ? p : shortParams, rounds: 25 }));
    }
    const results = await Promise.all(jobs);
    results.forEach((result, w) => {
      assert.deepEqual(result.names.filter((name) => name !== 'scanRows'), ['computeSymbol', 'emaLast', 'version']);
      assert.equal(result.version, velmorant.version());
      assert.ok(Object.is(result.ema, velmorant.emaLast(series.close, 20)));
      assert.equal(result.records.length, 25);
      for (const record of result.records) {
        assert.equal(bits(record), w % 2 ? expected : expectedShort, `worker ${w}`);
      }
    });
    // The main thread is unaffected by the workers having come and gone.
    assert.equal(bits(compute(velmorant, series, p)), expected);
  });
});
