'use strict';
// emaLast(values, period): the last EMA value of a whole Float64Array, read
// in place. A period that is not a number, or is 0 or negative, counts as 1.

const { checkEmaLastArguments, int32Period } = require('./arguments');
const { emaSeries } = require('./ema');

function emaLast(values, period) {
  const count = checkEmaLastArguments(arguments.length, values);
  let p = int32Period(period);
  if (p <= 0) p = 1;
  return emaSeries(values, count, p);
}

module.exports = { emaLast };
