'use strict';
// The module loads in worker threads, each with its own module object, and
// computes there exactly what it computes on the main thread; so does the
// fast row reader, which the screener's workers call.

const test = require('node:test');
const assert = require('node:assert/strict');
const { Worker } = require('node:worker_threads');
const path = require('node:path');
const { forEachEngine, randomWalkSeries, params, compute, PACKAGE_ROOT } = require('../support/helpers');

const ROWS_PATH = path.join(PACKAGE_ROOT, 'lib', 'native-rows.js');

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

// Reads three lines with the fast row reader `rows`: its property names,
// the offset where it stopped, its state and the columns it wrote.
function scanSample(rows) {
  const text = Buffer.from('2024-01-02,1,2,0.5,1.5,10\n2024-01-03,1,2.25,0.5,1.75,11\n2024-01-04,2,3,1,2.5,12\n');
  const n = 4;
  const c = [new Int32Array(n), new Int32Array(n), null, ...[0, 1, 2, 3, 4].map(() => new Float64Array(n))];
  const state = Int32Array.of(0, 1, 0, 0, 0);
  const stop = rows.scanRows(text, 0, text.length, Uint8Array.of(1, 2, 3, 4, 5, 7), Int32Array.of(6, 6, 44, 0, 0, 20991231),
    state, new Uint8Array(0), ...c);
  return {
    names: Object.getOwnPropertyNames(rows), stop, state: Array.from(state),
    columns: c.filter((column) => column !== null).map((column) => Array.from(column)),
  };
}

const ROWS_WORKER_SOURCE = `
const { parentPort, workerData } = require('node:worker_threads');
parentPort.postMessage((${scanSample})(require(workerData.rowsPath)));
`;

function runWorker(workerData, source = WORKER_SOURCE) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(source, { eval: true, workerData });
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
      assert.deepEqual(result.names, ['computeSymbol', 'emaLast', 'version']);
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

test('the fast row reader loads in workers and reads there what it reads on the main thread', async () => {
  const expected = scanSample(require(ROWS_PATH));
  assert.deepEqual(expected.names, ['scanRows']);
  assert.deepEqual(expected.state, [3, 4, 0, 0, 0]);
  assert.deepEqual(expected.columns[5], [1.5, 1.75, 2.5, 0], 'close');
  const results = await Promise.all([0, 1, 2].map(() => runWorker({ rowsPath: ROWS_PATH }, ROWS_WORKER_SOURCE)));
  for (const result of results) assert.deepEqual(result, expected);
});
