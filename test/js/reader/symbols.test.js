'use strict';
// How file names and ticker fields become symbols.

const test = require('node:test');
const assert = require('node:assert/strict');

const { symbolFromFileName, normaliseSymbol } = require('../../../lib/screen/symbols.js');

test('a file name gives its symbol: extension dropped, upper case, market suffix dropped, NFC', () => {
  const cases = [
    ['AAPL.csv', 'AAPL'],
    ['aapl.csv', 'AAPL'],
    ['aapl.us.txt', 'AAPL'], // bulk-download naming
    ['/data/daily/us/nasdaq/msft.us.txt', 'MSFT'],
    ['brk-b.us.txt', 'BRK-B'],
    ['brk.b.csv', 'BRK.B'], // a dot and a class letter stays
    ['vow3.de.txt', 'VOW3'],
    ['7203.jp.txt', '7203'],
    ['otp.hu.txt', 'OTP'],
    ['spy', 'SPY'], // no extension
    ['aapl.us', 'AAPL'], // the suffix taken as the extension
    ['a.b.c.de.txt', 'A.B.C'],
    ['.us.csv', '.US'], // nothing before the suffix: kept
    ['e\u0301.csv', '\u00c9'], // NFD name, NFC symbol
    ['\u00e9.csv', '\u00c9'],
    [' msft .csv', 'MSFT'],
  ];
  for (const [file, symbol] of cases) assert.equal(symbolFromFileName(file), symbol, file);
});

test('ticker fields follow the same rule, so a file and a ticker name one symbol', () => {
  const cases = [
    ['AAPL.US', 'AAPL'],
    ['aapl', 'AAPL'],
    ['BRK.B', 'BRK.B'],
    ['  spy ', 'SPY'],
    ['e\u0301', '\u00c9'],
  ];
  for (const [ticker, symbol] of cases) assert.equal(normaliseSymbol(ticker), symbol, ticker);
  assert.equal(normaliseSymbol('aapl.us'), symbolFromFileName('AAPL.csv'));
});
