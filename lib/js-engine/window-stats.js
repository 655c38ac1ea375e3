'use strict';
// The two window statistics: the mean traded value (close × volume) over the
// last volumeWindow bars and the highest high over the last highWindow bars.
// Both windows cover the smaller of their width and n bars, so none reaches
// before bar 0, and a width of 0 or less covers no bar.
//
//   mean traded value: sum = 0.0, then sum = sum + close[i] * volume[i] for
//                      the window's bars oldest first; (sum / w) / 1e7,
//                      with w the number of bars covered (0 / 0 is NaN)
//   highest high:      best = -1e300 at the window's first bar, then each
//                      bar oldest first replaces it when its high is
//                      strictly greater (the oldest of equal highs wins, a
//                      NaN high never does); the index counts from bar 0 of
//                      the whole history

const { DOLLAR_VOLUME_SCALE } = require('../layout');

// Bars a window of `width` covers in a history of n.
function windowBars(width, n) {
  return width < n ? width : n;
}

// The mean traded value from the window's sum over its w bars.
function meanTradedValue(sum, w) {
  return sum / w / DOLLAR_VOLUME_SCALE;
}

module.exports = { windowBars, meanTradedValue };
