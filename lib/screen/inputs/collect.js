'use strict';
// Finds the files to screen: expands the paths given on the command line
// (files and folders, folders searched recursively for *.csv and *.txt)
// into a sorted list of regular files, each with the name to show, the path
// to open and the symbol its name stands for.
//
// Folders are walked by their raw names (Buffers), so that a name that is
// not valid UTF-8 can still be opened; it is shown with its odd bytes as
// \xNN escapes. Each folder is entered once, the first time its device and
// inode are reached, so links back to an ancestor end the walk instead of
// multiplying it. Only regular files are taken: a FIFO, socket or device is
// never opened (opening a FIFO for reading blocks until a writer comes).

const fs = require('fs');
const path = require('path');
const { symbolFromFileName } = require('../symbols');
const { readReason } = require('../input-error');

const DATA_EXTENSIONS = new Set(['.csv', '.txt']);
const SEPARATOR = Buffer.from(path.sep);
const DOT = 0x2e;

// Why a path could not be taken. Shapes match the reader's skip entries.
function problem(file, reason) {
  return { file, line: 0, reason };
}

// What kind of non-regular file a stat describes, for the skip reason.
function kindOf(st) {
  if (st.isFIFO()) return 'a FIFO';
  if (st.isSocket()) return 'a socket';
  if (st.isCharacterDevice()) return 'a character device';
  if (st.isBlockDevice()) return 'a block device';
  return 'not a regular file';
}

// Length of the valid UTF-8 sequence starting at bytes[i], or 0.
function utf8SequenceLength(bytes, i) {
  const b = bytes[i];
  if (b < 0x80) return 1;
  let length;
  let min;
  if (b >= 0xc2 && b <= 0xdf) { length = 2; min = 0x80; }
  else if (b >= 0xe0 && b <= 0xef) { length = 3; min = 0x800; }
  else if (b >= 0xf0 && b <= 0xf4) { length = 4; min = 0x10000; }
  else return 0;
  if (i + length > bytes.length) return 0;
  let cp = b & (0xff >> (length + 1));
  for (let k = 1; k < length; k++) {
    const c = bytes[i + k];
    if ((c & 0xc0) !== 0x80) return 0;
    cp = (cp << 6) | (c & 0x3f);
  }
  if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return length;
}

// Text of a raw name: valid UTF-8 decoded, every other byte written as
// \xNN. `valid` tells whether the name round-trips through a string.
function decodeName(bytes) {
  let text = '';
  let valid = true;
  for (let i = 0; i < bytes.length;) {
    const n = utf8SequenceLength(bytes, i);
    if (n === 0) {
      text += `\\x${bytes[i].toString(16).padStart(2, '0')}`;
      valid = false;
      i++;
    } else {
      text += bytes.toString('utf8', i, i + n);
      i += n;
    }
  }
  return { text, valid };
}

// { file, path } for a raw path: the string itself when the bytes are
// valid UTF-8, else the Buffer to open and the escaped text to show.
function namePair(raw) {
  const { text, valid } = decodeName(raw);
  return { file: text, path: valid ? text : raw };
}

function identity(st) {
  return `${st.dev}:${st.ino}`;
}

// What tells one state of a file from another without reading it: its
// size, modification and change times in nanoseconds and its inode (the
// screen's cache compares them).
function stampOf(st) {
  return `${st.size}:${st.mtimeNs}:${st.ctimeNs}:${st.dev}:${st.ino}`;
}

// Expands `paths` (strings or Buffers). Returns
//   files:    [{ file, path, symbol, size, stamp }] in walk order (names
//             sorted bytewise within each folder), each regular file once,
//             with its size in bytes and its stamp (stampOf) when walked
//   problems: [{ file, line: 0, reason }] for paths that cannot be taken
function collectInputs(paths) {
  const files = [];
  const problems = [];
  const seenFolders = new Set();
  const seenFiles = new Set();

  const addFile = (raw, st) => {
    const id = identity(st);
    if (seenFiles.has(id)) return;
    seenFiles.add(id);
    const { file, path: open } = namePair(raw);
    files.push({ file, path: open, symbol: symbolFromFileName(file), size: Number(st.size), stamp: stampOf(st) });
  };

  // Follows links: a link is taken as what it points to.
  const stat = (raw) => fs.statSync(raw, { bigint: true });

  const walk = (dir, st) => {
    const id = identity(st);
    if (seenFolders.has(id)) return;
    seenFolders.add(id);
    let names;
    try {
      names = fs.readdirSync(dir, { encoding: 'buffer' });
    } catch (err) {
      problems.push(problem(decodeName(dir).text, `cannot read folder: ${readReason(err)}`));
      return;
    }
    names.sort(Buffer.compare);
    const prefix = dir[dir.length - 1] === SEPARATOR[0] ? dir : Buffer.concat([dir, SEPARATOR]);
    for (const name of names) {
      if (name[0] === DOT) continue;
      const full = Buffer.concat([prefix, name]);
      let entry;
      try {
        entry = stat(full);
      } catch (err) {
        // A dangling link is not data unless its name says it should be.
        if (isDataName(name)) problems.push(problem(decodeName(full).text, `cannot read: ${readReason(err)}`));
        continue;
      }
      if (entry.isDirectory()) {
        walk(full, entry);
      } else if (isDataName(name)) {
        if (entry.isFile()) addFile(full, entry);
        else problems.push(problem(decodeName(full).text, `not a regular file (${kindOf(entry)}); only regular files are read`));
      }
    }
  };

  for (const p of paths) {
    const raw = p instanceof Uint8Array ? Buffer.from(p.buffer, p.byteOffset, p.byteLength) : Buffer.from(String(p));
    const shown = decodeName(raw).text;
    let st;
    try {
      st = stat(raw);
    } catch (err) {
      problems.push(problem(shown, `cannot read: ${readReason(err)}`));
      continue;
    }
    if (st.isDirectory()) walk(raw, st);
    else if (st.isFile()) addFile(raw, st);
    else problems.push(problem(shown, `cannot read: ${kindOf(st)}; only regular files and folders can be screened`));
  }
  return { files, problems };
}

function isDataName(name) {
  const dot = name.lastIndexOf(DOT);
  if (dot <= 0) return false;
  return DATA_EXTENSIONS.has(name.toString('latin1', dot).toLowerCase());
}

module.exports = { collectInputs, decodeName, kindOf, utf8SequenceLength, DATA_EXTENSIONS };
