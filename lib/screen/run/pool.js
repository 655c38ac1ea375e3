'use strict';
// A pool of worker threads running screening tasks. Each worker keeps two
// batches of tasks in hand so that it never waits for the main thread
// between files.
// A worker that dies (out of memory, or any other failure) takes only the
// task it was running with it: that task is answered with an error naming
// the reason, its other task goes back in the queue, and a fresh worker
// takes its place.

const os = require('os');
const path = require('path');
const { Worker } = require('worker_threads');

const WORKER_FILE = path.join(__dirname, 'worker.js');
const IN_FLIGHT = 2;
// More workers than this many per core only add memory and switching.
const WORKERS_PER_CORE = 2;
// Heap limit of each worker, in MiB. Bars live in typed arrays outside
// this heap; it bounds what strings and objects a hostile file can pile up.
const DEFAULT_WORKER_MEMORY_MB = 512;

function coreCount() {
  return typeof os.availableParallelism === 'function' ? os.availableParallelism() : Math.max(1, os.cpus().length);
}

// The pool size for `requested` workers (default: one per core) and
// `taskCount` tasks (files, or parts of large files), with a notice when
// a request was lowered.
function poolSize(requested, taskCount) {
  const cores = coreCount();
  const limit = WORKERS_PER_CORE * cores;
  const size = Math.max(1, Math.min(requested || cores, limit, taskCount || 1));
  let notice = null;
  if (requested && requested > size) {
    const why = size === limit
      ? `at most ${WORKERS_PER_CORE} per core on ${cores} core${cores === 1 ? '' : 's'}`
      : `one per file to read`;
    notice = `${requested} workers requested; using ${size} (${why})`;
  }
  return { size, notice };
}

function deathReason(err, code) {
  if (err && err.code === 'ERR_WORKER_OUT_OF_MEMORY') return 'the reading worker ran out of memory on this file';
  if (err) return `the reading worker failed on this file: ${err.message || err}`;
  return `the reading worker stopped on this file (exit code ${code})`;
}

function newWorker(workerData, memoryMb) {
  const w = new Worker(WORKER_FILE, { workerData, resourceLimits: { maxOldGenerationSizeMb: memoryMb } });
  // Until a pool takes it, a worker's failure only marks it as gone (an
  // 'error' event nobody listens to would end the process).
  w.exited = false;
  w.once('error', () => { w.exited = true; });
  w.once('exit', () => { w.exited = true; });
  return w;
}

// Starts `size` workers before their tasks are known, so that they boot
// while the main thread is still finding the inputs; runPool takes them as
// `started`.
function startWorkers(size, { workerData, memoryMb = DEFAULT_WORKER_MEMORY_MB }) {
  return Array.from({ length: size }, () => newWorker(workerData, memoryMb));
}

// Most tasks a message carries: a worker answers a message at once, and a
// message costs about as much as reading a small file.
const MAX_BATCH = 16;

// Runs every task on `size` workers; onResult(result) is called as each
// finishes, in completion order. Tasks travel in batches (smaller as the
// queue empties, so that the workers finish together). `failed(task,
// reason)` makes the result for a task whose worker died: a batch whose
// worker died is split, so that only the task that kills a worker alone
// is lost. Resolves when all are done; rejects (and stops the workers) if
// onResult throws.
//
// `started` (from startWorkers, with the same workerData and memoryMb) are
// workers already booting: they are used first, and those not needed are
// stopped.
function runPool(tasks, { size, workerData, onResult, failed, memoryMb = DEFAULT_WORKER_MEMORY_MB, started = [] }) {
  const count = Math.max(1, Math.min(size, tasks.length));
  const waiting = started.filter((w) => !w.exited);
  for (const w of waiting.splice(tasks.length === 0 ? 0 : count)) w.terminate().catch(() => {});
  return new Promise((resolve, reject) => {
    if (tasks.length === 0) {
      resolve();
      return;
    }
    const workers = new Set();
    // Queue entries are batches: arrays of tasks.
    const queue = [];
    let next = 0;
    let done = 0;
    let settled = false;
    const finish = (err) => {
      if (settled) return;
      settled = true;
      Promise.all([...workers].map((w) => w.terminate())).then(
        () => (err ? reject(err) : resolve()),
        () => (err ? reject(err) : resolve()));
    };
    const deliver = (result) => {
      done++;
      try {
        onResult(result);
      } catch (err) {
        finish(err);
        return false;
      }
      if (done === tasks.length) finish(null);
      return true;
    };
    const takeBatch = () => {
      if (queue.length > 0) return queue.shift();
      if (next >= tasks.length) return null;
      const left = tasks.length - next;
      const n = Math.max(1, Math.min(MAX_BATCH, Math.floor(left / (4 * count))));
      const batch = tasks.slice(next, next + n);
      next += batch.length;
      return batch;
    };
    const feed = (w) => {
      while (w.inHand.length < IN_FLIGHT) {
        const batch = takeBatch();
        if (batch === null) return;
        w.inHand.push(batch);
        w.postMessage(batch);
      }
    };
    const start = () => {
      let w = waiting.shift();
      while (w !== undefined && w.exited) w = waiting.shift();
      if (w === undefined) w = newWorker(workerData, memoryMb);
      w.inHand = [];
      w.dead = false;
      const die = (err, code) => {
        if (w.dead || settled) return;
        w.dead = true;
        workers.delete(w);
        w.terminate().catch(() => {});
        const [running, ...rest] = w.inHand;
        queue.unshift(...rest);
        if (running !== undefined) {
          if (running.length > 1) {
            // Which task killed the worker is not known: each goes again alone.
            queue.unshift(...running.map((task) => [task]));
          } else if (!deliver(failed(running[0], deathReason(err, code)))) {
            return;
          }
        }
        if (!settled && (queue.length > 0 || next < tasks.length)) feed(start());
      };
      w.on('message', (results) => {
        if (settled || w.dead) return;
        w.inHand.shift();
        for (const result of results) if (!deliver(result)) return;
        feed(w);
      });
      w.on('error', (err) => die(err, null));
      w.on('exit', (code) => die(null, code));
      workers.add(w);
      return w;
    };
    for (let i = 0; i < count; i++) feed(start());
  });
}

module.exports = { runPool, startWorkers, coreCount, poolSize, DEFAULT_WORKER_MEMORY_MB };
