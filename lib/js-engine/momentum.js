'use strict';
// Momentum score at bar k (k >= 252): 0.4 for the 63-bar return and 0.2 for
// each of the 126-, 189- and 252-bar returns, added in exactly this order.

const { MOMENTUM_HORIZON: H } = require('../layout');

// The score from the close c at bar k and the closes 63, 126, 189 and 252
// bars before it.
function momentumScore(c, c63, c126, c189, c252) {
  const r63 = c / c63 - 1;
  const r126 = c / c126 - 1;
  const r189 = c / c189 - 1;
  const r252 = c / c252 - 1;
  return ((0.2 * r126 + 0.4 * r63) + 0.2 * r189) + 0.2 * r252;
}

function momentumAt(close, k) {
  return momentumScore(close[k], close[k - H], close[k - 2 * H], close[k - 3 * H], close[k - 4 * H]);
}

module.exports = { momentumScore, momentumAt };
