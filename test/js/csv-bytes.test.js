'use strict';
// The byte reader against csv-parse and against hostile sizes: random and
// damaged files give the same bars or the same error (line and reason)
// through both splitters; chunk edges fall anywhere in a line; a line
// longer than the limit is an error at that line, read in bounded memory.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { parseBars, readBarsFile } = require('../../lib/screen/csv.js');
const { fastRows, useFastRows } = require('../../lib/screen/fast-rows.js');
const { engine } = require('../../lib/engine.js');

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

// Number fields of every shape the fast path meets: lengths around its
// word size, points anywhere, digits up to and past 15.
// Damage is rare, so that most files are read to their end.
function numberText(next) {
  if (next() < 0.002) return DAMAGE[Math.floor(next() * DAMAGE.length)];
  const digits = 1 + Math.floor(next() * (next() < 0.05 ? 17 : 10));
  let t = '';
  for (let i = 0; i < digits; i++) t += String(Math.floor(next() * 10));
  if (next() < 0.7) {
    const at = Math.floor(next() * (digits + 1));
    t = `${t.slice(0, at)}${next() < 0.995 ? '.' : ','}${t.slice(at)}`;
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
        return numberText(next);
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
      const { readBarsFile } = require(${JSON.stringify(path.join(__dirname, '..', '..', 'lib', 'screen', 'csv.js'))});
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
  const { runTask } = require('../../lib/screen/task.js');
  const { defaultParams } = require('../../lib/index.js');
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
