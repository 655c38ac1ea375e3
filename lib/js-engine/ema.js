'use strict';
// Exponential moving average over a whole series, seeded with its first
// value: alpha = 2 / (period + 1), beta = 1 - alpha, e = alpha * x + beta * e,
// the two products summed in this order (no fused or rearranged form).

// Last EMA value of values[0..count); NaN when count <= 0. The period is used
// as given; it becomes a double before 1 is added. When `steps` is given,
// steps[i] receives the EMA of values[0..i] (the report's chart lines).
function emaSeries(values, count, period, steps) {
  if (count <= 0) return NaN;
  const alpha = 2.0 / (period + 1.0);
  const beta = 1.0 - alpha;
  let e = values[0];
  if (steps !== undefined) steps[0] = e;
  for (let i = 1; i < count; i++) {
    e = alpha * values[i] + beta * e;
    if (steps !== undefined) steps[i] = e;
  }
  return e;
}

module.exports = { emaSeries };
