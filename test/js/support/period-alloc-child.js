'use strict';
// Run in a child process by out-of-memory.test.js, with the fault-injection
// build selected and possibly its allocation switch set. Computes the bar
// series named on the command line in order and prints one JSON line per
// call: the record's bytes in hex, or the error that was thrown.

const { generate } = require('./period-alloc-series');

const native = require('../../../lib/native');

const out = [];
for (const name of process.argv.slice(2)) {
  const s = generate(name);
  try {
    const record = native.computeSymbol(s.dates, s.high, s.low, s.close, s.volume, s.params);
    out.push({ name, record: Buffer.from(record.buffer, record.byteOffset, record.byteLength).toString('hex') });
  } catch (err) {
    out.push({
      name,
      error: {
        constructor: err && err.constructor && err.constructor.name,
        isError: err instanceof Error,
        isTypeError: err instanceof TypeError,
        message: String(err && err.message),
      },
    });
  }
}
process.stdout.write(`${JSON.stringify(out)}\n`);
