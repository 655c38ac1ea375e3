'use strict';
// A thread that holds one shard of the screen's cache (location.js): it
// reads the shard as it starts, while the main thread walks the folders;
// then screens the files it is given (each taken from the cache as it was,
// read on from where the last screen stopped, or read whole while its rows
// are kept) and answers with their results; then writes the new shard and
// answers with its notices.
//
// workerData: { settings, shard } (settings.js's settings).
// Messages in: { tasks: [{ id, file, path, symbol, size, stamp }] }.
// Messages out: { results, counts } (results as runTask gives them, their
// records packed by joinPacks), then { saved: true, notices }.

const { parentPort, workerData } = require('worker_threads');
const { taskContext } = require('../settings');
const { runTask, joinPacks, RecordPack } = require('../run/task');
const { ScreenCache } = require('./screen-cache');

const ctx = taskContext(workerData.settings);
// The shard's rows are taken on where they lie: this thread holds them.
ctx.inPlace = true;
const notices = [];
const cache = new ScreenCache(workerData.settings, ctx, notices, workerData.shard).load();

// Results are sent in batches, so that the main thread unpacks them while
// this one goes on.
const BATCH = 512;

function send(results) {
  joinPacks(results);
  const buffers = new Set();
  for (const r of results) {
    if (r.pack && r.pack.records) for (const a of [r.pack.records, r.pack.firstDates, r.pack.lastDates]) buffers.add(a.buffer);
  }
  parentPort.postMessage({ results }, [...buffers]);
}

parentPort.on('message', ({ tasks }) => {
  const counts = { reused: 0, appended: 0, whole: 0 };
  let batch = [];
  for (const t of tasks) {
    const input = { file: t.file, path: t.path, symbol: t.symbol, size: t.size, stamp: t.stamp };
    const plan = cache.planFor(input);
    let r;
    if (plan !== null && plan.reuse) {
      r = cache.reusedResult(t.id, plan.reuse);
      // Its entries as a pack, like any result that crosses threads.
      const pack = new RecordPack();
      for (const e of r.entries) pack.add(e);
      r.pack = pack.finish();
      r.entries = undefined;
      counts.reused++;
    } else if (plan !== null) {
      r = runTask({ ...t, kind: 'append', entry: plan.append.entry, slots: plan.append.slots }, ctx);
      if (r.appendFailed) counts.whole++;
      else counts.appended++;
    } else {
      r = runTask({ ...t, kind: 'file', capture: typeof t.path === 'string' }, ctx);
      counts.whole++;
    }
    if (r.cache && !r.error) cache.keep(input, r.cache);
    r.cache = null;
    batch.push(r);
    if (batch.length >= BATCH) {
      send(batch);
      batch = [];
    }
  }
  send(batch);
  parentPort.postMessage({ counts });
  cache.save();
  parentPort.postMessage({ saved: true, notices });
});
