'use strict';
// The module object of each engine, and of the compiled fast row reader:
// which functions it carries, their property attributes, and the
// identification string.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { forEachEngine } = require('../support/helpers');
const native = require('../../../lib/native');
const nativeRows = require('../../../lib/native-rows');
const { addonFile, rowsFileBeside } = require('../../../lib/native-file');
const root = require('../../..');

const EXPORT_NAMES = ['computeSymbol', 'emaLast', 'version'];
// The screener's fast row reader, a module of its own beside the add-on.
const ROWS_EXPORT_NAMES = ['scanRows'];

// Declares the tests of a module object that holds exactly the functions
// `names`, in that order, each fixed on it.
function exactFunctions(object, names) {
  test('the module object holds exactly its functions, in order', () => {
    assert.deepEqual(Object.getOwnPropertyNames(object), names);
    assert.deepEqual(Object.getOwnPropertySymbols(object), []);
    for (const name of names) assert.equal(typeof object[name], 'function', name);
  });

  test('exported functions are neither enumerable, writable nor configurable', () => {
    assert.deepEqual(Object.keys(object), []);
    for (const name of names) {
      const d = Object.getOwnPropertyDescriptor(object, name);
      assert.equal(d.enumerable, false, `${name} enumerable`);
      assert.equal(d.writable, false, `${name} writable`);
      assert.equal(d.configurable, false, `${name} configurable`);
      assert.equal(d.get, undefined);
      assert.equal(d.set, undefined);
    }
  });

  test('exported functions cannot be replaced or deleted', () => {
    for (const name of names) {
      const before = object[name];
      // Test files run in strict mode, where both attempts throw.
      assert.throws(() => { object[name] = () => 0; }, TypeError);
      assert.throws(() => { delete object[name]; }, TypeError);
      assert.throws(() => Object.defineProperty(object, name, { value: 1 }), TypeError);
      assert.equal(object[name], before, name);
    }
  });
}

forEachEngine((engine, { name: engineName }) => {
  exactFunctions(engine, EXPORT_NAMES);

  test('version() names the product, the engine, the version and the Node-API level, and ignores arguments', () => {
    const text = engine.version();
    assert.equal(typeof text, 'string');
    assert.equal(engine.version(1, 2, 3), text);
    assert.equal(engine.version(undefined), text);
    assert.ok(text.startsWith('velmorant-'), text);
    assert.ok(text.includes(' 2.1 ('), text);
    assert.ok(text.endsWith('N-API 8)'), text);
    // velmorant-<tag> 2.1 (<compiler>, N-API 8)
    assert.match(text, /^velmorant-\S+ 2\.1 \(.+, N-API 8\)$/);
    assert.match(text, /^[\x20-\x7e]+$/, 'plain ASCII');
    if (engineName === 'js') assert.match(text, /^velmorant-js /);
    else assert.doesNotMatch(text, /^velmorant-js /);
  });
});

test.describe('fast row reader module', () => {
  exactFunctions(nativeRows, ROWS_EXPORT_NAMES);

  test('is velmorant_rows.node, loaded from the add-on\'s folder', () => {
    const rowsFile = rowsFileBeside(addonFile());
    assert.equal(path.dirname(rowsFile), path.dirname(addonFile()));
    assert.equal(path.basename(rowsFile), 'velmorant_rows.node');
    assert.equal(require.cache[rowsFile].exports, nativeRows);
    assert.notEqual(nativeRows, native);
  });
});

test('the package entry point exposes the native computeSymbol and version, and emaLast over it', () => {
  assert.equal(root.computeSymbol, native.computeSymbol);
  assert.equal(root.version, native.version);
  assert.equal(root.scanRows, undefined);
  const values = Float64Array.of(3, 1, 4, 1, 5);
  assert.ok(Object.is(root.emaLast(values, 2), native.emaLast(values, 2)));
});

test("'velmorant/js' gives the JavaScript engine's functions, from CommonJS and from an ES module", async () => {
  const fromRequire = require('velmorant/js');
  const engine = require('../../../lib/js-engine/index');
  for (const name of EXPORT_NAMES) assert.equal(fromRequire[name], engine[name], name);
  const fromImport = await import('velmorant/js');
  for (const name of EXPORT_NAMES) {
    assert.equal(fromImport[name], engine[name], `named ${name}`);
    assert.equal(fromImport.default[name], engine[name], `default ${name}`);
  }
});
