'use strict';
// The README's "Using the module" examples, examples/record.js and
// examples/series.js run as written, from a project that has the package
// installed: the first README example on its own, then all of them in order
// (later ones use what the first defines).

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { PACKAGE_ROOT } = require('./helpers');

function sectionExamples(heading) {
  const readme = fs.readFileSync(path.join(PACKAGE_ROOT, 'README.md'), 'utf8');
  const start = readme.indexOf(`\n${heading}\n`);
  assert.ok(start >= 0, `README has "${heading}"`);
  const next = readme.indexOf('\n## ', start + 1);
  const section = readme.slice(start, next < 0 ? undefined : next);
  return [...section.matchAll(/```js\n([\s\S]*?)```/g)].map((m) => m[1]);
}

// Runs CommonJS code the way a file in a project next to the package would
// (require('velmorant') resolves to this checkout through its "exports").
function run(code) {
  return execFileSync(process.execPath, ['--input-type=commonjs', '-e', code], { cwd: PACKAGE_ROOT, encoding: 'utf8' });
}

test("the README's first example runs as written and prints a computed record", () => {
  const [first] = sectionExamples('## Using the module');
  assert.ok(first, 'the section has a js example');
  const out = run(first);
  assert.match(out, /^velmorant-\S+ 2\.1 .* OK\n/);
  assert.match(out, /close \d+\.\d\d, momentum -?\d+\.\d{3}, RSI \d+\.\d, ADX \d+\.\d, traded \d+ a day\n$/);
});

test("the README's examples of that section run together, in order", () => {
  const examples = sectionExamples('## Using the module');
  assert.ok(examples.length >= 2);
  // A block scope for each later example keeps its declarations apart from
  // the others' while it still sees what the first one defines.
  const [first, ...rest] = examples;
  const code = [first, ...rest.map((e) => `{\n${e}}\n`)].join('\n');
  const out = run(code);
  assert.match(out, /^16 \d+(\.\d+)?\n/m);
});

test('examples/record.js prints the raw record and every value by name through decodeRecord', () => {
  const out = execFileSync(process.execPath, [path.join(PACKAGE_ROOT, 'examples', 'record.js')], { encoding: 'utf8' });
  assert.match(out, /^raw record: \[0, /m);
  assert.match(out, /^ {2}avgValue +\d+(\.\d+)?$/m);
  assert.match(out, /^ {2}statusName +OK$/m);
  assert.doesNotMatch(out, /avgDollarVolume/);
});

test('examples/series.js keeps a record bar by bar that equals computeBars', () => {
  const out = execFileSync(process.execPath, [path.join(PACKAGE_ROOT, 'examples', 'series.js')], { encoding: 'utf8' });
  assert.match(out, /^today, at the close +OK bars 381, /m);
  assert.match(out, /^tomorrow, restored +OK bars 382, /m);
  assert.match(out, /same as computeBars over all 382 bars: true\n$/);
});
