'use strict';
// Copied by package.test.js into a project that installed the packed package
// (from inside this package's own folder, "velmorant" would name this copy)
// and run there. Loads "velmorant" as a user would, and the fast row reader
// as the screener does, and prints one JSON line: the engine, version(), the
// module files loaded and, for every generated series, the record's bytes
// and emaLast's bits in hex.
//
//   node package-probe.js <path of test/js/support/package-series.js>

const path = require('path');
const { PROBE_SERIES, probeResults } = require(process.argv[2]);

const entry = require.resolve('velmorant');
const velmorant = require('velmorant');
let rowsError = null;
try {
  require(path.join(path.dirname(require.resolve('velmorant/package.json')), 'lib', 'native-rows.js'));
} catch (err) {
  rowsError = String(err && err.message).split('\n')[0];
}
process.stdout.write(`${JSON.stringify({
  engine: velmorant.engine,
  version: velmorant.version(),
  entry,
  modules: Object.keys(require.cache).filter((file) => file.endsWith('.node')),
  rowsError,
  results: probeResults(velmorant, PROBE_SERIES),
})}\n`);
