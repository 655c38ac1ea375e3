#!/usr/bin/env node
'use strict';
// End-to-end screening throughput on bar files in the page cache.
//
//   npm run bench:screen -- [--dir DIR] [--symbols N] [--years Y] [--seed S]
//                           [--layout plain|yahoo|ticker|long] [--workers 1,2]
//                           [--repeat 3] [--keep DIR] [--no-check]
//
// With --dir, screens the CSV files already in DIR (for example a folder
// written by `velmorant sample DIR --symbols 8000 --years 20`). Otherwise
// writes a generated universe of --symbols × --years in the chosen layout
// into a temporary folder (or --keep DIR, left in place):
//   plain   Date,Open,High,Low,Close,Volume, one file per symbol
//   yahoo   Date,Open,High,Low,Close,Adj Close,Volume, one file per symbol
//   ticker  <TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,
//           <OPENINT>, one file per symbol
//   long    Symbol,Date,Open,High,Low,Close,Volume, every symbol in one file
//           (read in parts by several workers)
// First reads every file's bytes once (warming the page cache; the time of
// that plain read is reported as the floor), then screens with each worker
// count --repeat times and reports the fastest run: files/s, MB/s, rows/s,
// and how the time splits between reading bytes, parsing them, computing
// records and ranking/reporting. Unless --no-check, checks that every
// worker count gives the same records and, for generated data, that each
// symbol's record is the one computed directly from its generated bars.
// Not a test: figures depend on the machine and whatever else it runs; the
// load average is printed beside them.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { parseArgs } = require('util');

const { screen } = require('../lib/screen/screen');
const { render } = require('../lib/screen/report/render');
const { coreCount } = require('../lib/screen/run/pool');
const { sampleNames, sampleCalendar, sampleSeries } = require('../lib/screen/inputs/sample');
const { formatDateKey } = require('../lib/dates');
const { computeSymbol, defaultParams, version } = require('../lib');

const { values } = parseArgs({
  options: {
    dir: { type: 'string' },
    symbols: { type: 'string', default: '1000' },
    years: { type: 'string', default: '20' },
    seed: { type: 'string', default: '1' },
    layout: { type: 'string', default: 'plain' },
    workers: { type: 'string', default: '1,2' },
    repeat: { type: 'string', default: '3' },
    keep: { type: 'string' },
    'no-check': { type: 'boolean', default: false },
  },
});
const symbols = Number(values.symbols);
const years = Number(values.years);
const seed = Number(values.seed);
const repeat = Math.max(1, Number(values.repeat));
const workerCounts = values.workers.split(',').map(Number);
const layout = values.layout;

const LAYOUTS = {
  plain: { header: 'Date,Open,High,Low,Close,Volume', row: (s, d, o, h, l, c, v) => `${d},${o},${h},${l},${c},${v}` },
  yahoo: { header: 'Date,Open,High,Low,Close,Adj Close,Volume', row: (s, d, o, h, l, c, v) => `${d},${o},${h},${l},${c},${c},${v}` },
  ticker: {
    header: '<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>',
    row: (s, d, o, h, l, c, v) => `${s},D,${d.replace(/-/g, '')},000000,${o},${h},${l},${c},${v},0`,
  },
  long: { header: 'Symbol,Date,Open,High,Low,Close,Volume', row: (s, d, o, h, l, c, v) => `${s},${d},${o},${h},${l},${c},${v}` },
};

function seriesText(name, s, form) {
  const lines = [];
  for (let i = 0; i < s.dates.length; i++) {
    lines.push(form.row(name, formatDateKey(s.dates[i]), s.open[i], s.high[i], s.low[i], s.close[i], s.volume[i]));
  }
  return `${lines.join('\n')}\n`;
}

// Writes the generated universe; returns the expected record per symbol.
function writeUniverse(dir) {
  const form = LAYOUTS[layout];
  if (!form) throw new Error(`--layout must be one of ${Object.keys(LAYOUTS).join(', ')}`);
  fs.mkdirSync(dir, { recursive: true });
  const names = sampleNames(symbols, seed);
  const calendar = sampleCalendar({ years });
  const params = defaultParams();
  const expected = new Map();
  const longFd = layout === 'long' ? fs.openSync(path.join(dir, 'market.csv'), 'w') : null;
  if (longFd !== null) fs.writeSync(longFd, `${form.header}\n`);
  for (let i = 0; i < names.length; i++) {
    const s = sampleSeries(seed, i, calendar);
    expected.set(names[i], computeSymbol(s.dates, s.high, s.low, s.close, s.volume, params));
    const text = seriesText(names[i], s, form);
    if (longFd !== null) fs.writeSync(longFd, text);
    else fs.writeFileSync(path.join(dir, `${names[i]}.${layout === 'ticker' ? 'txt' : 'csv'}`), `${form.header}\n${text}`);
  }
  if (longFd !== null) fs.closeSync(longFd);
  return expected;
}

function listFiles(dir) {
  return fs.readdirSync(dir).filter((f) => /\.(csv|txt)$/i.test(f)).map((f) => path.join(dir, f));
}

// The plain read: every file's bytes into one reused buffer.
function readBytes(files) {
  const b = Buffer.allocUnsafe(1 << 20);
  let bytes = 0;
  const t0 = process.hrtime.bigint();
  for (const file of files) {
    const fd = fs.openSync(file, 'r');
    for (let got; (got = fs.readSync(fd, b, 0, b.length, null)) > 0;) bytes += got;
    fs.closeSync(fd);
  }
  return { bytes, seconds: Number(process.hrtime.bigint() - t0) / 1e9 };
}

async function run(dir, workers) {
  const r = await screen({ paths: [dir], workers });
  const t0 = process.hrtime.bigint();
  render(r, 'csv', {});
  const reportMs = Number(process.hrtime.bigint() - t0) / 1e6;
  const t = r.stats.time;
  return { r, wall: (t.wall + reportMs) / 1000, time: { ...t, report: reportMs + (t.wall - t.pool - t.merge) } };
}

const pct = (part, whole) => `${((100 * part) / whole).toFixed(0)}%`;
const fmt = (n, digits = 0) => n.toLocaleString('en-US', { maximumFractionDigits: digits, minimumFractionDigits: digits });
const load = () => os.loadavg().map((x) => x.toFixed(2)).join(' ');

async function main() {
  const generated = !values.dir;
  const dir = values.dir || values.keep || fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-bench-'));
  try {
    let expected = null;
    if (generated) {
      const t0 = Date.now();
      expected = writeUniverse(dir);
      console.log(`wrote ${fmt(symbols)} symbols × ${years} years, layout ${layout}, in ${((Date.now() - t0) / 1000).toFixed(0)} s (not timed below)`);
    }
    const files = listFiles(dir);
    readBytes(files);
    let floor = readBytes(files);
    for (let i = 1; i < repeat; i++) {
      const again = readBytes(files);
      if (again.seconds < floor.seconds) floor = again;
    }
    console.log(`velmorant screen benchmark — ${version()}, Node ${process.version}, ${coreCount()} core(s) (${os.cpus()[0].model.trim()})`);
    console.log(`${dir}: ${fmt(files.length)} files, ${fmt(floor.bytes / 1e6)} MB; reading the bytes alone: ${floor.seconds.toFixed(2)} s`);
    console.log(`load average before the runs: ${load()}`);
    console.log('');

    const results = [];
    for (const workers of workerCounts) {
      let best = null;
      for (let i = 0; i < repeat; i++) {
        const x = await run(dir, workers);
        if (best === null || x.wall < best.wall) best = x;
      }
      results.push({ workers, ...best });
    }
    const header = ['workers', 'wall s', 'files/s', 'MB/s', 'rows/s', 'read', 'parse', 'compute', 'report', 'skipped'];
    const rows = results.map(({ workers, r, wall, time }) => {
      const busy = time.read + time.parse + time.compute;
      // Worker time is split by its measured shares over the pool's wall
      // time; merging and ranking/reporting run on the main thread after it.
      const poolShare = (x) => (time.pool * x) / busy;
      return [String(workers), wall.toFixed(2), fmt(files.length / wall), fmt(floor.bytes / 1e6 / wall), fmt(r.stats.rows / wall),
        pct(poolShare(time.read), wall * 1000), pct(poolShare(time.parse), wall * 1000),
        pct(poolShare(time.compute) + time.merge, wall * 1000), pct(time.report, wall * 1000), String(r.skipped.length)];
    });
    const widths = header.map((h, i) => Math.max(h.length, ...rows.map((row) => row[i].length)));
    const line = (cells) => cells.map((c, i) => c.padStart(widths[i])).join('  ');
    console.log(line(header));
    for (const row of rows) console.log(line(row));
    console.log('');
    for (const { workers, r } of results) {
      for (const k of r.skipped.slice(0, 5)) console.log(`${workers} worker(s) skipped ${k.file}${k.line ? ` line ${k.line}` : ''}: ${k.reason}`);
    }
    console.log(`fastest of ${repeat}; load average after: ${load()}`);
    console.log('read / parse / compute / report: shares of the wall time (workers\' reading of bytes, parsing them into');
    console.log('bars, computing records; merging parts, rating, filtering and rendering the CSV report on the main thread).');

    if (!values['no-check']) {
      const key = (r) => JSON.stringify([...r.rated, ...r.unrated].map((e) => [e.symbol, e.rating, JSON.stringify(e.record)])
        .sort((a, b) => (a[0] < b[0] ? -1 : 1)));
      const first = key(results[0].r);
      const same = results.every((x) => key(x.r) === first);
      console.log(`same records with every worker count: ${same ? 'yes' : 'NO'}`);
      if (expected !== null) {
        const { decodeRecord } = require('../lib');
        let equal = 0;
        const got = new Map([...results[0].r.rated, ...results[0].r.unrated].map((e) => [e.symbol, e.record]));
        for (const [name, rec] of expected) {
          const want = JSON.stringify(decodeRecord(rec));
          if (got.has(name) && JSON.stringify(got.get(name)) === want) equal++;
        }
        console.log(`records equal to those computed from the generated bars: ${equal} of ${expected.size}`);
      }
    }
  } finally {
    if (generated && !values.keep) fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
