'use strict';
// Worker-thread side of the screening pool: receives batches of tasks,
// answers with their results. Setup arrives once, as workerData.

const { parentPort, workerData } = require('worker_threads');
const { runTask, transferables, joinPacks } = require('./task');
const { sampleCalendar } = require('./sample');

const ctx = {
  params: Int32Array.from(workerData.params),
  raw: Boolean(workerData.raw),
  parser: workerData.parser,
  dateFormat: workerData.dateFormat,
  seed: workerData.sample ? workerData.sample.seed : 0,
  calendar: workerData.sample ? sampleCalendar(workerData.sample) : null,
};

// A message is a batch of tasks; the answer, the batch's results.
parentPort.on('message', (batch) => {
  const results = batch.map((task) => runTask(task, ctx));
  joinPacks(results);
  parentPort.postMessage(results, results.flatMap(transferables));
});
