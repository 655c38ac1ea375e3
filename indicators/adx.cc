/*
 * Computes the ADX of a whole series: it seeds from bar 0, folds in each later bar's movement and
 * dx in order, and returns the final index.
 */
#include "indicators/adx.h"

namespace velmorant {

double adxWilder(const double* high, const double* low, const double* close, std::int32_t count,
                 std::int32_t period) {
  if (count < 2) return kNaN;
  AdxState s = adxStart(period, high[0], low[0]);
  adxIndexStep(s);
  for (std::int32_t l = 1; l < count; ++l) {
    adxMoveStep(s, high[l], low[l], high[l - 1], low[l - 1], close[l - 1]);
    adxIndexStep(s);
  }
  return s.adx;
}

}  // namespace velmorant
