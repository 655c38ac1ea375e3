'use strict';
// The few blocks of each grown file that a cached screen reads (its first
// bytes, the blocks of its print, its old last block and the new rows
// after it), read ahead for many files at once. Read one file after the
// other, each block costs a wait for the disk when the files are not in
// memory (a day later, they seldom are); asked for together, the waits
// overlap. What is read ahead is then served from memory (prefetchedSource);
// anything else is read from the file as usual.

const fs = require('fs');
const { fileSource } = require('../read/file');
const { FIRST_BYTES, TAIL_READ_BYTES } = require('./file-print');

// Files whose blocks are asked for at once.
const FILES_IN_FLIGHT = 64;

// The byte ranges to read of a file of `size` bytes whose cache entry has
// `print`: [[offset, length]], in file order, merged where they touch.
function rangesFor(print, size) {
  const wanted = [[0, Math.min(FIRST_BYTES, size)]];
  for (let k = 1; k + 2 < print.length; k += 3) wanted.push([print[k], print[k + 1]]);
  const last = print[print.length - 3];
  wanted.push([last, Math.min(size - last, TAIL_READ_BYTES)]);
  wanted.sort((a, b) => a[0] - b[0]);
  const merged = [];
  for (const [offset, length] of wanted) {
    const prev = merged[merged.length - 1];
    if (prev !== undefined && offset <= prev[0] + prev[1]) prev[1] = Math.max(prev[1], offset + length - prev[0]);
    else merged.push([offset, length]);
  }
  return merged;
}

function readRange(fd, offset, length) {
  return new Promise((resolve) => {
    const bytes = Buffer.allocUnsafe(length);
    fs.read(fd, bytes, 0, length, offset, (err, got) => resolve(err ? null : { offset, bytes: bytes.subarray(0, got) }));
  });
}

// Reads the ranges of one file: { size, ranges: [{ offset, bytes }] }, or
// null when it cannot be opened (its reading then says why).
function prefetchFile(path, size, print) {
  return new Promise((resolve) => {
    fs.open(path, fs.constants.O_RDONLY | (fs.constants.O_NONBLOCK || 0), (err, fd) => {
      if (err) {
        resolve(null);
        return;
      }
      Promise.all(rangesFor(print, size).map(([offset, length]) => readRange(fd, offset, length))).then((ranges) => {
        fs.close(fd, () => resolve(ranges.includes(null) ? null : { size, ranges }));
      });
    });
  });
}

// Reads ahead for `jobs` ([{ path, size, print }]), FILES_IN_FLIGHT at a
// time; resolves with what each got (null where nothing), in order.
async function prefetch(jobs) {
  const out = new Array(jobs.length).fill(null);
  let next = 0;
  const lane = async () => {
    while (next < jobs.length) {
      const k = next++;
      const { path, size, print } = jobs[k];
      out[k] = await prefetchFile(path, size, print);
    }
  };
  await Promise.all(Array.from({ length: Math.min(FILES_IN_FLIGHT, jobs.length) }, lane));
  return out;
}

// A reader source (file.js) over what was read ahead of a file: reads
// inside a range (or from inside the last one to the end of the file) come
// from memory, any other opens the file. `timing.read` as fileSource's.
function prefetchedSource(path, got, timing) {
  let file = null;
  return {
    size: got.size,
    stat: null,
    extent: 0,
    read(b, offset, length, position) {
      for (const r of got.ranges) {
        const end = r.offset + r.bytes.length;
        if (position >= r.offset && (position + length <= end || end === got.size)) {
          const n = Math.max(0, Math.min(length, end - position));
          r.bytes.copy(b, offset, position - r.offset, position - r.offset + n);
          if (position + n > this.extent) this.extent = position + n;
          return n;
        }
      }
      if (file === null) file = fileSource(path, timing, got.size);
      const n = file.read(b, offset, length, position);
      if (position + n > this.extent) this.extent = position + n;
      return n;
    },
    close() {
      if (file !== null) file.close();
    },
  };
}

module.exports = { prefetch, prefetchedSource, rangesFor };
