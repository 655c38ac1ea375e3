'use strict';
// The cache file: one file read with one read and written whole to a
// temporary file that is then renamed over it, so that a reader sees either
// the old file or the new one, never a mix (two screens at once each write
// a whole file; the last rename stands).
//
// Layout (little-endian):
//   0   8 bytes   magic "VLMSCRN\0"
//   8   uint32    FORMAT_VERSION
//   12  uint32    bytes of the description (UTF-8 JSON)
//   16  float64   bytes of the rows
//   24  32 bytes  SHA-256 of everything from byte 64 on
//   56  8 bytes   zero
//   64  the description, then zeros up to a multiple of 8
//       the rows: Float64 values, one fixed-width row per symbol
//
// The description says what the rows were computed for (`key`: the
// package version, read options and parameters; a cache of another key is
// not used), the data paths, and each file's entry (cache/file-task.js).

const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

const MAGIC = Buffer.from('VLMSCRN\0', 'latin1');
const FORMAT_VERSION = 7;
const HEADER_BYTES = 64;

function digestOf(bytes) {
  return crypto.createHash('sha256').update(bytes).digest();
}

function pad8(n) {
  return (n + 7) & ~7;
}

// Why `bytes` is not a cache file of this format, or null.
function damage(bytes) {
  if (bytes.length < HEADER_BYTES || !bytes.subarray(0, 8).equals(MAGIC)) return 'not a cache file of this program';
  const version = bytes.readUInt32LE(8);
  if (version !== FORMAT_VERSION) return `format version ${version}, this program writes ${FORMAT_VERSION}`;
  const textBytes = bytes.readUInt32LE(12);
  const rowBytes = bytes.readDoubleLE(16);
  if (!Number.isSafeInteger(rowBytes) || rowBytes % 8 !== 0 || HEADER_BYTES + pad8(textBytes) + rowBytes !== bytes.length) {
    return 'truncated or of the wrong length';
  }
  if (!digestOf(bytes.subarray(HEADER_BYTES)).equals(bytes.subarray(24, 56))) return 'checksum mismatch';
  return null;
}

// Reads a cache file: { description, rows } (rows a Float64Array), null
// when there is none, or { damaged: reason } when the file is there but
// cannot be used.
function readCacheFile(file) {
  let bytes;
  try {
    bytes = fs.readFileSync(file);
  } catch (err) {
    // No file there, or no folder to hold one: no cache yet.
    if (err.code === 'ENOENT' || err.code === 'ENOTDIR') return null;
    return { damaged: `cannot be read (${err.code || err.message})` };
  }
  const why = damage(bytes);
  if (why !== null) return { damaged: why };
  const textBytes = bytes.readUInt32LE(12);
  let description;
  try {
    description = JSON.parse(bytes.toString('utf8', HEADER_BYTES, HEADER_BYTES + textBytes));
  } catch {
    return { damaged: 'its description is not readable' };
  }
  const at = bytes.byteOffset + HEADER_BYTES + pad8(textBytes);
  // The rows must start on an 8-byte boundary of their buffer to be viewed
  // as doubles; a buffer read whole usually is, else they are copied.
  const rowCount = (bytes.length - HEADER_BYTES - pad8(textBytes)) / 8;
  const rows = at % 8 === 0
    ? new Float64Array(bytes.buffer, at, rowCount)
    : new Float64Array(bytes.buffer.slice(at, at + rowCount * 8));
  return { description, rows };
}

// Reads only the description of a cache file (for `velmorant cache info`):
// the description, or { damaged } as readCacheFile.
function readDescription(file) {
  const got = readCacheFile(file);
  if (got === null) return { damaged: 'gone' };
  return got.damaged ? got : got.description;
}

// Writes `description` and `parts` (Float64Arrays, in order) as the cache
// file `file`, through a temporary file in the same folder. Throws what
// the file system says (the caller turns it into a notice).
function writeCacheFile(file, description, parts) {
  const text = Buffer.from(JSON.stringify(description), 'utf8');
  let rowBytes = 0;
  for (const p of parts) rowBytes += p.byteLength;
  const head = Buffer.alloc(HEADER_BYTES + pad8(text.length));
  MAGIC.copy(head, 0);
  head.writeUInt32LE(FORMAT_VERSION, 8);
  head.writeUInt32LE(text.length, 12);
  head.writeDoubleLE(rowBytes, 16);
  text.copy(head, HEADER_BYTES);
  // The rows are hashed and written where they are, not copied into one
  // buffer first; parts that follow each other in one buffer are one.
  const views = [];
  for (const p of parts) {
    const last = views[views.length - 1];
    if (last !== undefined && last.buffer === p.buffer && last.byteOffset + last.byteLength === p.byteOffset) {
      views[views.length - 1] = Buffer.from(p.buffer, last.byteOffset, last.byteLength + p.byteLength);
    } else if (p.byteLength > 0) {
      views.push(Buffer.from(p.buffer, p.byteOffset, p.byteLength));
    }
  }
  const hash = crypto.createHash('sha256').update(head.subarray(HEADER_BYTES));
  for (const v of views) hash.update(v);
  hash.digest().copy(head, 24);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const temporary = `${file}.${process.pid}.${crypto.randomBytes(4).toString('hex')}.tmp`;
  try {
    const fd = fs.openSync(temporary, 'w');
    try {
      let at = 0;
      const list = [head, ...views];
      // writev takes a bounded number of buffers at a time.
      for (let k = 0; k < list.length; k += 512) {
        const batch = list.slice(k, k + 512);
        let want = 0;
        for (const b of batch) want += b.length;
        let done = fs.writevSync(fd, batch, at);
        if (done < want) {
          // A short write: the rest one buffer at a time.
          let skip = done;
          for (const b of batch) {
            if (skip >= b.length) {
              skip -= b.length;
              continue;
            }
            let from = skip;
            skip = 0;
            while (from < b.length) {
              const n = fs.writeSync(fd, b, from, b.length - from, at + done);
              from += n;
              done += n;
            }
          }
        }
        at += want;
      }
    } finally {
      fs.closeSync(fd);
    }
    fs.renameSync(temporary, file);
  } catch (err) {
    try {
      fs.unlinkSync(temporary);
    } catch { /* it may not have been made */ }
    throw err;
  }
  return head.length + rowBytes;
}

module.exports = { readCacheFile, readDescription, writeCacheFile, FORMAT_VERSION };
