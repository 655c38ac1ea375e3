'use strict';
// Copied by package.test.js into a project that installed the packed package
// (from inside this package's own folder, "velmorant" would name this copy)
// and run there. Loads "velmorant" as a user would and prints one JSON line:
// the engine, version() and, for every generated series, the record's bytes
// and emaLast's bits in hex.
//
//   node package-probe.js <path of test/js/package-series.js>

const { PROBE_SERIES, probeResults } = require(process.argv[2]);

const entry = require.resolve('velmorant');
const velmorant = require('velmorant');
process.stdout.write(`${JSON.stringify({
  engine: velmorant.engine,
  version: velmorant.version(),
  entry,
  results: probeResults(velmorant, PROBE_SERIES),
})}\n`);
