/*
 * Runs the shared EMA step over a whole array, seeded with values[0], so only later elements are
 * stepped.
 */
#include "indicators/ema.h"

namespace velmorant {

double emaSeries(const double* values, std::int32_t count, std::int32_t period) {
  if (count <= 0) return kNaN;
  EmaState s = emaStart(values[0], period);
  for (std::int32_t i = 1; i < count; ++i) emaStep(s, values[i]);
  return s.value;
}

}  // namespace velmorant
