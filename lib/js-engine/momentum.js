'use strict';
// Momentum score at bar k (k >= 252): 0.4 for the 63-bar return and 0.2 for
// each of the 126-, 189- and 252-bar returns, added in exactly this order.

const { MOMENTUM_HORIZON: H } = require('../layout');

function momentumAt(close, k) {
  const c = close[k];
  const r63 = c / close[k - H] - 1;
  const r126 = c / close[k - 2 * H] - 1;
  const r189 = c / close[k - 3 * H] - 1;
  const r252 = c / close[k - 4 * H] - 1;
  return ((0.2 * r126 + 0.4 * r63) + 0.2 * r189) + 0.2 * r252;
}

module.exports = { momentumAt };
