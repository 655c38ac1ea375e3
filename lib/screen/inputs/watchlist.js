'use strict';
// A watchlist file: symbols separated by commas, semicolons, spaces or line
// breaks; "#" starts a comment that runs to the end of the line. Symbols
// are named as files and tickers are (symbols.js).

const { readOptionFile, textLines } = require('./option-file');
const { normaliseSymbol } = require('../symbols');

function parseWatchlist(text) {
  return textLines(text).map((line) => line.replace(/#.*/, ''))
    .join(' ').split(/[\s,;]+/).filter((s) => s !== '').map(normaliseSymbol);
}

// The symbols of a watchlist file; an InputError when it cannot be read.
function readWatchlist(file) {
  return parseWatchlist(readOptionFile(file, { what: 'a list of symbols' }));
}

module.exports = { readWatchlist, parseWatchlist };
