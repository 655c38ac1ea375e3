'use strict';
// Reading a small text file that an option names (a watchlist, a groups
// file, an earlier screen's output): the whole file as one string of
// UTF-8 text, or an InputError naming the file (and the line, where there
// is one) that says what the file is instead and what to do.
//
// Only regular files are opened (a FIFO would block the run), a byte-order
// mark is dropped, and text that is not UTF-8 is refused at its line rather
// than read with replacement characters: a symbol or group name read wrong
// would go unnoticed.

const fs = require('fs');
const { InputError, readReason } = require('../input-error');
const { notTextKind } = require('./file-kind');
const { kindOf, utf8SequenceLength } = require('./collect');

const UTF8_BOM = '\ufeff';
const MEBIBYTE = 1024 * 1024;
// Files an option names are read whole; past this they are refused.
const DEFAULT_MAX_BYTES = 64 * MEBIBYTE;

// What a file that is not text is, in words, and what to do about it;
// `what` names the text the option expects.
function notTextReason(kind, what) {
  switch (kind) {
    case 'workbook': return `a zip-based spreadsheet workbook (.xlsx or .ods), not ${what}: save it as CSV`;
    case 'oldWorkbook': return `an old Excel workbook (.xls), not ${what}: save it as CSV`;
    case 'webPage': return `a saved web page (HTML), not ${what}`;
    case 'utf16': return 'UTF-16 text: save it as UTF-8';
    default: return `binary data (NUL bytes), not ${what}`;
  }
}

// The 1-based line of byte offset `at` (CRLF, CR and LF each end a line).
function lineOfByte(bytes, at) {
  let line = 1;
  for (let i = 0; i < at; i++) {
    if (bytes[i] === 0x0a) line++;
    else if (bytes[i] === 0x0d && bytes[i + 1] !== 0x0a) line++;
  }
  return line;
}

// The offset of the first byte that does not start a valid UTF-8
// sequence, or -1.
function firstInvalidUtf8(bytes) {
  for (let i = 0; i < bytes.length;) {
    if (bytes[i] < 0x80) {
      i++;
      continue;
    }
    const n = utf8SequenceLength(bytes, i);
    if (n === 0) return i;
    i += n;
  }
  return -1;
}

// file: the path as given (shown in messages as given); options:
//   what      the kind of text expected, for the reasons ("a CSV file")
//   maxBytes  the largest file read (default 64 MiB)
// Returns the file's text without a byte-order mark.
function readOptionFile(file, { what = 'a text file', maxBytes = DEFAULT_MAX_BYTES } = {}) {
  const name = String(file);
  const refuse = (reason, line = 0) => { throw new InputError(name, line, reason); };
  let st;
  try {
    st = fs.statSync(file);
  } catch (err) {
    refuse(`cannot read: ${readReason(err)}`);
  }
  if (st.isDirectory()) refuse('cannot read: is a folder');
  if (!st.isFile()) refuse(`cannot read: ${kindOf(st)}; only regular files are read`);
  if (st.size > maxBytes) refuse(`cannot read: ${st.size} bytes, more than the ${Math.round(maxBytes / MEBIBYTE)} MiB read from a file an option names`);
  let bytes;
  try {
    bytes = fs.readFileSync(file);
  } catch (err) {
    refuse(`cannot read: ${readReason(err)}`);
  }
  const kind = notTextKind(bytes, Math.min(bytes.length, 4096));
  if (kind !== null && kind.kind !== 'binary') refuse(notTextReason(kind.kind, what));
  const nul = bytes.indexOf(0);
  if (nul !== -1) refuse(notTextReason('binary', what), lineOfByte(bytes, nul));
  const bad = firstInvalidUtf8(bytes);
  if (bad !== -1) refuse(`byte 0x${bytes[bad].toString(16).padStart(2, '0')} is not UTF-8 text: save the file as UTF-8`, lineOfByte(bytes, bad));
  const text = bytes.toString('utf8');
  return text.startsWith(UTF8_BOM) ? text.slice(UTF8_BOM.length) : text;
}

// The lines of a text, without their line ends (CRLF, CR or LF).
function textLines(text) {
  return text.split(/\r\n|\r|\n/);
}

module.exports = { readOptionFile, textLines, DEFAULT_MAX_BYTES };
