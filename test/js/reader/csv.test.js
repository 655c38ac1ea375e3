'use strict';
// The daily-bar CSV reader over a table of small fixture files: every
// layout it accepts, and every way a file can be refused.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const { readBarsFile, parseBars, symbolFromFileName, numberAt, InputError } = require('../../../lib/screen/read/csv.js');

const dir = path.join(__dirname, '..', '..', 'fixtures', 'csv');
const fixture = (name) => path.join(dir, name);

const D2 = [20240102, 20240103];
const D3 = [20240102, 20240103, 20240104];

// name → expected symbols (name, dates, high, low, close, volume), or raw
// options, and the rows skipped ({ kind: [count, first line] }, none when
// absent; `rows` when repeated dates make it more than the bars); or an
// error (line and reason pattern).
const accepted = [
  {
    file: 'plain.csv',
    symbols: [{ symbol: 'PLAIN', dates: D3, high: [11, 12, 11.5], low: [9, 10, 10.5], close: [10, 11, 11.25], volume: [1000, 1100, 900] }],
  },
  {
    // Adjusted/raw close scales high, low and close; volume stays.
    file: 'adjusted.csv',
    symbols: [{ symbol: 'ADJUSTED', dates: D3, high: [5.5, 6, 6], low: [4.5, 5, 5], close: [5, 5.5, 5.5], volume: [1000, 1100, 2400] }],
  },
  {
    file: 'adjusted.csv',
    raw: true,
    symbols: [{ symbol: 'ADJUSTED', dates: D3, high: [11, 12, 6], low: [9, 10, 5], close: [10, 11, 5.5], volume: [1000, 1100, 2400] }],
  },
  { file: 'openint.txt', symbols: [{ symbol: 'OPENINT', dates: D2, close: [10, 11] }] },
  { file: 'openinterest.csv', symbols: [{ symbol: 'OPENINTEREST', dates: D2, close: [10, 11] }] },
  // A ticker column names the symbol, whatever the file is called (and a
  // market suffix is dropped).
  { file: 'abc.us.txt', symbols: [{ symbol: 'ABC', dates: D2, high: [11, 12], volume: [1000, 1100] }] },
  // An empty volume is not known: NaN, not an error.
  { file: 'empty_volume.csv', symbols: [{ symbol: 'EMPTY_VOLUME', dates: D2, close: [10, 11], volume: [1000, NaN] }] },
  {
    file: 'bulk_two_tickers.txt',
    symbols: [
      { symbol: 'AAA', dates: D2, close: [10, 11] },
      { symbol: 'BBB', dates: [20240102], close: [20] },
    ],
  },
  { file: 'unsorted.csv', symbols: [{ symbol: 'UNSORTED', dates: D3, close: [10, 11, 11.25], volume: [1000, 1100, 900] }] },
  // A date given again with the same values is the same bar.
  { file: 'duplicate.csv', rows: 3, symbols: [{ symbol: 'DUPLICATE', dates: D2, close: [10, 11] }] },
  // Some prices present and some missing: an incomplete bar, skipped and
  // counted.
  { file: 'yahoo_partial_null.csv', skipped: { incompleteBars: [1, 3] }, symbols: [{ symbol: 'YAHOO_PARTIAL_NULL', dates: [20240102], close: [10] }] },
  { file: 'bom_crlf_spaces.csv', symbols: [{ symbol: 'BOM_CRLF_SPACES', dates: D2, high: [11, 12], close: [10, 11] }] },
  { file: 'quoted.csv', symbols: [{ symbol: 'QUOTED', dates: D2, close: [10, 11] }] },
  { file: 'datetime.csv', symbols: [{ symbol: 'DATETIME', dates: D2, close: [10, 11] }] },
  // Real-world shapes. Yahoo writes null in every price of a day it has
  // no data for: a missing day, skipped and counted (open is scaled too).
  {
    file: 'yahoo_null_rows.csv',
    skipped: { missingDays: [1, 3] },
    symbols: [{ symbol: 'YAHOO_NULL_ROWS', dates: [20240102, 20240104], open: [5, 5], high: [5.5, 6], low: [4.5, 5], close: [5, 5.5], volume: [1000, 1100] }],
  },
  // Stooq names its files and tickers with a market suffix.
  { file: 'brk-b.us.txt', symbols: [{ symbol: 'BRK-B', dates: D2, close: [10, 11] }] },
  // Semicolons with decimal commas, points grouping thousands, dotted
  // day-first dates.
  {
    file: 'semicolon_decimal_comma.csv',
    symbols: [{ symbol: 'SEMICOLON_DECIMAL_COMMA', dates: D2, open: [10.5, 1035.5], high: [11.25, 1040.25], low: [9.75, 1030], close: [10.5, 1035.75], volume: [1000, 2000] }],
  },
  { file: 'tab.csv', symbols: [{ symbol: 'TAB', dates: D2, high: [11, 12], volume: [1000, 1100] }] },
  { file: 'thousands_quoted.csv', symbols: [{ symbol: 'THOUSANDS_QUOTED', dates: [20240102], open: [1035.5], high: [1040.25], low: [1030], close: [1035.75], volume: [12000] }] },
  // FX and indices come without volume: not known, NaN.
  { file: 'no_volume.csv', symbols: [{ symbol: 'NO_VOLUME', dates: D2, close: [1.1, 1.2], volume: [NaN, NaN] }] },
  { file: 'slashed_mdy.csv', options: { dateFormat: 'mdy' }, symbols: [{ symbol: 'SLASHED_MDY', dates: D2, close: [10, 11] }] },
  { file: 'slashed_mdy.csv', options: { dateFormat: 'dmy' }, symbols: [{ symbol: 'SLASHED_MDY', dates: [20240201, 20240301], close: [10, 11] }] },
  { file: 'cr_only.csv', symbols: [{ symbol: 'CR_ONLY', dates: D2, close: [10, 11] }] },
  // A .txt file that names no bar column is not bar data: ignored.
  { file: 'README.txt', ignored: true, symbols: [] },
  // The three header lines of Python download tools: fields, the ticker
  // (which names the symbol), then Date; some versions add Adj Close.
  {
    file: 'levels.csv',
    symbols: [{ symbol: 'AAPL', dates: D2, open: [187.15, 184.22], high: [188.44, 185.88], low: [183.89, 183.43], close: [185.64, 184.25], volume: [82488700, 58414500] }],
  },
  {
    file: 'levels_adj_close.csv',
    symbols: [{ symbol: 'AAPL', dates: D2, high: [5.5, 6], low: [4.5, 5], close: [5, 5.5], volume: [1000, 1100] }],
  },
  { file: 'levels_adj_close.csv', raw: true, symbols: [{ symbol: 'AAPL', dates: D2, high: [11, 12], close: [10, 11] }] },
];

const refused = [
  { file: 'bad_number.csv', line: 3, reason: /^non-numeric Close "n\/a"$/ },
  { file: 'bad_date.csv', line: 3, reason: /^unreadable date "2024-02-30": no such day$/ },
  { file: 'us_date.csv', line: 3, reason: /^ambiguous date "01\/03\/2024"/ },
  { file: 'missing_column.csv', line: 1, reason: /^missing column Low$/ },
  { file: 'short_row.csv', line: 3, reason: /^expected 6 fields, found 3$/ },
  { file: 'empty.csv', line: 0, reason: /^empty file$/ },
  { file: 'header_only.csv', line: 0, reason: /^no data rows/ },
  { file: 'no_header.csv', line: 1, reason: /^no header row/ },
  { file: 'intraday.txt', line: 2, reason: /^not a daily bar/ },
  { file: 'unclosed_quote.csv', line: 3, reason: /^not readable as CSV/ },
  { file: 'does_not_exist.csv', line: 0, reason: /^cannot read: no such file$/ },
  { file: 'slashed_mdy.csv', line: 2, reason: /^ambiguous date "01\/02\/2024": month or day first\? set --date-format mdy or dmy \(option dateFormat\)$/ },
  // Numbers are decimal only; volumes are not negative; a bar after
  // tomorrow is a typo.
  { file: 'hex_number.csv', line: 3, reason: /^non-numeric Close "0x1F"$/ },
  { file: 'infinity.csv', line: 3, reason: /^non-numeric Close "Infinity"$/ },
  { file: 'negative_volume.csv', line: 3, reason: /^negative Volume "-5"$/ },
  { file: 'future_date.csv', line: 3, reason: /^date 2112-08-30 is in the future/ },
  { file: 'levels_two_tickers.csv', line: 2, reason: /^2 tickers side by side \(AAPL, MSFT\): download one ticker per file$/ },
];

// The rows a result skipped: { kind: [count, first line] }.
function skippedOf(r) {
  const out = {};
  for (const kind of ['missingDays', 'repeatedDates', 'incompleteBars']) {
    assert.equal(typeof r[kind], 'number', kind);
    if (r[kind] > 0) out[kind] = [r[kind], r.firstSkipped[kind]];
  }
  return out;
}

// Every case runs through both readers: the built-in scanner (used for
// files without quotes) and csv-parse for everything.
const PARSERS = ['auto', 'csv-parse'];

for (const parser of PARSERS) {
  for (const c of accepted) {
    const how = [c.raw ? ' with raw prices' : '', c.options ? ` with ${JSON.stringify(c.options)}` : ''].join('');
    test(`reads ${c.file}${how} (${parser})`, () => {
      const r = readBarsFile(fixture(c.file), { raw: c.raw, parser, ...c.options });
      const { symbols, rows, ignored } = r;
      assert.equal(Boolean(ignored), Boolean(c.ignored));
      assert.deepEqual(skippedOf(r), c.skipped || {});
      assert.equal(symbols.length, c.symbols.length);
      assert.equal(rows, c.rows ?? c.symbols.reduce((n, s) => n + s.dates.length, 0));
      c.symbols.forEach((want, i) => {
        const got = symbols[i];
        assert.equal(got.symbol, want.symbol);
        assert.ok(got.dates instanceof Int32Array);
        for (const key of ['high', 'low', 'close', 'volume']) assert.ok(got[key] instanceof Float64Array, key);
        for (const key of ['dates', 'open', 'high', 'low', 'close', 'volume']) {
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

test('the scanner converts decimal numbers exactly as Number() does, and nothing else', () => {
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
    const decimal = /^ *[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)? *$/.test(s);
    const want = !decimal || !Number.isFinite(Number(s)) ? NaN : Number(s);
    assert.ok(Object.is(numberAt(Buffer.from(`,${s},`), 1, s.length + 1, false), want), `${JSON.stringify(s)} → ${want}`);
  }
});

test('the two readers agree on a generated file', () => {
  const { sampleCalendar, sampleSeries, sampleCsv } = require('../../../lib/screen/inputs/sample.js');
  const text = sampleCsv(sampleSeries(5, 0, sampleCalendar({ bars: 400 })));
  const a = parseBars(text, { file: 'G.csv' });
  const b = parseBars(text, { file: 'G.csv', parser: 'csv-parse' });
  assert.deepEqual(a, b);
  assert.equal(a.rows, 400);
});

test('the symbol is the file name without its last extension, upper-cased, market suffix dropped', () => {
  assert.equal(symbolFromFileName('/data/AAPL.csv'), 'AAPL');
  assert.equal(symbolFromFileName('aapl.us.txt'), 'AAPL');
  assert.equal(symbolFromFileName('brk-b.us.txt'), 'BRK-B');
  assert.equal(symbolFromFileName('BRK.B.csv'), 'BRK.B');
  assert.equal(symbolFromFileName('BRK-B'), 'BRK-B');
});

// ---- One file text read every way: the byte reader with and without the
// compiled module's fast path, and csv-parse. All three must agree.

const { useFastRows } = require('../../../lib/screen/read/fast-rows.js');

function outcome(text, options) {
  try {
    const r = parseBars(text, { file: 'F.csv', ...options });
    return {
      symbols: r.symbols.map((s) => ({ symbol: s.symbol, dates: [...s.dates], close: [...s.close] })),
      rows: r.rows,
      skipped: skippedOf(r),
      ...(r.ignored ? { ignored: true } : {}),
    };
  } catch (err) {
    if (!(err instanceof InputError)) throw err;
    return { line: err.line, reason: err.reason };
  }
}

function readEveryWay(text, options = {}) {
  const a = outcome(text, options);
  assert.deepEqual(outcome(text, { ...options, parser: 'csv-parse' }), a, 'csv-parse');
  useFastRows(false);
  try {
    assert.deepEqual(outcome(text, options), a, 'without the fast path');
  } finally {
    useFastRows(true);
  }
  return a;
}

test('dates: year first always, year last in the order --date-format gives, two-digit years never', () => {
  const AMBIGUOUS = /^ambiguous date "[^"]*": month or day first\? set --date-format mdy or dmy \(option dateFormat\)$/;
  const UNREADABLE = /^unreadable date "[^"]*"; dates must be YYYY-MM-DD, YYYYMMDD, or with the year last \(M\/D\/YYYY, D\.M\.YYYY …\) given --date-format mdy or dmy \(option dateFormat\)$/;
  const TWO_DIGITS = /^unreadable date "[^"]*": a two-digit year is not given a century; write years with four digits$/;
  // [date as written, dateFormat, the day read or why not]
  const cases = [
    ['2025-01-02', undefined, 20250102],
    ['2025/01/02', 'mdy', 20250102],
    ['2025.01.02', 'dmy', 20250102],
    ['20250102', 'dmy', 20250102],
    ['2025-01-02T16:00:00Z', undefined, 20250102],
    ['2025-01-02 00:00:00+00:00', undefined, 20250102],
    // How spreadsheets write US dates: one or two digits, any separator.
    ['1/2/2025', 'mdy', 20250102],
    ['1/2/2025', 'dmy', 20250201],
    ['01/02/2025', 'mdy', 20250102],
    ['12/31/2025', 'mdy', 20251231],
    ['1-2-2025', 'mdy', 20250102],
    ['1.2.2025', 'mdy', 20250102],
    ['31.12.2025', 'dmy', 20251231],
    ['2.1.2025', undefined, 20250102], // dotted: day first without a format
    ['1/2/2025 9:30', 'mdy', 20250102],
    [' 1/2/2025 ', 'mdy', 20250102],
    // Slashed or dashed day and month first needs the order stated.
    ['1/2/2025', undefined, AMBIGUOUS],
    ['01-02-2025', undefined, AMBIGUOUS],
    ['13/01/2025', undefined, AMBIGUOUS],
    ['1/2/25', 'mdy', TWO_DIGITS],
    ['1.2.25', undefined, TWO_DIGITS],
    ['13/45/2025', 'mdy', /^unreadable date "13\/45\/2025": no such day read month first \(--date-format mdy\)$/],
    ['13/01/2025', 'mdy', /^unreadable date "13\/01\/2025": no such day read month first \(--date-format mdy\)$/],
    ['31/02/2025', 'dmy', /^unreadable date "31\/02\/2025": no such day read day first \(--date-format dmy\)$/],
    ['31.02.2025', undefined, /^unreadable date "31\.02\.2025": no such day read day first \(dotted dates are day first without --date-format\)$/],
    ['2025-02-30', 'mdy', /^unreadable date "2025-02-30": no such day$/],
    ['20250230', undefined, /^unreadable date "20250230": no such day$/],
    ['1/2/2025', 'ymd', UNREADABLE],
    ['2025-1-2', undefined, UNREADABLE],
    ['1/2-2025', 'mdy', UNREADABLE],
    ['123/4/2025', 'mdy', UNREADABLE],
    ['1/2/20251', 'mdy', UNREADABLE],
    ['Jan 2, 2025', 'mdy', UNREADABLE],
    ['', 'mdy', /^unreadable date an empty field; dates must be/],
  ];
  for (const [date, dateFormat, want] of cases) {
    // The date twice, so that a line of the fast path and a line handed
    // back both meet it.
    const cell = date.includes(',') ? `"${date}"` : date;
    const text = `Date,High,Low,Close\n2024-12-30,2,1,1.5\n${cell},2,1,1.5\n`;
    const got = readEveryWay(text, { dateFormat });
    const what = `${JSON.stringify(date)} with ${dateFormat}`;
    if (typeof want === 'number') {
      assert.deepEqual(got.symbols?.[0]?.dates, [20241230, want], `${what}: ${got.reason}`);
    } else {
      assert.equal(got.line, 3, what);
      assert.match(got.reason ?? '', want, what);
    }
  }
});

test('a file that is not a text table is refused for what it is, from its first bytes', () => {
  const bytes = (...parts) => Buffer.concat(parts.map((p) => (typeof p === 'string' ? Buffer.from(p, 'latin1') : Buffer.from(p))));
  const HEADER = 'Date,High,Low,Close\n2024-01-02,2,1,1.5\n';
  const WORKBOOK = /^a zip-based spreadsheet workbook \(\.xlsx or \.ods\), not a CSV file: save it as CSV$/;
  const UTF16 = /^UTF-16 text: save it as UTF-8 CSV$/;
  const BINARY = /^binary data \(NUL bytes\), not a CSV file$/;
  // [what, file name, bytes, the reason (line 0), or 'ignored']
  const cases = [
    ['an .xlsx workbook', 'A.csv', bytes('PK\x03\x04\x14\x00\x06\x00\x08\x00', '[Content_Types].xml'), WORKBOOK],
    ['an .ods workbook', 'A.csv', bytes('PK\x03\x04\n\x00\x00\x00\x00\x00mimetypeapplication/vnd.oasis.opendocument.spreadsheet'), WORKBOOK],
    ['an .xls workbook', 'A.csv', bytes([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0, 0, 0]), /^an old Excel workbook \(\.xls\), not a CSV file: save it as CSV$/],
    ['a saved web page', 'A.csv', bytes([0xef, 0xbb, 0xbf], ' \r\n<!DOCTYPE html>\n<html><body>Date,High</body></html>\n'), /^a saved web page \(HTML\), not a CSV file: download the prices as CSV$/],
    ['a web page without a doctype', 'A.csv', bytes('<HTML lang="en">\n'), /^a saved web page/],
    ['UTF-16 with a byte-order mark', 'A.csv', bytes([0xff, 0xfe], Buffer.from(HEADER, 'utf16le')), UTF16],
    ['big-endian UTF-16', 'A.csv', bytes([0xfe, 0xff], Buffer.from(HEADER, 'utf16le').swap16()), UTF16],
    ['UTF-16 without a mark', 'A.csv', Buffer.from(HEADER, 'utf16le'), UTF16],
    ['gzip data', 'A.csv', bytes([0x1f, 0x8b, 0x08, 0x00, 0, 0, 0, 0, 0, 3]), BINARY],
    ['a NUL in the first line', 'A.csv', bytes('Date,High\x00,Low,Close\n2024-01-02,2,1,1.5\n'), BINARY],
    // NUL bytes after a header that names bar columns: damage in a bar
    // file, refused at its line.
    ['NUL bytes in a row', 'A.csv', bytes(HEADER, '\x00\x00,1,1,1\n'), { line: 3, reason: /^unreadable date "\\u0000\\u0000"; dates must be/ }],
    // A .txt file that is not text is not bar data, unless it is UTF-16
    // text whose first line names bar columns.
    ['a .txt workbook', 'A.txt', bytes('PK\x03\x04\x14\x00'), 'ignored'],
    ['a UTF-16 .txt note', 'A.txt', bytes([0xff, 0xfe], Buffer.from('Read me\r\n', 'utf16le')), 'ignored'],
    ['a UTF-16 .txt of bars', 'A.txt', bytes([0xff, 0xfe], Buffer.from(HEADER, 'utf16le')), UTF16],
  ];
  for (const [what, file, text, want] of cases) {
    const got = readEveryWay(text, { file });
    if (want === 'ignored') {
      assert.deepEqual(got, { symbols: [], rows: 0, skipped: {}, ignored: true }, what);
    } else {
      const { line = 0, reason = want } = want instanceof RegExp ? {} : want;
      assert.equal(got.line, line, `${what}: ${got.reason}`);
      assert.match(got.reason, reason, what);
    }
  }
});

test('imperfect rows: repeated dates keep the first row, absent prices skip theirs, each counted with its first line', () => {
  const H = 'Date,Open,High,Low,Close,Volume\n';
  // [what, text, options, { symbol: [dates, closes] } and skipped, or an
  // error]
  const cases = [
    ['the same row twice is one bar', `${H}2024-01-02,1,2,1,10,5\n2024-01-03,1,2,1,11,5\n2024-01-02,1,2,1,10,5\n`, {},
      { F: [[20240102, 20240103], [10, 11]], rows: 3, skipped: {} }],
    ['a date again with other values: the first row is kept', `${H}2024-01-02,1,2,1,10,5\n2024-01-03,1,2,1,11,5\n2024-01-02,1,2,1,12,5\n`, {},
      { F: [[20240102, 20240103], [10, 11]], rows: 3, skipped: { repeatedDates: [1, 4] } }],
    ['newest first, the first in the file is kept', `${H}2024-01-03,1,2,1,11,5\n2024-01-02,1,2,1,10,5\n2024-01-02,1,2,1,12,5\n`, {},
      { F: [[20240102, 20240103], [10, 11]], rows: 3, skipped: { repeatedDates: [1, 4] } }],
    ['only the rows that differ are counted', `${H}2024-01-02,1,2,1,10,5\n2024-01-02,1,2,1,10,5\n2024-01-02,1,2,1,12,5\n2024-01-02,1,2,1,10,6\n2024-01-02,1,2,1,10,5\n`, {},
      { F: [[20240102], [10]], rows: 5, skipped: { repeatedDates: [2, 4] } }],
    ['an unknown volume is the same as an unknown volume', `${H}2024-01-02,1,2,1,10,\n2024-01-02,1,2,1,10,null\n`, {},
      { F: [[20240102], [10]], rows: 2, skipped: {} }],
    ['each ticker has its own dates', 'Symbol,Date,High,Low,Close\nAAA,2024-01-02,2,1,10\nBBB,2024-01-02,2,1,20\nAAA,2024-01-02,2,1,11\nBBB,2024-01-03,2,1,21\n', {},
      { AAA: [[20240102], [10]], BBB: [[20240102, 20240103], [20, 21]], rows: 4, skipped: { repeatedDates: [1, 4] } }],
    ['high, low or close empty or null: an incomplete bar', `${H}2024-01-02,1,2,1,10,5\n2024-01-03,1,,1,11,5\n2024-01-04,1,2,null,11,5\n2024-01-05,1,2,1, NULL ,5\n2024-01-08,1,2,1,12,\n`, {},
      { F: [[20240102, 20240108], [10, 12]], rows: 2, skipped: { incompleteBars: [3, 3] } }],
    ['high, low and close all absent: a missing day, whatever the open', `${H}2024-01-02,1,2,1,10,5\n2024-01-03,1,null,null,null,5\n2024-01-04,,,,,\n`, {},
      { F: [[20240102], [10]], rows: 1, skipped: { missingDays: [2, 3] } }],
    ['an incomplete bar is no first row for its date', `${H}2024-01-02,1,,1,10,5\n2024-01-02,1,2,1,12,5\n`, {},
      { F: [[20240102], [12]], rows: 1, skipped: { incompleteBars: [1, 2] } }],
    ['an absent adjusted close leaves the adjusted bar unknown', 'Date,High,Low,Close,Adj Close\n2024-01-02,2,1,10,5\n2024-01-03,2,1,10,\n', {},
      { F: [[20240102], [5]], rows: 1, skipped: { incompleteBars: [1, 3] } }],
    ['raw prices do not need it', 'Date,High,Low,Close,Adj Close\n2024-01-02,2,1,10,5\n2024-01-03,2,1,11,\n', { raw: true },
      { F: [[20240102, 20240103], [10, 11]], rows: 2, skipped: {} }],
    // What is written but is no number is still an error at its line.
    ['a price that is no number', `${H}2024-01-02,1,n/a,,10,5\n`, {}, { line: 2, reason: 'non-numeric High "n/a"' }],
    ['an adjusted close that is no number', 'Date,High,Low,Close,Adj Close\n2024-01-02,2,1,10,x\n', { raw: true },
      { line: 2, reason: 'non-numeric Adj Close "x"' }],
    ['every row skipped', `${H}2024-01-02,1,,,,5\n2024-01-03,1,2,,1,5\n`, {},
      { line: 0, reason: 'no bars: every row was skipped (1 missing day, 1 incomplete bar)' }],
  ];
  for (const [what, text, options, want] of cases) {
    const got = readEveryWay(text, options);
    if (want.reason) {
      assert.deepEqual(got, { line: want.line, reason: want.reason }, what);
      continue;
    }
    const bars = {};
    for (const s of got.symbols ?? []) bars[s.symbol] = [s.dates, s.close];
    const { rows, skipped, ...symbols } = want;
    assert.deepEqual({ bars, rows: got.rows, skipped: got.skipped }, { bars: symbols, rows, skipped }, `${what}: ${got.reason}`);
  }
});
