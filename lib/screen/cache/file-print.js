'use strict';
// What the cache remembers of a file's bytes, to tell a file that only grew
// from one whose old content changed: hashes of a few blocks spread over
// the content read, each with its offset and length, the content's length
// first: [size, offset, length, hash, offset, length, hash, ...]. Each
// block is BLOCK_BYTES long (or the whole content, when shorter): the first
// (the header and first rows), two inside the content and the one that
// ends it. A file that still has those
// blocks, at least as long as the content read, is taken to have only
// grown.
//
// The hash is two 32-bit multiplicative lanes over the block's 32-bit
// words (its last bytes one by one), folded into one exact double.
//
// A file that grew is looked at through a BlockReader: its first
// FIRST_BYTES (the header's usual reach) and everything from the old
// content's last block on are read once each, and the reading of the new
// rows takes its bytes from there.

const FIRST_BYTES = 4096;
const BLOCK_BYTES = 1024;
// Where the inner blocks start, as shares of the content's length.
const INNER_SHARES = [1 / 3, 2 / 3];
// New bytes read together with the old content's last block, at most.
const TAIL_READ_BYTES = 1 << 20;
const LF = 10;

// Per thread: an aligned buffer for hashing, and its 32-bit words.
const scratch = Buffer.from(new ArrayBuffer(BLOCK_BYTES));
const scratchWords = new Int32Array(scratch.buffer);

// Hash of bytes b[from, from + length), length <= BLOCK_BYTES.
function hashBytes(b, from, length) {
  const a = scratch;
  b.copy(a, 0, from, from + length);
  const words = scratchWords;
  const count = length >> 2;
  let x = 0x811c9dc5 ^ length;
  let y = 0x2545f491;
  for (let i = 0; i < count; i++) {
    const w = words[i];
    x = Math.imul(x ^ w, 0x01000193);
    y = Math.imul(y + w, 0x5bd1e995);
    y ^= y >>> 13;
  }
  for (let i = count << 2; i < length; i++) {
    x = Math.imul(x ^ a[i], 0x01000193);
    y = Math.imul(y + a[i], 0x5bd1e995);
    y ^= y >>> 13;
  }
  return (x >>> 0) * 2097152 + (y >>> 11);
}

// The blocks of content `size` bytes long: [{ offset, length }], first,
// inner, last.
function blocksOf(size) {
  const blocks = [{ offset: 0, length: Math.min(BLOCK_BYTES, size) }];
  for (const share of INNER_SHARES) {
    const offset = Math.max(0, Math.min(Math.floor(size * share), size - BLOCK_BYTES));
    blocks.push({ offset, length: Math.min(BLOCK_BYTES, size - offset) });
  }
  const last = Math.max(0, size - BLOCK_BYTES);
  blocks.push({ offset: last, length: size - last });
  return blocks;
}

// Per thread: the memory of the ranges a reader holds, by their order
// (a reader holds a few), grown as needed.
const heldBuffers = [];
function heldBuffer(k, length) {
  if (heldBuffers[k] === undefined || heldBuffers[k].length < length) {
    heldBuffers[k] = Buffer.allocUnsafeSlow(Math.max(length, 8192));
  }
  return heldBuffers[k].subarray(0, length);
}

// Reads a file's source (file.js) through ranges held in memory: reads
// that fall inside one are served from it. `size` is the source's size.
class BlockReader {
  constructor(source) {
    this.source = source;
    this.size = source.size;
    this.stat = source.stat;
    this.extent = 0;
    this.ranges = [];
  }

  // Reads [offset, offset + length) into memory (fewer bytes at the end of
  // the file); returns { offset, bytes } or null when the read fell short.
  // The memory is this thread's, reused by the next reader.
  hold(offset, length) {
    const end = Math.min(this.size, offset + length);
    const bytes = heldBuffer(this.ranges.length, Math.max(0, end - offset));
    let got = 0;
    while (got < bytes.length) {
      const n = this.source.read(bytes, got, bytes.length - got, offset + got);
      if (n === 0) break;
      got += n;
    }
    if (got < bytes.length) return null;
    const range = { offset, bytes };
    this.ranges.push(range);
    if (offset + got > this.extent) this.extent = offset + got;
    return range;
  }

  // The hash of the block at `offset` of `length` bytes: from memory when
  // held, else read; NaN when the file is shorter.
  blockHash(offset, length) {
    for (const r of this.ranges) {
      if (offset >= r.offset && offset + length <= r.offset + r.bytes.length) return hashBytes(r.bytes, offset - r.offset, length);
    }
    const r = this.hold(offset, length);
    return r === null ? NaN : hashBytes(r.bytes, 0, length);
  }

  read(b, offset, length, position) {
    for (const r of this.ranges) {
      const end = r.offset + r.bytes.length;
      // Inside the range, or from inside it to the end of the file.
      if (position >= r.offset && (position + length <= end || end === this.size)) {
        const n = Math.max(0, Math.min(length, end - position));
        r.bytes.copy(b, offset, position - r.offset, position - r.offset + n);
        if (position + n > this.extent) this.extent = position + n;
        return n;
      }
    }
    const got = this.source.read(b, offset, length, position);
    if (position + got > this.extent) this.extent = position + got;
    return got;
  }

  // The byte before `end`.
  byteBefore(end) {
    const b = Buffer.allocUnsafe(1);
    return end > 0 && this.read(b, 0, 1, end - 1) === 1 ? b[0] : -1;
  }
}

// The print of the first `size` bytes of a source (file.js, or a
// BlockReader), and whether that content ends with a line end (LF), so
// that a later reading can go on from it.
function printSource(source, size) {
  const reader = source instanceof BlockReader ? source : new BlockReader(source);
  const print = [size];
  for (const { offset, length } of blocksOf(size)) print.push(offset, length, reader.blockHash(offset, length));
  return { print, endsWithLine: reader.byteBefore(size) === LF };
}

// True when `print` has the form printSource gives.
function wellFormed(print) {
  if (!Array.isArray(print) || print.length < 4 || (print.length - 1) % 3 !== 0 || !Number.isSafeInteger(print[0])) return false;
  for (let k = 1; k < print.length; k += 3) {
    const [offset, length] = [print[k], print[k + 1]];
    if (!Number.isSafeInteger(offset) || !Number.isSafeInteger(length) || offset < 0 || length < 0
      || length > BLOCK_BYTES || offset + length > print[0]) return false;
  }
  return true;
}

// For a file that may have grown past the content of `print`: a
// BlockReader holding its first block and everything from the old
// content's last block on (up to TAIL_READ_BYTES), with `matches` whether
// the old content's blocks are all still there.
function readGrown(source, print) {
  const reader = new BlockReader(source);
  const size = print[0];
  if (!wellFormed(print) || !(source.size >= size)) return { reader, matches: false };
  reader.hold(0, FIRST_BYTES);
  const lastOffset = print[print.length - 3];
  reader.hold(lastOffset, Math.min(source.size - lastOffset, TAIL_READ_BYTES));
  for (let k = 1; k < print.length; k += 3) {
    if (reader.blockHash(print[k], print[k + 1]) !== print[k + 2]) return { reader, matches: false };
  }
  return { reader, matches: true };
}

// The print of a grown file's content of `size` bytes, read through
// `reader` after readGrown found the old `print`'s blocks: the first block
// (when it was whole) and the inner ones of the old print are kept (they
// were just found unchanged), the last is taken anew.
function grownPrint(reader, print, size) {
  const first = Math.min(BLOCK_BYTES, size);
  const next = [size, 0, first, first === print[2] ? print[3] : reader.blockHash(0, first)];
  for (let k = 4; k + 3 < print.length; k += 3) next.push(print[k], print[k + 1], print[k + 2]);
  const last = Math.max(0, size - BLOCK_BYTES);
  next.push(last, size - last, reader.blockHash(last, size - last));
  return { print: next, endsWithLine: reader.byteBefore(size) === LF };
}

module.exports = {
  printSource, readGrown, grownPrint, BlockReader, FIRST_BYTES, BLOCK_BYTES,
};
