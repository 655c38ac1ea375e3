'use strict';
// How a symbol is named: from a file name ("aapl.us.txt") or from a ticker
// field ("AAPL.US"). Names are compared in Unicode NFC and upper case, and
// an exchange suffix written as a dot and a known market code is dropped,
// so "aapl.us.txt", "AAPL.csv" and the ticker "aapl.us" are one symbol.
// A dot followed by anything else stays ("BRK.B").

const path = require('path');
const { editDistance } = require('./edit-distance');

// Market codes that bulk downloads append after a dot.
const EXCHANGE_SUFFIXES = new Set(['US', 'UK', 'DE', 'JP', 'HK', 'HU', 'PL', 'F', 'V']);

function normaliseSymbol(text) {
  let name = String(text).normalize('NFC').trim().toUpperCase();
  const dot = name.lastIndexOf('.');
  if (dot > 0 && EXCHANGE_SUFFIXES.has(name.slice(dot + 1))) name = name.slice(0, dot);
  return name;
}

// The symbol a one-symbol file stands for: its base name without the
// extension, normalised as above.
function symbolFromFileName(file) {
  const base = path.basename(file);
  const ext = path.extname(base);
  return normaliseSymbol(ext.length > 0 && ext.length < base.length ? base.slice(0, -ext.length) : base);
}

// The name among `names` a mistyped `name` most likely meant: the nearest
// within two edits (one for names of three letters or fewer), the first
// in `names` among equals; null when none is that near.
function nearestSymbol(name, names) {
  const most = name.length <= 3 ? 1 : 2;
  let best = null;
  let bestDistance = most + 1;
  for (const candidate of names) {
    if (Math.abs(candidate.length - name.length) >= bestDistance) continue;
    const d = editDistance(name, candidate);
    if (d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  }
  return best;
}

module.exports = { EXCHANGE_SUFFIXES, normaliseSymbol, symbolFromFileName, nearestSymbol };
