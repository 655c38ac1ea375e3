'use strict';
// Worker-thread side of the screening pool: receives batches of tasks,
// answers with their results. Setup arrives once, as workerData.

const { parentPort, workerData } = require('worker_threads');
const { runTask, transferables, joinPacks } = require('./task');
const { taskContext } = require('../settings');

// workerData: { settings } of the screen (settings.js).
const ctx = taskContext(workerData.settings);

// A message is a batch of tasks; the answer, the batch's results.
parentPort.on('message', (batch) => {
  const results = batch.map((task) => runTask(task, ctx));
  joinPacks(results);
  parentPort.postMessage(results, results.flatMap(transferables));
});
