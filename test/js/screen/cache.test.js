'use strict';
// The screen's cache: whatever was done to the files or to the cache
// between two screens, the second screen's reports in every format are byte
// for byte those of a screen without the cache; a file that only grew by
// rows that follow its last ones is read from where the first screen
// stopped, anything else makes it read whole.

const { cacheRoot, freshCacheFolder } = require('../support/cache-dir');

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');

const { screen } = require('../../../lib/screen/screen');
const { render, FORMATS } = require('../../../lib/screen/report/render');
const { sampleBars } = require('../../../lib/screen/inputs/sample');
const { formatDateKey } = require('../../../lib/dates');
const { defaultParams, PARAM_NAMES } = require('../../../lib/api');
const { readCacheFile, writeCacheFile } = require('../../../lib/screen/cache/store');
const { SHARDS } = require('../../../lib/screen/cache/location');
const { bulkStates } = require('../../../lib/screen/cache/bulk-states');
const { BarStates } = require('../../../lib/js-engine/record-state');
const { seededRandom } = require('../support/helpers');

const bin = path.resolve(__dirname, '..', '..', '..', 'bin', 'velmorant');

// ---- data ----

// Bars of a few symbols, long enough for every figure of the record.
const BARS = 420;
const SERIES = Array.from({ length: 4 }, (_, k) => sampleBars(BARS, 11 + k));
const SYMBOLS = ['AAA', 'BBB', 'CCC', 'DDD'];

function row(s, i, { decimalComma = false } = {}) {
  const text = `${formatDateKey(s.dates[i])},${s.open[i]},${s.high[i]},${s.low[i]},${s.close[i]},${s.volume[i]}`;
  return decimalComma ? text.replace(/,/g, ';').replace(/\./g, ',') : text;
}

// The text of bars [from, to) of series k, one row a line.
function rows(k, from, to, options) {
  let text = '';
  for (let i = from; i < to; i++) text += `${row(SERIES[k], i, options)}\n`;
  return text;
}

const HEADER = 'Date,Open,High,Low,Close,Volume\n';
const LONG_HEADER = 'Symbol,Date,Open,High,Low,Close,Volume\n';

// Rows [from, to) of every symbol, date by date, in one file.
function longRows(from, to, symbols = SYMBOLS.length) {
  let text = '';
  for (let i = from; i < to; i++) {
    for (let k = 0; k < symbols; k++) text += `${SYMBOLS[k]},${row(SERIES[k], i)}\n`;
  }
  return text;
}

// A folder with one file per symbol, bars [0, upTo).
function symbolFiles(upTo = 400) {
  const files = {};
  SYMBOLS.forEach((name, k) => { files[`${name}.csv`] = HEADER + rows(k, 0, upTo); });
  return files;
}

function makeFolder(files) {
  const dir = fs.mkdtempSync(path.join(cacheRoot, 'data-'));
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
  return dir;
}

function append(dir, name, text) {
  fs.appendFileSync(path.join(dir, name), text);
}

// ---- the check ----

// Screens `dir` without the cache and with the cache in `folder`; every
// report must be the same. Returns the cached screen's stats.cache and its
// notices.
async function sameAsUncached(dir, folder, options = {}) {
  const plain = await screen({ paths: [dir], ...options, cache: false });
  const cached = await screen({ paths: [dir], ...options, cache: folder });
  for (const format of FORMATS) {
    assert.equal(render(cached, format, cached.settings.view), render(plain, format, plain.settings.view), `${format} report`);
  }
  assert.deepEqual(cached.skipped, plain.skipped);
  assert.deepEqual(cached.files, plain.files);
  return { ...cached.stats.cache, notices: cached.notices };
}

// The counts of a screen's files: taken from the cache as they were, read
// on from where the last screen stopped, read whole.
function counts(reused, appended, whole) {
  return { reused, appended, whole };
}

function only(stats) {
  return counts(stats.reused, stats.appended, stats.whole);
}

// ---- the cases: first screen, a change, second screen ----

const s0 = SERIES[0];
const CASES = [
  {
    name: 'nothing changed',
    change: () => {},
    expect: counts(4, 0, 0),
  },
  {
    name: 'one day appended to every file',
    change: (dir) => SYMBOLS.forEach((name, k) => append(dir, `${name}.csv`, rows(k, 400, 401))),
    expect: counts(0, 4, 0),
  },
  {
    name: 'several days appended to one file',
    change: (dir) => append(dir, 'AAA.csv', rows(0, 400, 420)),
    expect: counts(3, 1, 0),
  },
  {
    name: 'the last line replaced',
    change: (dir) => {
      const file = path.join(dir, 'AAA.csv');
      const text = fs.readFileSync(file, 'utf8').trimEnd().split('\n');
      text[text.length - 1] = row(s0, 399).replace(/,(\d+)$/, (m, v) => `,${Number(v) + 1}`);
      fs.writeFileSync(file, `${text.join('\n')}\n${rows(0, 400, 401)}`);
    },
    expect: counts(3, 0, 1),
  },
  {
    name: 'truncated',
    change: (dir) => fs.writeFileSync(path.join(dir, 'AAA.csv'), HEADER + rows(0, 0, 350)),
    expect: counts(3, 0, 1),
  },
  {
    name: 'a middle line rewritten with the size and modification time kept',
    change: (dir) => {
      const file = path.join(dir, 'AAA.csv');
      const { mtime, atime } = fs.statSync(file);
      const text = fs.readFileSync(file, 'utf8');
      const at = text.indexOf(row(s0, 200));
      const changed = `${text.slice(0, at)}${row(s0, 200).replace(/\d(,\d+)$/, (m, rest) => `${(Number(m[0]) + 1) % 10}${rest}`)}${text.slice(at + row(s0, 200).length)}`;
      assert.equal(changed.length, text.length);
      fs.writeFileSync(file, changed);
      fs.utimesSync(file, atime, mtime);
    },
    expect: counts(3, 0, 1),
  },
  {
    name: 'a middle line rewritten and a day appended',
    change: (dir) => {
      const file = path.join(dir, 'AAA.csv');
      const text = fs.readFileSync(file, 'utf8');
      fs.writeFileSync(file, text.replace(row(s0, 200), row(s0, 200).replace(/,(\d+)$/, (m, v) => `,${Number(v) + 7}`)) + rows(0, 400, 401));
    },
    // The middle line lies in one of the blocks the cache checks.
    expect: 'any',
  },
  {
    name: 'touched',
    change: (dir) => fs.utimesSync(path.join(dir, 'AAA.csv'), new Date(), new Date(Date.now() + 5000)),
    expect: counts(3, 0, 1),
  },
  {
    name: 'an earlier date appended',
    change: (dir) => append(dir, 'AAA.csv', `${row(s0, 100)}\n`),
    expect: counts(3, 0, 1),
  },
  {
    name: 'the last date appended again with other values',
    change: (dir) => append(dir, 'AAA.csv', `${row(s0, 399).replace(/,(\d+)$/, ',5')}\n`),
    expect: counts(3, 0, 1),
  },
  {
    name: 'the last row appended again',
    change: (dir) => append(dir, 'AAA.csv', `${row(s0, 399)}\n`),
    expect: counts(3, 0, 1),
  },
  {
    name: 'rows skipped in the appended part (a missing day, an incomplete bar)',
    change: (dir) => append(dir, 'AAA.csv', `${formatDateKey(s0.dates[400])},,,,,\n${formatDateKey(s0.dates[401])},1,2,,1.5,100\n${rows(0, 402, 404)}`),
    expect: counts(3, 1, 0),
  },
  {
    name: 'a refused row appended',
    change: (dir) => append(dir, 'AAA.csv', `${formatDateKey(s0.dates[400])},1,2,1,x,100\n`),
    expect: counts(3, 0, 1),
  },
  {
    name: 'a blank line and a day appended',
    change: (dir) => append(dir, 'BBB.csv', `\n${rows(1, 400, 401)}`),
    expect: counts(3, 1, 0),
  },
  {
    name: 'a row with a quote appended',
    change: (dir) => append(dir, 'AAA.csv', `"${formatDateKey(s0.dates[400])}",1,2,1,1.5,100\n`),
    expect: counts(3, 0, 1),
  },
  {
    name: 'a day whose close breaks its range, and a split-sized move',
    change: (dir) => {
      const d = (i) => formatDateKey(s0.dates[i]);
      const c = s0.close[399];
      append(dir, 'AAA.csv', `${d(400)},${c},${c},${c * 0.99},${c * 1.003},1000\n${d(401)},${c / 2},${c / 2},${c / 2},${c / 2},1000\n`);
    },
    expect: counts(3, 1, 0),
  },
  {
    name: 'a close of zero appended',
    change: (dir) => append(dir, 'CCC.csv', `${formatDateKey(SERIES[2].dates[400])},1,1,0,0,100\n`),
    expect: counts(3, 1, 0),
  },
  {
    name: 'a new file and a deleted one',
    change: (dir) => {
      fs.unlinkSync(path.join(dir, 'BBB.csv'));
      fs.writeFileSync(path.join(dir, 'EEE.csv'), HEADER + rows(1, 0, 380));
    },
    expect: counts(3, 0, 1),
  },
  {
    name: 'a file replaced by another one of a greater size',
    change: (dir) => {
      fs.unlinkSync(path.join(dir, 'AAA.csv'));
      fs.writeFileSync(path.join(dir, 'AAA.csv'), HEADER + rows(2, 0, 410));
    },
    expect: counts(3, 0, 1),
  },
];

for (const c of CASES) {
  test(`cache: ${c.name}`, async () => {
    const dir = makeFolder(symbolFiles());
    const folder = freshCacheFolder();
    assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 0, 4));
    c.change(dir);
    const second = await sameAsUncached(dir, folder);
    if (c.expect !== 'any') assert.deepEqual(only(second), c.expect);
    assert.deepEqual(second.notices, []);
    // And once more: what the second screen kept is right too.
    SYMBOLS.forEach((name, k) => {
      if (fs.existsSync(path.join(dir, `${name}.csv`))) append(dir, `${name}.csv`, rows(k, 404, 405));
    });
    await sameAsUncached(dir, folder);
  });
}

test('cache: a long file of many symbols gains rows, and a symbol', async () => {
  const dir = makeFolder({ 'all.csv': LONG_HEADER + longRows(0, 400, 3) });
  const folder = freshCacheFolder();
  await sameAsUncached(dir, folder);
  append(path.join(dir), 'all.csv', longRows(400, 402, 3));
  assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 1, 0));
  // The fourth symbol starts.
  append(dir, 'all.csv', longRows(402, 403, 4));
  assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 1, 0));
  append(dir, 'all.csv', longRows(403, 405, 4));
  assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 1, 0));
  // A symbol's row out of order sends the file to be read whole.
  append(dir, 'all.csv', `AAA,${row(s0, 10)}\n`);
  assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 0, 1));
});

test('cache: a long file that a screen without the cache reads in parts', async () => {
  const dir = makeFolder({ 'all.csv': LONG_HEADER + longRows(0, 400, 4) });
  const folder = freshCacheFolder();
  const options = { partBytes: 20000 };
  assert.deepEqual(only(await sameAsUncached(dir, folder, options)), counts(0, 0, 1));
  append(dir, 'all.csv', longRows(400, 402, 4));
  assert.deepEqual(only(await sameAsUncached(dir, folder, options)), counts(0, 1, 0));
  append(dir, 'all.csv', longRows(402, 404, 4));
  assert.deepEqual(only(await sameAsUncached(dir, folder, options)), counts(0, 1, 0));
});

test('cache: a file of rows newest first is read whole when it changes', async () => {
  const lines = rows(0, 0, 400).trimEnd().split('\n').reverse().join('\n');
  const dir = makeFolder({ 'AAA.csv': `${HEADER}${lines}\n` });
  const folder = freshCacheFolder();
  await sameAsUncached(dir, folder);
  append(dir, 'AAA.csv', rows(0, 400, 401));
  assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 0, 1));
});

test('cache: a decimal-comma file gains a day, then a value with a decimal point', async () => {
  const dir = makeFolder({ 'AAA.csv': `Date;Open;High;Low;Close;Volume\n${rows(0, 0, 400, { decimalComma: true })}` });
  const folder = freshCacheFolder();
  await sameAsUncached(dir, folder);
  append(dir, 'AAA.csv', rows(0, 400, 401, { decimalComma: true }));
  assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 1, 0));
  append(dir, 'AAA.csv', `${formatDateKey(s0.dates[401])};77.46;78.5;76.25;77.75;1000\n`);
  assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 0, 1));
});

test('cache: a last line without its line end, completed later', async () => {
  const dir = makeFolder({ 'AAA.csv': HEADER + rows(0, 0, 400).slice(0, -1) });
  const folder = freshCacheFolder();
  await sameAsUncached(dir, folder);
  // The partial line was read as a row; its completion is read whole.
  append(dir, 'AAA.csv', `\n${rows(0, 400, 401)}`);
  assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 0, 1));
  append(dir, 'AAA.csv', rows(0, 401, 402));
  assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 1, 0));
  // A line cut inside its volume (a row, with another volume), then
  // completed.
  const last = rows(0, 402, 403);
  append(dir, 'AAA.csv', last.slice(0, -3));
  assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 1, 0));
  append(dir, 'AAA.csv', last.slice(-3));
  assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 0, 1));
  // A line cut before all its fields are there: refused until completed.
  const next = rows(0, 403, 404);
  append(dir, 'AAA.csv', next.slice(0, 12));
  assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 0, 1));
  append(dir, 'AAA.csv', next.slice(12));
  assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 0, 1));
  append(dir, 'AAA.csv', rows(0, 404, 405));
  assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 1, 0));
});

test('cache: young symbols gain days (a few bars, then a short history, then a full one)', async () => {
  const dir = makeFolder({ 'AAA.csv': HEADER + rows(0, 0, 3), 'BBB.csv': HEADER + rows(1, 0, 80) });
  const folder = freshCacheFolder();
  await sameAsUncached(dir, folder);
  for (const [from, to] of [[3, 12], [12, 20], [20, 260], [260, 330]]) {
    append(dir, 'AAA.csv', rows(0, from, to));
    append(dir, 'BBB.csv', rows(1, 80 + from, 80 + to));
    assert.deepEqual(only(await sameAsUncached(dir, folder)), counts(0, 2, 0), `bars ${from} to ${to}`);
  }
});

test('cache: files with Adj Close gain a day', async () => {
  const adjusted = (k, from, to) => {
    let text = '';
    for (let i = from; i < to; i++) {
      const s = SERIES[k];
      text += `${formatDateKey(s.dates[i])},${s.open[i]},${s.high[i]},${s.low[i]},${s.close[i]},${(s.close[i] * 0.97).toFixed(4)},${s.volume[i]}\n`;
    }
    return text;
  };
  const head = 'Date,Open,High,Low,Close,Adj Close,Volume\n';
  const dir = makeFolder({ 'AAA.csv': head + adjusted(0, 0, 400), 'BBB.csv': head + adjusted(1, 0, 400) });
  const folder = freshCacheFolder();
  for (const raw of [false, true]) await sameAsUncached(dir, folder, { raw });
  append(dir, 'AAA.csv', adjusted(0, 400, 402));
  assert.deepEqual(only(await sameAsUncached(dir, folder, { raw: true })), counts(1, 1, 0));
});

test('cache: a change of read option, parameter or package version reads every file whole', async () => {
  const dir = makeFolder(symbolFiles());
  const folder = freshCacheFolder();
  await sameAsUncached(dir, folder);
  const variants = [
    { raw: true },
    { params: { ...Object.fromEntries(PARAM_NAMES.map((n, i) => [n, defaultParams()[i]])), emaPeriodA: 20 } },
    { dateFormat: 'dmy' },
    { parser: 'csv-parse' },
  ];
  for (const options of variants) {
    assert.deepEqual(only(await sameAsUncached(dir, folder, options)), counts(0, 0, 4), JSON.stringify(options));
    assert.deepEqual(only(await sameAsUncached(dir, folder, options)), counts(4, 0, 0), JSON.stringify(options));
  }
  // A cache written by another version of the package.
  await sameAsUncached(dir, folder);
  for (const name of fs.readdirSync(folder)) {
    const file = path.join(folder, name);
    const { description, rows: data } = readCacheFile(file);
    const key = JSON.parse(description.key);
    key.version = '0.0.1';
    writeCacheFile(file, { ...description, key: JSON.stringify(key) }, [data]);
  }
  const stats = await sameAsUncached(dir, folder);
  assert.deepEqual(only(stats), counts(0, 0, 4));
  assert.deepEqual(stats.notices, []);
});

// Damage done to a cache file: each is noticed in one line, and the cache
// is made again.
const DAMAGE = [
  { name: 'truncated', damage: (b) => b.subarray(0, Math.floor(b.length * 0.7)), why: /truncated/ },
  { name: 'a byte flipped in the rows', damage: (b) => { b[b.length - 100] ^= 0x10; return b; }, why: /checksum/ },
  { name: 'a byte flipped in the description', damage: (b) => { b[80] ^= 0x01; return b; }, why: /checksum/ },
  { name: 'a foreign file', damage: () => Buffer.from('Date,Open,High,Low,Close\n'), why: /not a cache file/ },
  { name: 'another format version', damage: (b) => { b.writeUInt32LE(999, 8); return b; }, why: /format version 999/ },
  { name: 'empty', damage: () => Buffer.alloc(0), why: /not a cache file/ },
];

for (const d of DAMAGE) {
  test(`cache: a damaged cache (${d.name}) is ignored with a notice and made again`, async () => {
    const dir = makeFolder(symbolFiles());
    const folder = freshCacheFolder();
    await sameAsUncached(dir, folder);
    for (const name of fs.readdirSync(folder)) {
      const file = path.join(folder, name);
      fs.writeFileSync(file, d.damage(fs.readFileSync(file)));
    }
    const stats = await sameAsUncached(dir, folder);
    assert.deepEqual(only(stats), counts(0, 0, 4));
    assert.equal(stats.notices.length, SHARDS);
    for (const notice of stats.notices) {
      assert.match(notice, d.why);
      assert.doesNotMatch(notice, /\n/);
    }
    const again = await sameAsUncached(dir, folder);
    assert.deepEqual(only(again), counts(4, 0, 0));
    assert.deepEqual(again.notices, []);
  });
}

test('cache: a cache that cannot be written costs a notice, not the screen', async () => {
  const dir = makeFolder(symbolFiles());
  const blocker = path.join(freshCacheFolder(), 'a-file');
  fs.writeFileSync(blocker, 'not a folder');
  const folder = path.join(blocker, 'cache');
  const stats = await sameAsUncached(dir, folder);
  assert.deepEqual(only(stats), counts(0, 0, 4));
  assert.equal(stats.notices.length, SHARDS);
  for (const notice of stats.notices) assert.match(notice, /^cache not written to .*a-file.*: ENOTDIR; the screen is not affected$/);
});

// The command line, started in the background.
function startScreen(args, env) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [bin, ...args], { env: { ...process.env, ...env } });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (b) => { stdout += b; });
    child.stderr.on('data', (b) => { stderr += b; });
    child.on('close', (code) => resolve({ code, stdout, stderr }));
  });
}

test('cache: two screens at once leave a cache that reads right', async () => {
  const dir = makeFolder(symbolFiles());
  const folder = freshCacheFolder();
  const plain = spawnSync(process.execPath, [bin, 'screen', dir, '--no-cache', '--format', 'csv'], { encoding: 'utf8' });
  const both = await Promise.all([1, 2].map(() => startScreen(['screen', dir, '--cache', folder, '--format', 'csv'])));
  for (const r of both) {
    assert.equal(r.code, 0, r.stderr);
    assert.equal(r.stdout, plain.stdout);
  }
  SYMBOLS.forEach((name, k) => append(dir, `${name}.csv`, rows(k, 400, 401)));
  const stats = await sameAsUncached(dir, folder);
  assert.deepEqual(only(stats), counts(0, 4, 0));
  assert.deepEqual(stats.notices, []);
  // And while files change under two screens at once.
  const racing = Promise.all([1, 2].map(() => startScreen(['screen', dir, '--cache', folder, '--format', 'json'])));
  SYMBOLS.forEach((name, k) => append(dir, `${name}.csv`, rows(k, 401, 402)));
  for (const r of await racing) assert.equal(r.code, 0, r.stderr);
  await sameAsUncached(dir, folder);
});

test('cache: the command line keeps it in --cache DIR or the default folder, not with --no-cache', () => {
  const dir = makeFolder(symbolFiles());
  const folder = freshCacheFolder();
  const run = (...args) => spawnSync(process.execPath, [bin, ...args], { encoding: 'utf8' });
  const before = fs.readdirSync(cacheRoot).filter((n) => n.startsWith('screen-'));
  let r = run('screen', dir, '--no-cache');
  assert.equal(r.status, 0, r.stderr);
  assert.deepEqual(fs.readdirSync(cacheRoot).filter((n) => n.startsWith('screen-')), before);
  r = run('screen', dir, '--cache', folder);
  assert.equal(r.status, 0, r.stderr);
  assert.equal(fs.readdirSync(folder).filter((n) => n.endsWith('.cache')).length, SHARDS);
  r = run('screen', dir);
  assert.equal(r.status, 0, r.stderr);
  assert.equal(fs.readdirSync(cacheRoot).filter((n) => n.startsWith('screen-')).length, before.length + SHARDS);

  r = run('cache', 'info', '--cache', folder);
  assert.equal(r.status, 0, r.stderr);
  assert.match(r.stdout, new RegExp(`${SHARDS} cache files, [\\d.]+ MB`));
  // Every file is in one shard.
  const counted = [...r.stdout.matchAll(/(\d+) files?, (\d+) symbols?/g)];
  assert.equal(counted.reduce((sum, m) => sum + Number(m[1]), 0), 4, r.stdout);
  assert.equal(counted.reduce((sum, m) => sum + Number(m[2]), 0), 4, r.stdout);
  assert.ok(r.stdout.includes(dir), r.stdout);
  r = run('cache', 'clear', '--cache', folder);
  assert.equal(r.status, 0, r.stderr);
  assert.match(r.stdout, new RegExp(`${SHARDS} cache files deleted`));
  assert.deepEqual(fs.readdirSync(folder), []);
  r = run('cache', 'info', '--cache', folder);
  assert.match(r.stdout, /0 cache files, 0\.0 MB/);

  for (const [args, message] of [
    [['cache'], /cache needs one of info or clear/],
    [['cache', 'wipe'], /cache needs one of info or clear, got "wipe"/],
    [['screen', dir, '--cache', folder, '--no-cache'], /--cache DIR and --no-cache cannot be used together/],
  ]) {
    r = run(...args);
    assert.equal(r.status, 2, args.join(' '));
    assert.match(r.stderr, message);
  }
});

test('cache: its size follows the symbols, not the history', async () => {
  const size = async (bars) => {
    const dir = makeFolder(symbolFiles(bars));
    const folder = freshCacheFolder();
    await screen({ paths: [dir], cache: folder });
    return fs.readdirSync(folder).reduce((sum, name) => sum + fs.statSync(path.join(folder, name)).size, 0);
  };
  const short = await size(330);
  const long = await size(420);
  assert.ok(Math.abs(long - short) < 2000, `${short} bytes for 330 bars, ${long} for 420`);
});

// The kernel states a row is made with, against BarStates.step bar by bar,
// over series with what the random walk seldom gives: flat runs, closes at
// and below zero, gaps of weeks and months, highs below lows.
test('cache: the bulk kernel states equal the states stepped bar by bar', () => {
  const random = seededRandom(7);
  for (let trial = 0; trial < 60; trial++) {
    const n = 1 + Math.floor(random() * 700);
    const dates = new Int32Array(n);
    const high = new Float64Array(n);
    const low = new Float64Array(n);
    const close = new Float64Array(n);
    let day = Date.UTC(2001, 0, 1);
    let price = 50;
    for (let i = 0; i < n; i++) {
      day += 86400000 * (random() < 0.05 ? 1 + Math.floor(random() * 60) : 1);
      dates[i] = Number(new Date(day).toISOString().slice(0, 10).replace(/-/g, ''));
      const kind = random();
      if (kind < 0.05) price = 0;
      else if (kind < 0.07) price = -price - 1;
      else if (kind < 0.15) price = price || 10;
      else price = Math.abs(price || 10) * (1 + (random() - 0.5) * 0.1);
      close[i] = price;
      high[i] = kind < 0.1 ? price : price * (1 + random() * 0.02);
      low[i] = kind > 0.97 ? high[i] * 1.01 : price * (1 - random() * 0.02);
    }
    for (const params of [defaultParams(), defaultParams({ rsiPeriod: 1, adxPeriod: 1, emaPeriodA: 1 })]) {
      const stepped = new BarStates(params);
      for (let i = 0; i < n; i++) stepped.step(dates[i], high[i], low[i], close[i]);
      const bulk = bulkStates(params, dates, high, low, close, n);
      BarStates.FIELDS.forEach((field, f) => {
        assert.ok(Object.is(bulk[f], stepped.s[f]), `trial ${trial}, ${n} bars: ${field.name} ${bulk[f]} != ${stepped.s[f]}`);
      });
    }
  }
});

test('cache: a screen with a benchmark reads its files whole and keeps no cache', async () => {
  const dir = makeFolder(symbolFiles());
  const folder = freshCacheFolder();
  const plain = await screen({ paths: [dir], benchmark: 'AAA', cache: false });
  const cached = await screen({ paths: [dir], benchmark: 'AAA', cache: folder });
  for (const format of FORMATS) assert.equal(render(cached, format, cached.settings.view), render(plain, format, plain.settings.view), format);
  assert.equal(cached.stats.cache, null);
  assert.deepEqual(fs.readdirSync(folder), []);
});
