'use strict';
// The JavaScript engine: computeSymbol, emaLast and version with the native
// module's contract (the same argument checks and TypeError messages, the
// same statuses, the same 16-slot records bit for bit, typed arrays read in
// place) and no dependency. Like the native module object, this one carries
// the three functions as non-enumerable, read-only, non-configurable
// properties, in this order.

const { computeSymbol } = require('./compute-symbol');
const { emaLast } = require('./ema-last');
const { version } = require('./version');

const fixed = (value) => ({ value, enumerable: false, writable: false, configurable: false });

Object.defineProperties(module.exports, {
  computeSymbol: fixed(computeSymbol),
  emaLast: fixed(emaLast),
  version: fixed(version),
});
