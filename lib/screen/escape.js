'use strict';
// Making text that came from input safe for where it is shown. File names,
// tickers and field values are the user's data, and may hold terminal
// control sequences, spreadsheet formulas or markup.

// C0 controls, DEL, C1 controls, and the bidirectional overrides, embeddings
// and isolates (which can make a name read differently from what it is).
const UNSAFE_FOR_TERMINAL = /[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

function escapeCodePoint(ch) {
  const code = ch.codePointAt(0);
  switch (code) {
    case 0x09: return '\\t';
    case 0x0a: return '\\n';
    case 0x0d: return '\\r';
    case 0x1b: return '\\e';
    default: return code <= 0xff ? `\\x${code.toString(16).padStart(2, '0')}` : `\\u${code.toString(16).padStart(4, '0')}`;
  }
}

// Text for a terminal or a log line: every control or direction-changing
// character is written as a visible escape such as \e or \x07.
function terminalText(text) {
  return String(text).replace(UNSAFE_FOR_TERMINAL, escapeCodePoint);
}

// A spreadsheet evaluates a cell that starts with one of these.
const FORMULA_START = /^[=+\-@\t\r]/;

// A text cell for CSV output: formula starts are defused with a leading
// apostrophe, and the cell is quoted when it holds a delimiter, a quote or
// a line break. Numbers are written by the caller as they are.
function csvTextCell(text) {
  let s = String(text);
  if (FORMULA_START.test(s)) s = `'${s}`;
  return /[",\r\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
}

const HTML_ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

// Text for HTML element content or a quoted attribute value.
function htmlText(text) {
  return String(text).replace(/[&<>"']/g, (c) => HTML_ENTITIES[c]);
}

// JSON to embed in <script type="application/json">: "<" is escaped so the
// data can never close the element, and U+2028/U+2029 for older parsers.
function jsonForScript(value) {
  return JSON.stringify(value).replace(/</g, '\\u003c').replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');
}

module.exports = { terminalText, csvTextCell, htmlText, jsonForScript };
