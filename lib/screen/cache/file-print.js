'use strict';
// What the cache remembers of a file's bytes, to tell a file that only grew
// from one whose old content changed: hashes of a few small blocks spread
// over the content read (the first, two inside and the last), each with
// its offset. A file that still has those blocks, at least as long as the
// content read, is taken to have only grown.
//
// The hash is two 32-bit multiplicative lanes over the block's 32-bit
// words (its last bytes one by one), folded into one exact double.

const BLOCK_BYTES = 1024;
// Where the blocks start, as shares of the content's length (each block is
// moved back to end within the content).
const BLOCK_SHARES = [0, 1 / 3, 2 / 3, 1];
const LF = 10;

// Per thread: the block buffer, on its own memory so that it is aligned
// for 32-bit words.
let scratch = null;
function blockBuffer() {
  if (scratch === null) scratch = Buffer.from(new ArrayBuffer(BLOCK_BYTES));
  return scratch;
}

function hashBytes(b, length) {
  const words = new Int32Array(b.buffer, b.byteOffset, length >> 2);
  let x = 0x811c9dc5 ^ length;
  let y = 0x2545f491;
  for (let i = 0; i < words.length; i++) {
    const w = words[i];
    x = Math.imul(x ^ w, 0x01000193);
    y = Math.imul(y + w, 0x5bd1e995);
    y ^= y >>> 13;
  }
  for (let i = words.length << 2; i < length; i++) {
    x = Math.imul(x ^ b[i], 0x01000193);
    y = Math.imul(y + b[i], 0x5bd1e995);
    y ^= y >>> 13;
  }
  return (x >>> 0) * 2097152 + (y >>> 11);
}

// The offsets of the blocks of content `size` bytes long.
function blockOffsets(size) {
  return BLOCK_SHARES.map((share) => Math.max(0, Math.min(Math.floor(size * share), size - BLOCK_BYTES)));
}

// Hash of the block at `offset` of `source` (a reader source, file.js),
// ending at `end` at the latest; NaN when fewer bytes than expected are
// there.
function blockHash(source, offset, end) {
  const b = blockBuffer();
  const length = Math.min(BLOCK_BYTES, end - offset);
  const got = length > 0 ? source.read(b, 0, length, offset) : 0;
  return got === length ? hashBytes(b, length) : NaN;
}

// The print of the first `size` bytes of `source`: [size, offset, hash,
// offset, hash, ...], and whether that content ends with a line end (LF),
// so that a later reading can go on from it. Blocks at the same offset are
// read once.
function printSource(source, size) {
  const print = [size];
  let last = -1;
  let lastHash = NaN;
  for (const offset of blockOffsets(size)) {
    if (offset !== last) lastHash = blockHash(source, offset, size);
    last = offset;
    print.push(offset, lastHash);
  }
  const b = blockBuffer();
  const endsWithLine = size > 0 && source.read(b, 0, 1, size - 1) === 1 && b[0] === LF;
  return { print, endsWithLine };
}

// True when `source` still holds the blocks of `print`.
function printMatches(source, print) {
  const size = print[0];
  if (!(source.size >= size)) return false;
  let last = -1;
  let lastHash = NaN;
  for (let k = 1; k < print.length; k += 2) {
    const offset = print[k];
    if (offset !== last) lastHash = blockHash(source, offset, size);
    last = offset;
    if (lastHash !== print[k + 1]) return false;
  }
  return true;
}

module.exports = { printSource, printMatches, hashBytes, BLOCK_BYTES };
