'use strict';
// The main thread's side of the screen's cache: one thread per shard
// (shard-worker.js), started before the folders are walked so that each
// reads its shard meanwhile; each is then given the files of its shard,
// answers with their results, and writes its shard.
//
// A shard whose thread fails leaves its files to the caller (`failed`),
// who reads them without the cache.

const path = require('path');
const { Worker } = require('worker_threads');
const { SHARDS, shardOf } = require('./location');

const WORKER_FILE = path.join(__dirname, 'shard-worker.js');

class CacheShards {
  // `settings`: the screen's (settings.js), with a cache folder.
  constructor(settings, memoryMb) {
    this.workers = Array.from({ length: SHARDS }, (_, shard) => {
      const options = { workerData: { settings, shard } };
      if (memoryMb) options.resourceLimits = { maxOldGenerationSizeMb: memoryMb };
      return new Worker(WORKER_FILE, options);
    });
  }

  // The shard of an input file.
  static shardOf(input) {
    return shardOf(input.file);
  }

  // Screens `tasks` ([{ id, file, path, symbol, size, stamp }], each with
  // its `shard`): onResult(result) for each result as it comes. Resolves
  // with { counts, failed }: the files of each kind (cache-screen counts)
  // and the tasks of shards whose thread failed.
  run(tasks, onResult) {
    const counts = { reused: 0, appended: 0, whole: 0 };
    const failed = [];
    this.saved = [];
    const runs = this.workers.map((w, shard) => new Promise((resolve, reject) => {
      const mine = tasks.filter((t) => t.shard === shard).map(({ shard: _, ...t }) => t);
      let answered = 0;
      let settled = false;
      let savedResolve;
      this.saved[shard] = new Promise((r) => { savedResolve = r; });
      const done = (err) => {
        if (settled) return;
        settled = true;
        // Results come in the order of the tasks: the rest are left.
        if (err) {
          failed.push(...mine.slice(answered));
          savedResolve([]);
        }
        resolve();
      };
      w.on('message', (m) => {
        if (m.results) {
          try {
            for (const r of m.results) onResult(r);
          } catch (err) {
            // The caller's failure ends the screen (it stops the threads).
            settled = true;
            reject(err);
            return;
          }
          answered += m.results.length;
        } else if (m.counts) {
          for (const k of Object.keys(counts)) counts[k] += m.counts[k];
          done(null);
        } else if (m.saved) {
          savedResolve(m.notices);
        }
      });
      w.once('error', (err) => done(err));
      w.once('exit', () => {
        done(new Error('exit'));
        savedResolve([]);
      });
      w.postMessage({ tasks: mine });
    }));
    return Promise.all(runs).then(() => ({ counts, failed }));
  }

  // Waits for every shard to be written; resolves with their notices, in
  // shard order, and stops the threads.
  async finish() {
    const notices = [];
    for (const list of await Promise.all(this.saved || [])) notices.push(...list);
    await Promise.all(this.workers.map((w) => w.terminate()));
    return notices;
  }

  // Stops the threads (a screen that failed before they were used).
  stop() {
    for (const w of this.workers) w.terminate().catch(() => {});
  }
}

module.exports = { CacheShards };
