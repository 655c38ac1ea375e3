'use strict';
// One shard of the screen's cache, in the thread that holds it
// (shard-worker.js): which files can be taken from the cache as they are,
// which only grew (read from where the last screen stopped) and which are
// read whole; then the new shard, written once its files are screened.
//
// Nothing in the cache can change a result: a cache made under another
// package version, other read options or parameters is not used; a
// damaged one is ignored with a notice and made again; a file whose stamp
// (size, times, inode) changed is checked against the print of its old
// content before its new rows are read, and read whole when anything does
// not fit; and a cache that cannot be written only costs a notice.

const { readCacheFile, writeCacheFile, FORMAT_VERSION } = require('./store');
const { cacheFile, dataKey } = require('./location');
const { rowWidth } = require('./symbol-state');
const { entryOfRow } = require('./file-task');
const task = require('../run/task');
const { addTally } = require('../read/skipped-rows');
const { terminalText } = require('../escape');

// What the rows of a cache were computed for. Anything in it that differs
// makes the cache unusable as a whole.
function cacheKey(settings, ctx) {
  const pkg = require('../../../package.json');
  return JSON.stringify({
    version: pkg.version, format: FORMAT_VERSION, read: settings.read, params: settings.params, tail: ctx.tail,
  });
}

class ScreenCache {
  // `ctx`: the task context of the screen (settings.js); `notices` the
  // screen's list, where what went wrong with the cache is said in one line;
  // `shard`: which of the cache's files (location.js).
  constructor(settings, ctx, notices, shard) {
    this.file = cacheFile(settings.cache, settings.paths, shard);
    this.paths = dataKey(settings.paths);
    this.key = cacheKey(settings, ctx);
    this.ctx = ctx;
    this.width = rowWidth(ctx.tail);
    this.notices = notices;
    this.old = new Map();
    this.next = [];
    this.exists = false;
  }

  // Reads the cache file, if there is a usable one.
  load() {
    const got = readCacheFile(this.file);
    if (got === null) return this;
    this.exists = true;
    if (got.damaged) {
      this.notices.push(`cache ${terminalText(this.file)} ignored: ${got.damaged}; it is made again`);
      return this;
    }
    const { description, rows } = got;
    if (description.key !== this.key || description.width !== this.width) return this;
    for (const { file, entry, at, count } of description.files) {
      this.old.set(file, { entry, slots: rows.subarray(at * this.width, (at + count) * this.width) });
    }
    return this;
  }

  // What to do with a file of the input walk ({ file, path, symbol, size,
  // stamp }): { reuse } when it has not changed since the cache was made,
  // { append } when it may only have grown, or null (read whole).
  planFor(input) {
    if (typeof input.path !== 'string' || input.stamp === undefined) return null;
    const cached = this.old.get(input.file);
    if (cached === undefined) return null;
    if (cached.entry.stamp === input.stamp) return { reuse: cached };
    if (cached.entry.appendable && input.size > cached.entry.offset) return { append: cached };
    return null;
  }

  // The result of a file taken from the cache as it is, as runTask gives it.
  reusedResult(id, { entry, slots }) {
    const result = task.emptyResult(id, null);
    result.rows = entry.rows;
    addTally(result, entry.tally);
    const width = this.width;
    result.entries = entry.names.map((name, i) => entryOfRow(
      name, slots.subarray(i * width, (i + 1) * width), entry.checks ? entry.checks[i] || null : null, this.ctx, task));
    result.cache = { entry, slots, reused: true };
    return result;
  }

  // Keeps what a task's result brings for the next cache.
  keep(input, kept) {
    if (kept && typeof input.path === 'string' && input.stamp !== undefined) this.next.push({ file: input.file, ...kept });
  }

  // Writes the new cache, unless it would be the old one again (every file
  // taken from it as it was); a failure is a notice.
  save() {
    if (this.next.length === this.old.size && this.next.every((kept) => kept.reused)) return;
    const files = [];
    const parts = [];
    let at = 0;
    for (const { file, entry, slots } of this.next) {
      const count = slots.length / this.width;
      files.push({ file, entry, at, count });
      parts.push(slots);
      at += count;
    }
    const description = {
      key: this.key, width: this.width, paths: this.paths, written: new Date().toISOString(), symbols: at, files,
    };
    try {
      writeCacheFile(this.file, description, parts);
    } catch (err) {
      this.notices.push(`cache not written to ${terminalText(this.file)}: ${err.code || err.message}; the screen is not affected`);
    }
  }
}

module.exports = { ScreenCache };
