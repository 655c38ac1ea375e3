'use strict';
// An earlier screen's output (--diff PREVIOUS): the JSON document or the
// JSON Lines that `velmorant screen --format json|jsonl` wrote. What it
// showed is its rated rows in their order: a JSON document's `rated` list,
// or the JSON Lines `"rated": true` lines (the lines of symbols not rated
// and the lines with a `kind`, such as groups and dropped symbols, are
// passed over). Which of the two a file is, is told from its text: one
// JSON document with `rated` and `notRated` lists is a screen's JSON; a
// text of one JSON object per line is JSON Lines. An empty file is the
// JSON Lines of a screen that showed nothing.
//
// Anything else is an InputError naming the file and, where there is one,
// the line: text that is not JSON, a JSON document of another kind, a line
// that is not a screen's, a symbol listed twice.

const { InputError } = require('../input-error');
const { readOptionFile, textLines } = require('./option-file');
const { normaliseSymbol } = require('../symbols');

const WHAT = 'a screen\'s JSON or JSON Lines output (--format json or jsonl)';
// An earlier output may be large: the JSON of a big universe carries every
// record.
const MAX_BYTES = 512 * 1024 * 1024;

function isObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

// The 1-based line of character offset `at` of `text`.
function lineOfOffset(text, at) {
  return textLines(text.slice(0, at)).length;
}

// Where JSON.parse stopped, as a line, when its message says (its words
// differ between Node.js versions and quote the text, so they are not
// passed on).
function jsonProblem(err, text) {
  const m = /at position (\d+)/.exec(err.message);
  if (m) return { line: lineOfOffset(text, Number(m[1])), reason: `not valid JSON here: not ${WHAT}` };
  if (/end of JSON input/i.test(err.message)) return { line: 0, reason: 'not valid JSON: the document ends before it is complete' };
  return { line: 0, reason: `not valid JSON: not ${WHAT}` };
}

// A pretty-printed JSON document opens with "{" alone on its first line;
// JSON Lines never does.
function looksLikeDocument(text) {
  return /^\s*\{\s*(?:\r\n|\r|\n)/.test(text);
}

function shownFromDocument(doc, file) {
  const refuse = (reason) => { throw new InputError(file, 0, reason); };
  if (!Array.isArray(doc.rated) || !Array.isArray(doc.notRated)) {
    refuse(`a JSON document, but not ${WHAT}: it has no "rated" and "notRated" lists`);
  }
  const symbols = [];
  const at = new Map();
  doc.rated.forEach((row, i) => {
    if (!isObject(row) || typeof row.symbol !== 'string' || row.symbol.trim() === '') {
      refuse(`rated[${i}] has no symbol: not ${WHAT}`);
    }
    const symbol = normaliseSymbol(row.symbol);
    if (at.has(symbol)) refuse(`symbol ${symbol} is listed twice (rated[${at.get(symbol)}] and rated[${i}]): not one screen's output`);
    at.set(symbol, i);
    symbols.push(symbol);
  });
  return symbols;
}

function shownFromLines(text, file) {
  const symbols = [];
  const at = new Map();
  textLines(text).forEach((raw, i) => {
    const line = i + 1;
    const refuse = (reason) => { throw new InputError(file, line, reason); };
    if (raw.trim() === '') return;
    let row;
    try {
      row = JSON.parse(raw);
    } catch {
      refuse(`not a JSON object: not ${WHAT}`);
    }
    if (!isObject(row)) refuse(`not a JSON object: not ${WHAT}`);
    if (row.kind !== undefined) return;
    if (typeof row.rated !== 'boolean' || typeof row.symbol !== 'string' || row.symbol.trim() === '') {
      refuse(`a JSON object without "rated" and "symbol": not a line of ${WHAT}`);
    }
    if (!row.rated) return;
    const symbol = normaliseSymbol(row.symbol);
    if (at.has(symbol)) refuse(`symbol ${symbol} is listed twice (lines ${at.get(symbol)} and ${line}): not one screen's output`);
    at.set(symbol, line);
    symbols.push(symbol);
  });
  return symbols;
}

// `text`: the file's text; `file`: its name for messages. Returns
// { file, format: 'json' | 'jsonl', symbols }: the symbols the earlier
// screen showed, in its order (the first is position 1).
function parsePreviousScreen(text, file) {
  const name = String(file);
  if (text.trim() === '') return { file: name, format: 'jsonl', symbols: [] };
  let whole;
  let parsed = false;
  try {
    whole = JSON.parse(text);
    parsed = true;
  } catch (err) {
    if (looksLikeDocument(text)) {
      const { line, reason } = jsonProblem(err, text);
      throw new InputError(name, line, reason);
    }
  }
  if (parsed && !(isObject(whole) && typeof whole.rated === 'boolean')) {
    if (!isObject(whole)) throw new InputError(name, 0, `JSON, but not ${WHAT}`);
    return { file: name, format: 'json', symbols: shownFromDocument(whole, name) };
  }
  return { file: name, format: 'jsonl', symbols: shownFromLines(text, name) };
}

// The earlier screen `file`, read and checked (see parsePreviousScreen).
function readPreviousScreen(file) {
  return parsePreviousScreen(readOptionFile(file, { what: WHAT, maxBytes: MAX_BYTES }), file);
}

module.exports = { readPreviousScreen, parsePreviousScreen };
