'use strict';
// Argument checks of the two computing functions, in the order the native
// module tests them and with its TypeError messages. Each check returns the
// element count the function works with, or throws.

const { PARAM_COUNT } = require('../layout');
const { typedArrayKind, typedArrayLength, elementCount } = require('./typed-arrays');

const MESSAGES = Object.freeze({
  computeSymbolArity: 'computeSymbol expects 6 arguments',
  dates: 'dates must be Int32Array',
  prices: 'high/low/close/volume must be Float64Array',
  params: 'params must be Int32Array',
  lengthMismatch: 'array length mismatch',
  emaLastArity: 'emaLast expects 2 arguments',
  values: 'values must be Float64Array',
});

// Validates computeSymbol's arguments; `argc` is the number passed. Returns
// the bar count n (the element count of `dates`).
function checkComputeSymbolArguments(argc, dates, high, low, close, volume, params) {
  if (argc < 6) throw new TypeError(MESSAGES.computeSymbolArity);
  if (typedArrayKind(dates) !== 'Int32Array') throw new TypeError(MESSAGES.dates);
  if (typedArrayKind(high) !== 'Float64Array' || typedArrayKind(low) !== 'Float64Array'
      || typedArrayKind(close) !== 'Float64Array' || typedArrayKind(volume) !== 'Float64Array') {
    throw new TypeError(MESSAGES.prices);
  }
  if (typedArrayKind(params) !== 'Int32Array' || typedArrayLength(params) < PARAM_COUNT) {
    throw new TypeError(MESSAGES.params);
  }
  const n = elementCount(typedArrayLength(dates));
  if (typedArrayLength(high) < n || typedArrayLength(low) < n
      || typedArrayLength(close) < n || typedArrayLength(volume) < n) {
    throw new TypeError(MESSAGES.lengthMismatch);
  }
  return n;
}

// Validates emaLast's arguments; returns the element count of `values`.
function checkEmaLastArguments(argc, values) {
  if (argc < 2) throw new TypeError(MESSAGES.emaLastArity);
  if (typedArrayKind(values) !== 'Float64Array') throw new TypeError(MESSAGES.values);
  return elementCount(typedArrayLength(values));
}

// A period read the way the native module reads a JavaScript number as a
// 32-bit integer (modulo 2^32, NaN and infinities as 0); anything that is not
// a number reads as 0.
function int32Period(value) {
  return typeof value === 'number' ? value | 0 : 0;
}

module.exports = { MESSAGES, checkComputeSymbolArguments, checkEmaLastArguments, int32Period };
