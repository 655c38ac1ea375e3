'use strict';
// The byte reader against csv-parse and against hostile sizes: random and
// damaged files give the same bars or the same error (line and reason)
// through both splitters; chunk edges fall anywhere in a line; a line
// longer than the limit is an error at that line, read in bounded memory.

// The screens' caches go to a temporary folder, not the user's.
require('../support/cache-dir');

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { parseBars, readBarsFile } = require('../../../lib/screen/read/csv.js');
const { fastRows, useFastRows } = require('../../../lib/screen/read/fast-rows.js');
const { engine } = require('../../../lib/engine.js');

function outcome(text, parser) {
  try {
    const r = parseBars(text, { file: 'F.csv', parser });
    return {
      symbols: r.symbols, rows: r.rows, ignored: Boolean(r.ignored),
      skipped: [r.missingDays, r.repeatedDates, r.incompleteBars, r.firstSkipped],
    };
  } catch (err) {
    if (err.name !== 'InputError') throw err;
    return { line: err.line, reason: err.reason };
  }
}

// The outcome without the compiled module's fast path: every line through
// the JavaScript row reader.
function outcomeWithoutFastPath(text) {
  useFastRows(false);
  try {
    return outcome(text, 'auto');
  } finally {
    useFastRows(true);
  }
}

// The byte reader (with and without the fast path) and csv-parse give the
// same bars or the same error.
function agree(text, what) {
  const a = outcome(text, 'auto');
  const b = outcome(text, 'csv-parse');
  assert.deepEqual(a, b, `${what}: ${JSON.stringify(text.slice(0, 300))}`);
  assert.deepEqual(a, outcomeWithoutFastPath(text), `${what} without the fast path: ${JSON.stringify(text.slice(0, 300))}`);
  return a;
}

// A small deterministic generator, so that a failure can be replayed.
function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

const HEADERS = [
  'Date,Open,High,Low,Close,Volume',
  'Date,Open,High,Low,Close,Adj Close,Volume',
  'Symbol,Date,Open,High,Low,Close,Volume',
  'Date;Open;High;Low;Close;Volume',
  'Date\tHigh\tLow\tClose',
];
const DAMAGE = ['', ' ', 'null', 'NULL', '-', '.', '1.', '.5', '+3', '-0', '1e3', '0x1F', '0b1', 'Infinity', 'abc',
  '12345678901234567', '1,5', '1.000,5', '2024-13-01', '2024-02-30', '20240230', '31.12.2023', '12/31/2023', '9999-01-01', '-5'];

function randomFile(next) {
  const header = HEADERS[Math.floor(next() * HEADERS.length)];
  const d = header.includes(';') ? ';' : header.includes('\t') ? '\t' : ',';
  const width = header.split(d).length;
  const ends = ['\n', '\r\n', '\r'];
  const eol = ends[Math.floor(next() * 3)];
  const lines = [header];
  const rows = 1 + Math.floor(next() * 12);
  for (let i = 0; i < rows; i++) {
    const day = 1 + Math.floor(next() * 28);
    const fields = [];
    for (let k = 0; k < width; k++) {
      const name = header.split(d)[k];
      if (name === 'Date') fields.push(`2023-0${1 + Math.floor(next() * 9)}-${String(day).padStart(2, '0')}`);
      else if (name === 'Symbol') fields.push(['AAA', 'bbb.us', 'CCC'][Math.floor(next() * 3)]);
      else fields.push((next() * 1000).toFixed(Math.floor(next() * 5)));
    }
    if (next() < 0.3) fields[Math.floor(next() * width)] = DAMAGE[Math.floor(next() * DAMAGE.length)];
    if (next() < 0.05) fields.pop();
    if (next() < 0.05) fields.push(next() < 0.5 ? '' : '7');
    lines.push(next() < 0.05 ? '' : fields.join(d));
  }
  let text = lines.join(eol) + (next() < 0.7 ? eol : '');
  if (next() < 0.1) text = text.slice(0, Math.floor(next() * text.length));
  return text;
}

test('with the native engine the fast path is there, so that the agreement below compares two readers', () => {
  const plan = { width: 6, needed: 6, delimiter: 44, decimalComma: false, adjusted: false, latestDay: 20991231 };
  assert.equal(fastRows(plan) !== null, engine === 'native');
});

test('the byte reader and csv-parse agree on random and damaged files', () => {
  const next = rng(20240613);
  const seen = new Set();
  for (let i = 0; i < 600; i++) {
    const r = agree(randomFile(next), `file ${i}`);
    seen.add(r.reason === undefined ? 'read' : r.reason.replace(/["(].*$/, ''));
    if (r.skipped && r.skipped[1] > 0) seen.add('repeated dates');
    if (r.skipped && r.skipped[2] > 0) seen.add('incomplete bars');
  }
  // The generator reaches good files, rows skipped, and a spread of
  // refusals.
  for (const kind of ['read', 'repeated dates', 'incomplete bars']) assert.ok(seen.has(kind), kind);
  assert.ok(seen.size >= 8, [...seen].join(' | '));
});

// Number styles. Every file below is read the same by the byte reader
// (with and without the fast path) and by csv-parse (agree), and its
// numbers as the file writes them: with a decimal point, or with a decimal
// comma and points or spaces grouping thousands, whatever the delimiter.
// Two bars per file: one below 1000, one above, so that grouped styles
// group.
const STYLE_BARS = [[78.123456, 76.5, 77.46], [1040.25, 1030, 1035.5]];
// Writes v with `decimals` decimals in a style.
function writeNumber(v, decimals, { point = '.', group = '' }) {
  const [whole, fraction] = v.toFixed(decimals).split('.');
  const grouped = group === '' ? whole : whole.replace(/\B(?=(\d{3})+$)/g, group);
  return fraction === undefined ? grouped : `${grouped}${point}${fraction}`;
}
const NUMBER_STYLES = {
  point: { point: '.' },
  'point, commas grouping': { point: '.', group: ',' },
  comma: { point: ',' },
  'comma, points grouping': { point: ',', group: '.' },
  'comma, spaces grouping': { point: ',', group: ' ' },
};
// A file of Date, High, Low, Close rows, fields that hold the delimiter
// quoted.
function styledFile(d, rows) {
  const cell = (t) => (t.includes(d) ? `"${t}"` : t);
  const lines = [['Date', 'High', 'Low', 'Close'].join(d)];
  rows.forEach((fields, i) => lines.push([`2024-03-0${i + 4}`, ...fields].map(cell).join(d)));
  return `${lines.join('\n')}\n`;
}

test('each file is read in its own number style, with any delimiter and 0 to 6 decimals', () => {
  for (const d of ['\t', ';', ',']) {
    for (const [styleName, style] of Object.entries(NUMBER_STYLES)) {
      for (let decimals = 0; decimals <= 6; decimals++) {
        // Whole numbers grouped by points show no decimal comma: such a file
        // reads as decimal points (below).
        if (decimals === 0 && style.group === '.') continue;
        const text = styledFile(d, STYLE_BARS.map((bar) => bar.map((v) => writeNumber(v, decimals, style))));
        const what = `${JSON.stringify(d)} ${styleName}, ${decimals} decimals`;
        const r = agree(text, what);
        assert.equal(r.reason, undefined, `${what}: ${r.reason}`);
        const s = r.symbols[0];
        STYLE_BARS.forEach((bar, i) => {
          assert.deepEqual([s.high[i], s.low[i], s.close[i]], bar.map((v) => Number(v.toFixed(decimals))), `${what}: ${text}`);
        });
      }
    }
  }
});

test('a value that reads both ways takes the style the rest of the file shows; a file with both styles is refused', () => {
  const cases = [
    // 77.460 is 77.46 in a file of decimal points (or of no commas at all),
    // and 77460 in a file of decimal commas.
    { d: '\t', rows: [['77.9', '76.8', '77.460'], ['79.66', '78.01', '78.874']], close: [77.46, 78.874] },
    { d: '\t', rows: [['78', '77', '77.460']], close: [77.46] },
    { d: ';', rows: [['77,9', '76,8', '77.460'], ['79,66', '78,01', '78,874']], close: [77460, 78.874] },
    { d: ',', rows: [['77,9', '76,8', '77.460']], close: [77460] },
    // The evidence may come late: the rows before it are read again.
    { d: ';', rows: [['78', '77', '77.460'], ['78', '77', '1.035'], ['79', '78', '78,5']], close: [77460, 1035, 78.5] },
    // 1,035 is 1035 beside decimal points, 1.035 beside decimal commas.
    { d: '\t', rows: [['1,040.25', '1,030', '1,035']], close: [1035] },
    { d: ';', rows: [['1,1', '1', '1,035']], close: [1.035] },
    // A thousands group never starts with 0: 0,500 is a decimal comma,
    // 0.500 a decimal point.
    { d: '\t', rows: [['1', '0', '0,500'], ['1', '0', '0.500']], line: 3, reason: 'Close "0.500" has a decimal point, but line 2 has a decimal comma (Close "0,500")' },
    { d: '\t', rows: [['1', '0', '0,500'], ['1', '0', '1.035']], close: [0.5, 1035] },
    // A file whose every value reads both ways says nothing else: it is read
    // with a decimal point.
    { d: '\t', rows: [['77,900', '76,800', '77,460']], close: [77460] },
    { d: ';', rows: [['1.040', '1.030', '1.036']], close: [1.036] },
    // Both styles: refused at the line that breaks the style of the lines
    // before it, naming the other.
    { d: '\t', rows: [['77.9', '76.8', '77.46'], ['79', '78', '78.874'], ['79,66', '78', '79']], line: 4, reason: 'High "79,66" has a decimal comma, but line 2 has a decimal point (High "77.9")' },
    { d: ';', rows: [['77,9', '76,8', '77,46'], ['79', '78', '78.874'], ['79', '78', '78.87']], line: 4, reason: 'Close "78.87" has a decimal point, but line 2 has a decimal comma (High "77,9")' },
    { d: ',', rows: [['1,040.25', '1,030', '1,035'], ['1 040,25', '1 030', '1 035,5']], line: 3, reason: 'High "1 040,25" has a decimal comma, but line 2 has a decimal point (High "1,040.25")' },
    { d: ';', rows: [['78', '77.5', '77,5']], line: 2, reason: 'Low "77.5" has a decimal point, but Close "77,5" on the same line has a decimal comma' },
  ];
  for (const c of cases) {
    const text = styledFile(c.d, c.rows);
    const r = agree(text, JSON.stringify(text));
    if (c.close) {
      assert.equal(r.reason, undefined, `${JSON.stringify(text)}: ${r.reason}`);
      assert.deepEqual([...r.symbols[0].close], c.close, JSON.stringify(text));
    } else {
      assert.equal(r.line, c.line, JSON.stringify(text));
      assert.equal(r.reason, `${c.reason}; write every number of the file with the same decimal separator`);
    }
  }
});

// Number fields of every shape the fast path meets: lengths around its
// word size, points anywhere, digits up to and past 15; a comma instead of
// the point in a share `odd` of them.
// Damage is rare, so that most files are read to their end.
function numberText(next, odd) {
  if (next() < 0.002) return DAMAGE[Math.floor(next() * DAMAGE.length)];
  const digits = 1 + Math.floor(next() * (next() < 0.05 ? 17 : 10));
  let t = '';
  for (let i = 0; i < digits; i++) t += String(Math.floor(next() * 10));
  if (next() < 0.7) {
    const at = Math.floor(next() * (digits + 1));
    t = `${t.slice(0, at)}${next() < odd ? ',' : '.'}${t.slice(at)}`;
  }
  return t;
}

test('the fast path reads long files line for line as the JavaScript reader does', () => {
  // Lines of every length around the fast path's 64-byte word window, in
  // files long enough that most lines take that path.
  const next = rng(99);
  const layouts = [
    ['Date,Open,High,Low,Close,Volume', ','],
    ['Date,Open,High,Low,Close,Adj Close,Volume', ','],
    ['Symbol,Date,Open,High,Low,Close,Volume', ','],
    ['<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>', ','],
    ['Date;Open;High;Low;Close;Volume', ';'],
    ['Date\tHigh\tLow\tClose\tNote', '\t'],
  ];
  const seen = new Set();
  for (let f = 0; f < 120; f++) {
    const [header, d] = layouts[f % layouts.length];
    const names = header.split(d);
    const eol = ['\n', '\r\n', '\r'][Math.floor(next() * 3)];
    // Every other file that can is written with decimal commas, which the
    // fast path then reads; one in four has the other separator here and
    // there (a comma splits a field of a comma-separated file; elsewhere it
    // makes a file of mixed styles).
    const commas = d !== ',' && f % 12 >= 6;
    const odd = f % 4 === 3 ? 0.005 : 0;
    const styled = (t) => (commas ? t.replace(/[.,]/g, (c) => (c === '.' ? ',' : '.')) : t);
    const lines = [header];
    let day = Date.UTC(2001, 0, 1);
    for (let i = 0; i < 150; i++) {
      day += 86400000 * (1 + Math.floor(next() * 3));
      const iso = new Date(day).toISOString().slice(0, 10);
      const fields = names.map((name) => {
        if (/date/i.test(name)) return name.startsWith('<') || next() < 0.2 ? iso.replace(/-/g, '') : iso;
        if (/ticker|symbol/i.test(name)) return next() < 0.97 ? 'AAA' : 'BBB';
        if (/per/i.test(name)) return next() < 0.999 ? 'D' : 'W';
        if (/time|openint|note/i.test(name)) return 'x'.repeat(Math.floor(next() * 40));
        return styled(numberText(next, odd));
      });
      lines.push(fields.join(d));
    }
    const text = lines.join(eol) + eol;
    const r = agree(text, `long file ${f}`);
    seen.add(r.reason === undefined ? 'read' : r.reason.replace(/["(].*$/, ''));
  }
  assert.ok(seen.has('read'));
  assert.ok(seen.size >= 3, [...seen].join(' | '));
});

test('lines cut by chunk edges read the same as csv-parse reads them', () => {
  // Over two chunks of rows with mixed line ends and a quote-free body.
  const lines = ['Date,Open,High,Low,Close,Volume'];
  const next = rng(7);
  let day = Date.UTC(1850, 0, 1);
  while (lines.length < 55000) {
    const d = new Date(day).toISOString().slice(0, 10);
    lines.push(`${d},${(next() * 100).toFixed(2)},${(next() * 100).toFixed(3)},${(next() * 100).toFixed(1)},${(next() * 100).toFixed(4)},${Math.floor(next() * 1e6)}`);
    day += 86400000;
  }
  const eols = ['\n', '\r\n', '\r'];
  const text = lines.map((l, i) => l + eols[i % 3]).join('');
  assert.ok(text.length > 2 * 1024 * 1024);
  const r = agree(text, 'mixed line ends');
  assert.equal(r.rows, 54999);
});

function withTempFile(bytesOrSize, fn) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-bytes-'));
  const file = path.join(dir, 'BIG.csv');
  try {
    if (typeof bytesOrSize === 'number') fs.writeFileSync(file, '');
    else fs.writeFileSync(file, bytesOrSize);
    return fn(file);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

test('a line over 64 KiB is an error at that line, through both splitters', () => {
  const long = `2024-01-03,${'1'.repeat(70 * 1024)},1,1,1,1`;
  for (const [text, line] of [
    [`Date,Open,High,Low,Close,Volume\n2024-01-02,1,1,1,1,1\n${long}\n2024-01-04,1,1,1,1,1\n`, 3],
    [`${'x'.repeat(70 * 1024)}\n2024-01-02,1,1,1,1,1\n`, 1],
    [`Date,Open,High,Low,Close,Volume\n"2024-01-02",1,1,1,1,1\n${long}\n`, 3],
  ]) {
    withTempFile(text, (file) => {
      for (const parser of ['auto', 'csv-parse']) {
        assert.throws(() => readBarsFile(file, { parser }), (err) => err.line === line && /longer than 64 KiB/.test(err.reason), `${parser} line ${line}`);
      }
    });
  }
});

test('endless or huge input without line ends is refused in bounded memory', () => {
  // A sparse file of 2 GiB of zero bytes after a good header and row, read
  // in a child process whose heap is small: the reader stops at line 3
  // after 64 KiB, and never holds the file.
  withTempFile(0, (file) => {
    fs.writeFileSync(file, 'Date,Open,High,Low,Close,Volume\n2024-01-02,1,1,1,1,1\n');
    fs.truncateSync(file, 2 * 1024 * 1024 * 1024);
    const script = `
      const { readBarsFile } = require(${JSON.stringify(path.join(__dirname, '..', '..', '..', 'lib', 'screen', 'read', 'csv.js'))});
      let out;
      try { readBarsFile(process.argv[1]); out = 'read'; } catch (err) { out = err.line + ' ' + err.reason; }
      console.log(JSON.stringify({ out, rssMb: process.resourceUsage().maxRSS / 1024 }));`;
    const r = spawnSync(process.execPath, ['--max-old-space-size=64', '-e', script, file], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    const { out, rssMb } = JSON.parse(r.stdout);
    assert.equal(out, '3 line longer than 64 KiB');
    // The sanitizer runtime's shadow memory and quarantine add their own
    // share; the bound still shows that the 2 GiB are never held.
    const limitMb = process.env.VELMORANT_ASAN_RUNTIME ? 768 : 256;
    assert.ok(rssMb < limitMb, `peak RSS ${rssMb} MB (limit ${limitMb} MB)`);
  });
  // A device is not a regular file: refused by name, never read.
  if (fs.existsSync('/dev/zero')) {
    assert.throws(() => readBarsFile('/dev/zero'), { line: 0, reason: 'cannot read: not a regular file' });
  }
});

test('files of varied lengths read one after another reuse arrays without mixing them up', () => {
  // A worker hands each file's arrays on to the next file; every column of
  // every file must still have exactly that file's bars.
  const { runTask } = require('../../../lib/screen/run/task.js');
  const { defaultParams } = require('../../../lib/index.js');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-lengths-'));
  try {
    let seed = 1;
    for (let f = 0; f < 60; f++) {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      const n = 1 + Math.floor((seed / 2147483648) * 3000);
      const lines = ['Date,Open,High,Low,Close,Volume'];
      for (let i = 0, t = Date.UTC(1990, 0, 1); i < n; i++, t += 86400000) lines.push(`${new Date(t).toISOString().slice(0, 10)},1,2,1,1.5,10`);
      const file = path.join(dir, `F${f}.csv`);
      fs.writeFileSync(file, `${lines.join('\n')}\n`);
      const r = runTask({ id: f, kind: 'file', file }, { params: defaultParams() });
      assert.equal(r.error, null, `file ${f}`);
      assert.equal(r.rows, n);
      assert.equal(r.pack.names.length, 1);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
