'use strict';
// The module object: which functions it carries, their property attributes,
// and the identification string.

const test = require('node:test');
const assert = require('node:assert/strict');
const native = require('../../lib/native');
const root = require('../..');

const EXPORT_NAMES = ['computeSymbol', 'emaLast', 'version'];

test('the module object holds exactly computeSymbol, emaLast and version, in that order', () => {
  assert.deepEqual(Object.getOwnPropertyNames(native), EXPORT_NAMES);
  assert.deepEqual(Object.getOwnPropertySymbols(native), []);
  for (const name of EXPORT_NAMES) assert.equal(typeof native[name], 'function', name);
});

test('exported functions are neither enumerable, writable nor configurable', () => {
  assert.deepEqual(Object.keys(native), []);
  for (const name of EXPORT_NAMES) {
    const d = Object.getOwnPropertyDescriptor(native, name);
    assert.equal(d.enumerable, false, `${name} enumerable`);
    assert.equal(d.writable, false, `${name} writable`);
    assert.equal(d.configurable, false, `${name} configurable`);
    assert.equal(d.get, undefined);
    assert.equal(d.set, undefined);
  }
});

test('exported functions cannot be replaced or deleted', () => {
  for (const name of EXPORT_NAMES) {
    const before = native[name];
    // Test files run in strict mode, where both attempts throw.
    assert.throws(() => { native[name] = () => 0; }, TypeError);
    assert.throws(() => { delete native[name]; }, TypeError);
    assert.throws(() => Object.defineProperty(native, name, { value: 1 }), TypeError);
    assert.equal(native[name], before, name);
  }
});

test('the package entry point exposes the same three functions', () => {
  for (const name of EXPORT_NAMES) assert.equal(root[name], native[name], name);
});

test('version() names the product, the version and the Node-API level, and ignores arguments', () => {
  const text = native.version();
  assert.equal(typeof text, 'string');
  assert.equal(native.version(1, 2, 3), text);
  assert.equal(native.version(undefined), text);
  assert.ok(text.startsWith('velmorant-'), text);
  assert.ok(text.includes(' 2.1 ('), text);
  assert.ok(text.endsWith('N-API 8)'), text);
  // velmorant-<tag> 2.1 (<compiler>, N-API 8)
  assert.match(text, /^velmorant-\S+ 2\.1 \(.+, N-API 8\)$/);
  assert.match(text, /^[\x20-\x7e]+$/, 'plain ASCII');
});
