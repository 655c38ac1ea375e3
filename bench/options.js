'use strict';
// The benchmarks' command-line numbers: a whole number of at least 1, or
// exit status 2 naming the option and what was given.

function positiveInt(argv, name) {
  const v = Number(argv[name]);
  if (!Number.isInteger(v) || v < 1) {
    console.error(`--${name} must be a positive integer, got ${JSON.stringify(argv[name])}`);
    process.exit(2);
  }
  return v;
}

module.exports = { positiveInt };
