#!/usr/bin/env node
'use strict';
// Screening throughput on a generated universe read from CSV files.
//
//   node bench/screen.js [--symbols 5000] [--bars 2500] [--seed 1] [--repeat 2]
//                        [--no-csv-parse] [--keep DIR]
//
// Writes the universe (Date,Open,High,Low,Close,Volume files) into a
// temporary folder and reads every file once so that all runs find them in
// the page cache. Then screens it with one worker and with one worker per
// core, reading with the built-in scanner and, for comparison, with
// csv-parse for every file; each configuration runs --repeat times and the
// fastest run is reported. Reports symbols per second, rows parsed per
// second and how the workers' time splits between reading files, parsing
// and computing records. Not a test: figures depend on the machine and on
// whatever else it is running.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { parseArgs } = require('util');

const { screen } = require('../lib/screen/screen');
const { coreCount } = require('../lib/screen/pool');
const { sampleNames, sampleCalendar, sampleSeries, sampleCsv } = require('../lib/screen/sample');
const { version } = require('../lib');

const { values } = parseArgs({
  options: {
    symbols: { type: 'string', default: '5000' },
    bars: { type: 'string', default: '2500' },
    seed: { type: 'string', default: '1' },
    repeat: { type: 'string', default: '2' },
    'no-csv-parse': { type: 'boolean', default: false },
    keep: { type: 'string' },
  },
});
const symbols = Number(values.symbols);
const bars = Number(values.bars);
const seed = Number(values.seed);
const repeat = Math.max(1, Number(values.repeat));

function writeUniverse(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const names = sampleNames(symbols, seed);
  const calendar = sampleCalendar({ bars });
  let bytes = 0;
  for (let i = 0; i < names.length; i++) {
    // Every symbol covers the whole calendar here.
    const text = sampleCsv(sampleSeries(seed, i, calendar, { complete: true }));
    bytes += text.length;
    fs.writeFileSync(path.join(dir, `${names[i]}.csv`), text);
  }
  return bytes;
}

function pct(part, whole) {
  return `${((100 * part) / whole).toFixed(1)}%`;
}

function fmt(n, digits = 0) {
  return n.toLocaleString('en-US', { maximumFractionDigits: digits, minimumFractionDigits: digits });
}

async function run(dir, workers, parser) {
  const r = await screen({ paths: [dir], workers, parser });
  const t = r.stats.time;
  const wall = t.wall / 1000;
  const busy = t.read + t.parse + t.compute;
  return {
    label: `${parser === 'csv-parse' ? 'csv-parse' : 'scanner'}, ${workers} worker${workers === 1 ? '' : 's'}`,
    wall,
    symbols: r.stats.symbols,
    rows: r.stats.rows,
    symbolsPerSec: r.stats.symbols / wall,
    rowsPerSec: r.stats.rows / wall,
    read: pct(t.read, busy),
    parse: pct(t.parse, busy),
    compute: pct(t.compute, busy),
    busy: pct(busy, t.wall * r.stats.workers),
    parseMs: t.parse,
    computeMs: t.compute,
    skipped: r.skipped.length,
  };
}

async function main() {
  const cores = coreCount();
  const dir = values.keep || fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-bench-'));
  try {
    const t0 = Date.now();
    const bytes = writeUniverse(dir);
    console.log(`velmorant screen benchmark — ${version()}, Node ${process.version}, ${cores} core(s) (${os.cpus()[0].model.trim()})`);
    console.log(`universe: ${fmt(symbols)} symbols × ${fmt(bars)} bars = ${fmt(symbols * bars)} rows, ${fmt(bytes / 1048576, 1)} MiB of CSV `
      + `(written in ${((Date.now() - t0) / 1000).toFixed(1)} s, not timed below)`);
    console.log(`load average before the runs: ${os.loadavg().map((x) => x.toFixed(2)).join(' ')} (other processes share the cores)`);
    console.log('');

    const plans = [[1, 'auto'], [cores, 'auto']];
    if (!values['no-csv-parse']) plans.push([1, 'csv-parse'], [cores, 'csv-parse']);
    const results = [];
    for (const file of fs.readdirSync(dir)) fs.readFileSync(path.join(dir, file));
    for (const [workers, parser] of plans) {
      let best = null;
      for (let i = 0; i < repeat; i++) {
        const r = await run(dir, workers, parser);
        if (best === null || r.wall < best.wall) best = r;
      }
      results.push(best);
    }

    const header = ['reader, pool', 'wall s', 'symbols/s', 'rows parsed/s', 'read', 'parse', 'compute', 'workers busy'];
    const rows = results.map((r) => [r.label, r.wall.toFixed(2), fmt(r.symbolsPerSec), fmt(r.rowsPerSec),
      r.read, r.parse, r.compute, r.busy]);
    const widths = header.map((h, i) => Math.max(h.length, ...rows.map((row) => row[i].length)));
    const line = (cells) => cells.map((c, i) => (i === 0 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  ');
    console.log(line(header));
    for (const row of rows) console.log(line(row));
    console.log('');
    console.log(`fastest of ${repeat} run${repeat === 1 ? '' : 's'} of each configuration;`);
    console.log('read / parse / compute: shares of the workers\' busy time (file reading, CSV to arrays, computeSymbol);');
    console.log('rows parsed/s and symbols/s are over the whole wall time of the screen, ranking and filtering included;');
    console.log('workers busy: that busy time over wall time × workers (the rest is start-up, messaging and waiting).');
    for (const r of results) {
      if (r.symbols !== symbols || r.skipped !== 0) console.log(`warning: ${r.label} screened ${r.symbols} symbols, skipped ${r.skipped} files`);
    }
    const perSymbol = results[0].computeMs / results[0].symbols;
    console.log(`computeSymbol: ${(perSymbol * 1000).toFixed(1)} µs per symbol of ${fmt(bars)} bars.`);
  } finally {
    if (!values.keep) fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
