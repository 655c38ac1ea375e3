'use strict';
// Worker-thread side of the screening pool: receives batches of tasks,
// answers with their results. Setup arrives once, as workerData.

const { parentPort, workerData } = require('worker_threads');
const { runTask, transferables, joinPacks } = require('./task');
const { taskContext } = require('../settings');
const { FieldBatch } = require('./fields');

// workerData: { settings } of the screen (settings.js). The fields of a
// batch's symbols are computed two at a time (fields.js's FieldBatch), and
// complete once joinPacks has flushed it.
const ctx = { ...taskContext(workerData.settings), fieldBatch: new FieldBatch() };

// A message is a batch of tasks; the answer, the batch's results.
parentPort.on('message', (batch) => {
  const results = batch.map((task) => runTask(task, ctx));
  joinPacks(results, ctx.fieldBatch);
  parentPort.postMessage(results, results.flatMap(transferables));
});
