#!/usr/bin/env node
'use strict';
// Writes the constants of the native module's first-use check into
// lib/self-check.js, between its BEGIN and END lines: the parameter vector,
// the emaLast period, and the bit patterns of the JavaScript engine's record
// and emaLast for the check's built-in series, so that the check at load
// time needs neither that engine nor any JSON.
//
//   node scripts/generate-self-check.js          rewrite the block
//   node scripts/generate-self-check.js --check  rewrite nothing; exit 1 when
//                                                the block is out of date
//
// test/js/module/self-check.test.js fails when the block differs from what
// this writes.

const fs = require('fs');
const path = require('path');
const js = require('../lib/js-engine');
const { PARAM_NAMES, SLOT_NAMES, DEFAULT_PARAMS } = require('../lib/layout');
const { answerHalves, LOW_HALF } = require('../lib/self-check');

const FILE = path.resolve(__dirname, '..', 'lib', 'self-check.js');
const COMMAND = 'node scripts/generate-self-check.js';
const BEGIN = '// BEGIN constants written by scripts/generate-self-check.js\n';
const END = '// END constants written by scripts/generate-self-check.js\n';
// The emaLast period of the check: the one the screener's trend line uses.
const EMA_PERIOD = 20;

function block() {
  const params = PARAM_NAMES.map((name) => DEFAULT_PARAMS[name]);
  const view = answerHalves(js, params, EMA_PERIOD);
  const halves = Array.from(view, (_, i) => view[i ^ LOW_HALF]);
  const names = [...SLOT_NAMES, `emaLast(close, ${EMA_PERIOD})`];
  if (halves.length !== 2 * names.length) throw new Error(`${halves.length / 2} answers for ${names.length} names`);
  const hex = (n) => `0x${n.toString(16).padStart(8, '0')}`;
  return [
    '// The parameter vector (the defaults), the emaLast period, and the bit',
    "// patterns of the JavaScript engine's record of the built-in series, slot",
    '// by slot, then of its emaLast: each double as its low and high 32 bits.',
    'const EXPECTED = Object.freeze({',
    `  PARAMS: Object.freeze([${params.join(', ')}]),`,
    `  EMA_PERIOD: ${EMA_PERIOD},`,
    '  BITS: Object.freeze([',
    ...names.map((name, i) => `    ${hex(halves[2 * i])}, ${hex(halves[2 * i + 1])}, // ${name}`),
    '  ]),',
    '});',
    '',
  ].join('\n');
}

// The text of lib/self-check.js as it is and as it should be.
function texts() {
  const current = fs.readFileSync(FILE, 'utf8');
  const start = current.indexOf(BEGIN);
  const end = current.indexOf(END);
  if (start < 0 || end < start) throw new Error(`${FILE} has no block between "${BEGIN.trim()}" and "${END.trim()}"`);
  return { current, expected: current.slice(0, start + BEGIN.length) + block() + current.slice(end) };
}

function main(args) {
  const { current, expected } = texts();
  if (args.includes('--check')) {
    if (current === expected) return 0;
    console.error(`the constants in ${path.relative(process.cwd(), FILE)} are out of date: run ${COMMAND}`);
    return 1;
  }
  if (current !== expected) fs.writeFileSync(FILE, expected);
  return 0;
}

if (require.main === module) process.exitCode = main(process.argv.slice(2));

module.exports = { texts, COMMAND };
