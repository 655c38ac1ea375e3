#!/usr/bin/env node
'use strict';
// What the native module's first-use check (lib/self-check.js) adds to
// loading the package where it runs, cold: each run is a new process that
// loads the add-on, then times requiring the check and running it once
// (the built-in series, one record and one emaLast, the comparison with the
// expected bit patterns). Prints the minimum, median and maximum.
//
//   node bench/self-check.js [--runs 40]

const { spawnSync } = require('node:child_process');
const path = require('node:path');
const { parseArgs } = require('node:util');
const { positiveInt } = require('./options');

const lib = path.resolve(__dirname, '..', 'lib');
const ONE_RUN = `
  const native = require(${JSON.stringify(path.join(lib, 'native.js'))});
  const started = process.hrtime.bigint();
  const selfCheck = require(${JSON.stringify(path.join(lib, 'self-check.js'))});
  const why = selfCheck.nativeDisagrees(native);
  const ns = process.hrtime.bigint() - started;
  if (why !== null) throw new Error(why);
  process.stdout.write(String(ns));`;

function main() {
  const { values } = parseArgs({ options: { runs: { type: 'string', default: '40' } } });
  const runs = positiveInt(values, 'runs');
  const times = [];
  for (let i = 0; i < runs; i++) {
    const r = spawnSync(process.execPath, ['-e', ONE_RUN], { encoding: 'utf8' });
    if (r.status !== 0) throw new Error(r.stderr);
    times.push(Number(r.stdout) / 1e6);
  }
  times.sort((a, b) => a - b);
  const ms = (t) => `${t.toFixed(3)} ms`;
  console.log(`self-check at load, ${runs} cold runs: min ${ms(times[0])}, median ${ms(times[Math.floor(runs / 2)])}, ` +
    `max ${ms(times[runs - 1])}`);
}

main();
