#!/usr/bin/env node
'use strict';
// The screen's cache on a daily update: what a screen costs without the
// cache, with it when it is first made, and with it after one day was
// added to every file.
//
//   npm run bench:cache -- --dir DIR [--work DIR] [--repeat 5] [--days 1]
//
// DIR is a folder of bar files, for example one written by `velmorant
// sample DIR --symbols 8000 --years 20`; it is copied into the work folder
// (--work, default a temporary folder, removed at the end unless given) and
// only the copy is changed. Every screen is the command line itself, run
// as a child process (its start, the walk of the folder and the report
// included), with the csv report written to a file:
//   uncached   --no-cache on the files as they were
//   building   the first screen with the cache (its cache removed first)
//   then --days weekday rows are appended to every file (the last row's
//   prices again, dated the next weekday), and --repeat times, alternately:
//   cached     a screen with the cache the building run left (put back
//              before each run), reading only the new rows
//   uncached+  --no-cache on the grown files
// Each cached report is compared byte for byte with the uncached one of the
// grown files. Prints each case's times (min, median, max over the runs),
// the cached/uncached ratio within the same rounds, the cache's size and
// the load average. Not a test: figures depend on the machine and on
// whatever else it runs.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { parseArgs } = require('util');

const { values } = parseArgs({
  options: {
    dir: { type: 'string' },
    work: { type: 'string' },
    repeat: { type: 'string', default: '5' },
    days: { type: 'string', default: '1' },
  },
});
if (!values.dir) {
  console.error('bench/cache.js needs --dir DIR, a folder of bar files (e.g. from velmorant sample DIR --symbols 8000 --years 20)');
  process.exit(2);
}
const repeat = Math.max(1, Number(values.repeat));
const days = Math.max(1, Number(values.days));
const BIN = path.join(__dirname, '..', 'bin', 'velmorant');
const work = values.work ? path.resolve(values.work) : fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-cache-bench-'));
const data = path.join(work, 'data');
const cacheDir = path.join(work, 'cache');
const reports = path.join(work, 'reports');

function now() {
  return Number(process.hrtime.bigint()) / 1e6;
}

// One screen of the data folder; returns its milliseconds and the report.
function screenOnce(name, extra) {
  const out = path.join(reports, `${name}.csv`);
  const t0 = now();
  const r = spawnSync(process.execPath, [BIN, 'screen', data, '--no-progress', '--format', 'csv', '-o', out, ...extra], {
    encoding: 'utf8', env: { ...process.env, VELMORANT_CACHE_DIR: cacheDir },
  });
  const ms = now() - t0;
  if (r.status !== 0) throw new Error(`${name}: exit ${r.status}: ${r.stderr}`);
  if (r.stderr !== '') console.error(`${name}: ${r.stderr.trim()}`);
  return { ms, report: fs.readFileSync(out) };
}

// The next weekday after YYYY-MM-DD.
function nextWeekday(text) {
  const d = new Date(`${text}T00:00:00Z`);
  do d.setUTCDate(d.getUTCDate() + 1); while (d.getUTCDay() === 0 || d.getUTCDay() === 6);
  return d.toISOString().slice(0, 10);
}

// Appends `days` rows to every file: the last row again, dated on.
function appendDays(folder) {
  let files = 0;
  for (const name of fs.readdirSync(folder)) {
    const file = path.join(folder, name);
    const fd = fs.openSync(file, 'r+');
    try {
      const size = fs.fstatSync(fd).size;
      const b = Buffer.alloc(Math.min(size, 512));
      fs.readSync(fd, b, 0, b.length, size - b.length);
      const lines = b.toString('latin1').split('\n').filter((l) => l !== '');
      const last = lines[lines.length - 1];
      const comma = last.indexOf(',');
      let date = last.slice(0, comma);
      let text = '';
      for (let k = 0; k < days; k++) {
        date = nextWeekday(date);
        text += `${date}${last.slice(comma)}\n`;
      }
      fs.writeSync(fd, text, size);
      files++;
    } finally {
      fs.closeSync(fd);
    }
  }
  return files;
}

function stats(list) {
  const s = list.slice().sort((a, b) => a - b);
  const fmt = (x) => `${(x / 1000).toFixed(3)} s`;
  return `min ${fmt(s[0])}, median ${fmt(s[Math.floor(s.length / 2)])}, max ${fmt(s[s.length - 1])} (${s.length} runs)`;
}

function main() {
  fs.rmSync(data, { recursive: true, force: true });
  fs.rmSync(cacheDir, { recursive: true, force: true });
  fs.mkdirSync(reports, { recursive: true });
  fs.cpSync(values.dir, data, { recursive: true });
  console.log(`data ${values.dir} copied to ${data}; load average ${os.loadavg().map((x) => x.toFixed(2)).join(' ')}`);

  const uncached = screenOnce('uncached', ['--no-cache']);
  const building = screenOnce('building', []);
  if (!building.report.equals(uncached.report)) throw new Error('the building screen\'s report differs from the uncached one');
  // The cache's files (one per shard), as the building run left them.
  const saved = fs.readdirSync(cacheDir).filter((n) => n.endsWith('.cache'))
    .map((name) => ({ file: path.join(cacheDir, name), bytes: fs.readFileSync(path.join(cacheDir, name)) }));
  const cacheBytes = saved.reduce((sum, s) => sum + s.bytes.length, 0);
  console.log(`uncached  ${(uncached.ms / 1000).toFixed(3)} s`);
  console.log(`building  ${(building.ms / 1000).toFixed(3)} s (${(building.ms / uncached.ms).toFixed(2)} of uncached)`);
  console.log(`cache     ${(cacheBytes / 1048576).toFixed(1)} MB in ${saved.length} files`);

  const files = appendDays(data);
  console.log(`appended ${days} day(s) to ${files} files`);
  const cached = [];
  const plain = [];
  const ratios = [];
  for (let k = 0; k < repeat; k++) {
    for (const s of saved) fs.writeFileSync(s.file, s.bytes);
    const c = screenOnce(`cached-${k}`, []);
    const u = screenOnce(`uncached-grown-${k}`, ['--no-cache']);
    if (!c.report.equals(u.report)) throw new Error(`run ${k}: the cached screen's report differs from the uncached one`);
    cached.push(c.ms);
    plain.push(u.ms);
    ratios.push(c.ms / u.ms);
  }
  ratios.sort((a, b) => a - b);
  console.log(`cached    ${stats(cached)}`);
  console.log(`uncached+ ${stats(plain)}`);
  console.log(`ratio     ${ratios.map((r) => r.toFixed(3)).join(', ')} (cached / uncached, same round)`);
  console.log(`reports equal byte for byte; load average ${os.loadavg().map((x) => x.toFixed(2)).join(' ')}`);
}

try {
  main();
} finally {
  if (!values.work) fs.rmSync(work, { recursive: true, force: true });
}
