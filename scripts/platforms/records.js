#!/usr/bin/env node
'use strict';
// The bit-identity comparison between two builds of the add-on, run on
// different platforms:
//
//   node scripts/platforms/records.js write FILE [COUNT]
//       computes the records and emaLast values of COUNT (default 3000)
//       seeded random series with the package's native engine (the build
//       VELMORANT_BUILD names, or the one the package finds) and writes
//       their bytes to FILE, one line per series, in hexadecimal;
//   node scripts/platforms/records.js compare FILE_A FILE_B
//       finds the two files equal line for line, or names the first series
//       and slots that differ and exits with status 1.
//
// The series are the tests' random walks of 0 to 1500 bars, with parameter
// vectors drawn around the defaults, extreme and invalid ones included (their
// statuses are compared too), and non-finite or non-positive prices at random
// bars on one series in four. Every byte counts: NaN payloads and signs of
// zero must agree.

const fs = require('node:fs');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
const { randomWalkSeries, seededRandom, params, INT32_MIN, INT32_MAX } = require(path.join(root, 'test', 'js', 'support', 'helpers.js'));
const { SLOT_NAMES } = require(path.join(root, 'test', 'js', 'support', 'reference', 'record.js'));

const SPECIAL_PRICES = [NaN, Infinity, -Infinity, 0, -0, -1, 1e308, 5e-324];
const EXTREMES = [INT32_MIN, -1, 0, 1, 2, INT32_MAX];

function hex(typed) {
  return Buffer.from(typed.buffer, typed.byteOffset, typed.byteLength).toString('hex');
}

// The inputs of series `k`: the same on every platform and Node.js version.
function seriesCase(k) {
  const random = seededRandom(90000 + k);
  const s = randomWalkSeries(random.int(0, 1500), 50000 + k);
  const p = params();
  if (random() < 0.5) {
    // Around the defaults: any period from 1 to 300.
    for (let i = 2; i < p.length; i++) if (random() < 0.3) p[i] = random.int(1, 300);
    p[0] = random.int(0, 400);
    p[1] = random.int(0, 100);
  } else if (random() < 0.1) {
    p[random.int(0, p.length - 1)] = random.pick(EXTREMES);
  }
  if (random() < 0.25 && s.close.length > 0) {
    for (let e = random.int(1, 4); e > 0; e--) {
      const column = random.pick([s.high, s.low, s.close, s.volume]);
      column[random.int(0, column.length - 1)] = random.pick(SPECIAL_PRICES);
    }
  }
  return { s, p };
}

function write(file, count) {
  const engine = require(root);
  if (engine.engine !== 'native') throw new Error(`the native module did not load: ${engine.nativeError}`);
  const lines = [`# ${engine.version()} on ${process.platform}-${process.arch}, Node.js ${process.version}`];
  for (let k = 0; k < count; k++) {
    const { s, p } = seriesCase(k);
    const record = engine.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, p);
    const ema = s.close.length > 0 ? engine.emaLast(s.close, p[4] > 0 ? p[4] : 20) : NaN;
    lines.push(`${hex(record)} ${hex(Float64Array.of(ema))}`);
  }
  fs.writeFileSync(file, `${lines.join('\n')}\n`);
  return 0;
}

function compare(fileA, fileB) {
  const [headA, ...a] = fs.readFileSync(fileA, 'utf8').trimEnd().split('\n');
  const [headB, ...b] = fs.readFileSync(fileB, 'utf8').trimEnd().split('\n');
  if (a.length !== b.length) {
    console.error(`records: ${a.length} series in ${fileA}, ${b.length} in ${fileB}`);
    return 1;
  }
  for (let k = 0; k < a.length; k++) {
    if (a[k] === b[k]) continue;
    const [recA, emaA] = a[k].split(' ');
    const [recB, emaB] = b[k].split(' ');
    const slots = [];
    for (let i = 0; i * 16 < Math.max(recA.length, recB.length); i++) {
      const x = recA.slice(i * 16, i * 16 + 16);
      const y = recB.slice(i * 16, i * 16 + 16);
      if (x !== y) slots.push(`${SLOT_NAMES[i] || `slot ${i}`}: ${x} vs ${y}`);
    }
    if (emaA !== emaB) slots.push(`emaLast: ${emaA} vs ${emaB}`);
    console.error(`records: series ${k} differs between\n  ${headA}\n  ${headB}\n  ${slots.join('\n  ')}`);
    return 1;
  }
  console.log(`records: ${a.length} series bit-identical between\n  ${headA.slice(2)}\n  ${headB.slice(2)}`);
  return 0;
}

const [command, ...args] = process.argv.slice(2);
if (command === 'write' && args.length >= 1) {
  process.exitCode = write(args[0], args[1] === undefined ? 3000 : Number(args[1]));
} else if (command === 'compare' && args.length === 2) {
  process.exitCode = compare(args[0], args[1]);
} else {
  console.error('usage: records.js write FILE [COUNT] | records.js compare FILE_A FILE_B');
  process.exitCode = 2;
}
