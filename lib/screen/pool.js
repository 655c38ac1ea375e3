'use strict';
// A fixed pool of worker threads running screening tasks. Each worker keeps
// two tasks in hand so that it never waits for the main thread between
// files.

const os = require('os');
const path = require('path');
const { Worker } = require('worker_threads');

const WORKER_FILE = path.join(__dirname, 'worker.js');
const IN_FLIGHT = 2;

function coreCount() {
  return typeof os.availableParallelism === 'function' ? os.availableParallelism() : Math.max(1, os.cpus().length);
}

// Runs every task on `size` workers; onResult(result) is called as each
// finishes, in completion order. Resolves when all are done; rejects (and
// stops the workers) if a worker fails.
function runPool(tasks, { size, workerData, onResult }) {
  const count = Math.max(1, Math.min(size, tasks.length));
  return new Promise((resolve, reject) => {
    if (tasks.length === 0) {
      resolve();
      return;
    }
    const workers = [];
    let next = 0;
    let done = 0;
    let settled = false;
    const finish = (err) => {
      if (settled) return;
      settled = true;
      Promise.all(workers.map((w) => w.terminate())).then(
        () => (err ? reject(err) : resolve()),
        () => (err ? reject(err) : resolve()));
    };
    const feed = (w) => {
      while (w.inFlight < IN_FLIGHT && next < tasks.length) {
        w.inFlight++;
        w.postMessage(tasks[next++]);
      }
    };
    for (let i = 0; i < count; i++) {
      const w = new Worker(WORKER_FILE, { workerData });
      w.inFlight = 0;
      w.on('message', (result) => {
        if (settled) return;
        w.inFlight--;
        done++;
        try {
          onResult(result);
        } catch (err) {
          finish(err);
          return;
        }
        if (done === tasks.length) finish(null);
        else feed(w);
      });
      w.on('error', (err) => finish(err));
      w.on('exit', (code) => {
        if (!settled) finish(new Error(`a screening worker stopped unexpectedly (exit code ${code})`));
      });
      workers.push(w);
      feed(w);
    }
  });
}

module.exports = { runPool, coreCount };
