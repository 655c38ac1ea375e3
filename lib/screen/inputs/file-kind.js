'use strict';
// What a file is when it is not a text table: told from its first bytes,
// before its header is read, so that a workbook, a web page or UTF-16 text
// saved under a .csv name is refused for what it is, with what to do, and
// not as a table that lacks its columns.

const UTF8_BOM = [0xef, 0xbb, 0xbf];
const ZIP = [0x50, 0x4b, 0x03, 0x04]; // PK\3\4: .xlsx and .ods are zip archives
const OLE = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1]; // the compound file of .xls
const HTML_STARTS = ['<!doctype html', '<html'];

const NOT_TEXT = {
  workbook: 'a zip-based spreadsheet workbook (.xlsx or .ods), not a CSV file: save it as CSV',
  oldWorkbook: 'an old Excel workbook (.xls), not a CSV file: save it as CSV',
  webPage: 'a saved web page (HTML), not a CSV file: download the prices as CSV',
  utf16: 'UTF-16 text: save it as UTF-8 CSV',
  binary: 'binary data (NUL bytes), not a CSV file',
};

function startsWith(b, n, at, bytes) {
  if (at + bytes.length > n) return false;
  for (let i = 0; i < bytes.length; i++) if (b[at + i] !== bytes[i]) return false;
  return true;
}

function isSpace(c) {
  return c === 32 || c === 9 || c === 10 || c === 13 || c === 12;
}

// True when the text at b[at] begins with `word` in any case (`word` in
// lower case ASCII).
function startsWithWord(b, n, at, word) {
  if (at + word.length > n) return false;
  for (let i = 0; i < word.length; i++) if ((b[at + i] | 32) !== word.charCodeAt(i)) return false;
  return true;
}

// UTF-16 without a byte-order mark: text of ASCII characters has a NUL in
// every other byte, after each character (little-endian) or before it.
// 'le', 'be' or null, judged from the first n bytes.
function utf16Order(b, n) {
  let even = 0;
  let odd = 0;
  for (let i = 0; i + 1 < n; i += 2) {
    if (b[i] === 0) even++;
    if (b[i + 1] === 0) odd++;
  }
  const pairs = n >> 1;
  if (pairs < 2) return null;
  if (odd >= pairs * 0.8 && even <= pairs * 0.2) return 'le';
  if (even >= pairs * 0.8 && odd <= pairs * 0.2) return 'be';
  return null;
}

// What the first n bytes of a file (b[0, n)) show it to be when it is not
// a text table: { kind, reason, encoding } (encoding 'utf-16le' or
// 'utf-16be' for UTF-16 text), or null for text.
function notTextKind(b, n) {
  if (startsWith(b, n, 0, ZIP)) return { kind: 'workbook', reason: NOT_TEXT.workbook };
  if (startsWith(b, n, 0, OLE)) return { kind: 'oldWorkbook', reason: NOT_TEXT.oldWorkbook };
  if (n >= 2 && b[0] === 0xff && b[1] === 0xfe) return { kind: 'utf16', reason: NOT_TEXT.utf16, encoding: 'utf-16le' };
  if (n >= 2 && b[0] === 0xfe && b[1] === 0xff) return { kind: 'utf16', reason: NOT_TEXT.utf16, encoding: 'utf-16be' };
  let at = startsWith(b, n, 0, UTF8_BOM) ? UTF8_BOM.length : 0;
  while (at < n && isSpace(b[at])) at++;
  if (HTML_STARTS.some((word) => startsWithWord(b, n, at, word))) return { kind: 'webPage', reason: NOT_TEXT.webPage };
  if (b.subarray(0, n).indexOf(0) === -1) return null;
  const order = utf16Order(b, n);
  if (order !== null) return { kind: 'utf16', reason: NOT_TEXT.utf16, encoding: `utf-16${order}` };
  return { kind: 'binary', reason: NOT_TEXT.binary };
}

module.exports = { notTextKind };
