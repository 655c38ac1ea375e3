'use strict';
// The input walk on ordinary folders: what is taken, in which order, and
// how paths given more than once or in another form are treated.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { collectInputs, decodeName } = require('../../../lib/screen/inputs/collect.js');

let root;

test.before(() => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-inputs-'));
  fs.mkdirSync(path.join(root, 'nyse', 'a'), { recursive: true });
  fs.mkdirSync(path.join(root, '.cache'));
  for (const f of ['B.csv', 'A.CSV', 'notes.md', 'nyse/a/c.us.txt', '.cache/D.csv', '.E.csv']) fs.writeFileSync(path.join(root, f), '');
});

test.after(() => {
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

test('folders are searched recursively for *.csv and *.txt, hidden entries skipped', () => {
  const { files, problems } = collectInputs([root, path.join(root, 'missing.csv')]);
  assert.deepEqual(files.map((f) => path.relative(root, f.file)), ['A.CSV', 'B.csv', path.join('nyse', 'a', 'c.us.txt')]);
  assert.deepEqual(files.map((f) => f.symbol), ['A', 'B', 'C']);
  for (const f of files) assert.equal(f.path, f.file);
  assert.equal(problems.length, 1);
  assert.match(problems[0].reason, /no such file/);
});

test('a file or folder given twice, or reached twice, is read once; a trailing separator changes nothing', () => {
  const { files } = collectInputs([`${root}${path.sep}`, path.join(root, 'B.csv'), path.join(root, 'nyse')]);
  assert.deepEqual(files.map((f) => path.relative(root, f.file)), ['A.CSV', 'B.csv', path.join('nyse', 'a', 'c.us.txt')]);
  assert.ok(!files[0].file.includes(`${path.sep}${path.sep}`));
  const byBytes = collectInputs([new TextEncoder().encode(path.join(root, 'B.csv'))]);
  assert.deepEqual(byBytes.files.map((f) => f.symbol), ['B']);
});

test('raw names decode as UTF-8 where they are, with every other byte as \\xNN', () => {
  const cases = [
    [Buffer.from('plain.csv'), 'plain.csv', true],
    [Buffer.from('caf\u00e9.csv'), 'caf\u00e9.csv', true],
    [Buffer.from([0x61, 0xff, 0x62]), 'a\\xffb', false],
    [Buffer.from([0xc3]), '\\xc3', false], // cut short
    [Buffer.from([0xc0, 0xaf]), '\\xc0\\xaf', false], // overlong
    [Buffer.from([0xed, 0xa0, 0x80]), '\\xed\\xa0\\x80', false], // a surrogate
    [Buffer.from([0xf0, 0x9f, 0x98, 0x80]), '\u{1f600}', true],
    [Buffer.from([0xf4, 0x90, 0x80, 0x80]), '\\xf4\\x90\\x80\\x80', false], // beyond U+10FFFF
  ];
  for (const [bytes, text, valid] of cases) assert.deepEqual(decodeName(bytes), { text, valid }, bytes.toString('hex'));
});
