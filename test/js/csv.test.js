'use strict';
// The daily-bar CSV reader over a table of small fixture files: every
// layout it accepts, and every way a file can be refused.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const { readBarsFile, parseBars, symbolFromPath, numberAt, InputError } = require('../../lib/screen/csv.js');

const dir = path.join(__dirname, '..', 'fixtures', 'csv');
const fixture = (name) => path.join(dir, name);

const D2 = [20240102, 20240103];
const D3 = [20240102, 20240103, 20240104];

// name → expected symbols (name, dates, high, low, close, volume), or raw
// options, or an error (line and reason pattern).
const accepted = [
  {
    file: 'plain.csv',
    symbols: [{ symbol: 'plain', dates: D3, high: [11, 12, 11.5], low: [9, 10, 10.5], close: [10, 11, 11.25], volume: [1000, 1100, 900] }],
  },
  {
    // Adjusted/raw close scales high, low and close; volume stays.
    file: 'adjusted.csv',
    symbols: [{ symbol: 'adjusted', dates: D3, high: [5.5, 6, 6], low: [4.5, 5, 5], close: [5, 5.5, 5.5], volume: [1000, 1100, 2400] }],
  },
  {
    file: 'adjusted.csv',
    raw: true,
    symbols: [{ symbol: 'adjusted', dates: D3, high: [11, 12, 6], low: [9, 10, 5], close: [10, 11, 5.5], volume: [1000, 1100, 2400] }],
  },
  { file: 'openint.txt', symbols: [{ symbol: 'openint', dates: D2, close: [10, 11] }] },
  { file: 'openinterest.csv', symbols: [{ symbol: 'openinterest', dates: D2, close: [10, 11] }] },
  // A ticker column names the symbol, whatever the file is called.
  { file: 'abc.us.txt', symbols: [{ symbol: 'ABC.US', dates: D2, high: [11, 12], volume: [1000, 1100] }] },
  {
    file: 'bulk_two_tickers.txt',
    symbols: [
      { symbol: 'AAA', dates: D2, close: [10, 11] },
      { symbol: 'BBB', dates: [20240102], close: [20] },
    ],
  },
  { file: 'unsorted.csv', symbols: [{ symbol: 'unsorted', dates: D3, close: [10, 11, 11.25], volume: [1000, 1100, 900] }] },
  { file: 'bom_crlf_spaces.csv', symbols: [{ symbol: 'bom_crlf_spaces', dates: D2, high: [11, 12], close: [10, 11] }] },
  { file: 'quoted.csv', symbols: [{ symbol: 'quoted', dates: D2, close: [10, 11] }] },
  { file: 'datetime.csv', symbols: [{ symbol: 'datetime', dates: D2, close: [10, 11] }] },
];

const refused = [
  { file: 'duplicate.csv', line: 4, reason: /^duplicate date 2024-01-02 \(also on line 2\)$/ },
  { file: 'bad_number.csv', line: 3, reason: /^non-numeric Close "n\/a"$/ },
  { file: 'empty_volume.csv', line: 3, reason: /^non-numeric Volume an empty field$/ },
  { file: 'bad_date.csv', line: 3, reason: /^bad date "2024-02-30"/ },
  { file: 'us_date.csv', line: 3, reason: /^bad date "01\/03\/2024"/ },
  { file: 'missing_column.csv', line: 1, reason: /^missing column Low$/ },
  { file: 'short_row.csv', line: 3, reason: /^expected 6 fields, found 3$/ },
  { file: 'empty.csv', line: 0, reason: /^empty file$/ },
  { file: 'header_only.csv', line: 0, reason: /^no data rows/ },
  { file: 'no_header.csv', line: 1, reason: /^no header row/ },
  { file: 'intraday.txt', line: 2, reason: /^not a daily bar/ },
  { file: 'unclosed_quote.csv', line: 3, reason: /^not readable as CSV/ },
  { file: 'does_not_exist.csv', line: 0, reason: /^cannot read: no such file$/ },
];

// Every case runs through both readers: the built-in scanner (used for
// files without quotes) and csv-parse for everything.
const PARSERS = ['auto', 'csv-parse'];

for (const parser of PARSERS) {
  for (const c of accepted) {
    test(`reads ${c.file}${c.raw ? ' with raw prices' : ''} (${parser})`, () => {
      const { symbols, rows } = readBarsFile(fixture(c.file), { raw: c.raw, parser });
      assert.equal(symbols.length, c.symbols.length);
      assert.equal(rows, c.symbols.reduce((n, s) => n + s.dates.length, 0));
      c.symbols.forEach((want, i) => {
        const got = symbols[i];
        assert.equal(got.symbol, want.symbol);
        assert.ok(got.dates instanceof Int32Array);
        for (const key of ['high', 'low', 'close', 'volume']) assert.ok(got[key] instanceof Float64Array, key);
        for (const key of ['dates', 'high', 'low', 'close', 'volume']) {
          if (want[key] !== undefined) assert.deepEqual([...got[key]], want[key], `${want.symbol} ${key}`);
        }
      });
    });
  }

  for (const c of refused) {
    test(`refuses ${c.file}: ${c.reason.source} (${parser})`, () => {
      let caught;
      try {
        readBarsFile(fixture(c.file), { parser });
      } catch (err) {
        caught = err;
      }
      assert.ok(caught instanceof InputError, `expected an InputError, got ${caught}`);
      assert.equal(caught.file, fixture(c.file));
      assert.equal(caught.line, c.line);
      assert.match(caught.reason, c.reason);
      assert.ok(caught.message.startsWith(fixture(c.file)));
    });
  }
}

test('the scanner converts numbers exactly as Number() does', () => {
  const samples = ['0', '-0', '+1', '12.5', '0.1', '.5', '5.', '123456789012345', '1234567890123456', '0.000001',
    '3.14159265358979', '1e3', '2.5E-2', ' 7.25 ', '0x10', 'Infinity', 'NaN', 'abc', '1.2.3', '-', '.', '1,5'];
  let seed = 7;
  for (let i = 0; i < 2000; i++) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    const digits = String(seed).padStart(10, '0');
    const cut = seed % 11;
    samples.push(`${digits.slice(0, cut)}.${digits.slice(cut)}`, `${seed % 100000}.${seed % 97}`);
  }
  for (const s of samples) {
    const want = s.trim() === '' || !Number.isFinite(Number(s)) ? NaN : Number(s);
    assert.ok(Object.is(numberAt(`,${s},`, 1, s.length + 1), want), `${JSON.stringify(s)} → ${want}`);
  }
});

test('the two readers agree on a generated file', () => {
  const { sampleCalendar, sampleSeries, sampleCsv } = require('../../lib/screen/sample.js');
  const text = sampleCsv(sampleSeries(5, 0, sampleCalendar({ bars: 400 })));
  const a = parseBars(text, { file: 'G.csv' });
  const b = parseBars(text, { file: 'G.csv', parser: 'csv-parse' });
  assert.deepEqual(a, b);
  assert.equal(a.rows, 400);
});

test('a duplicate date in a multi-ticker file names the ticker', () => {
  const text = '<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>\n'
    + 'AAA,D,20240102,000000,1,1,1,1,1,0\nBBB,D,20240102,000000,1,1,1,1,1,0\nAAA,D,20240102,000000,1,1,1,1,1,0\n';
  assert.throws(() => parseBars(text, { file: 'x.txt' }), { line: 4, reason: 'duplicate date 2024-01-02 for AAA (also on line 2)' });
});

test('the symbol is the file name without its last extension', () => {
  assert.equal(symbolFromPath('/data/AAPL.csv'), 'AAPL');
  assert.equal(symbolFromPath('aapl.us.txt'), 'aapl.us');
  assert.equal(symbolFromPath('BRK-B'), 'BRK-B');
  assert.equal(symbolFromPath('.hidden'), '.hidden');
});
