/*
 * Drives the RSI seed and smoothing steps over a whole array, in the same order as RsiFeed.
 */
#include "indicators/rsi.h"

namespace velmorant {

double rsiWilder(const double* values, std::int32_t count, std::int32_t period) {
  if (!rsiDefined(count, period)) return kNaN;
  RsiState s = rsiStart(period);
  // Seeding reads values[0..period], and smoothing starts at the next difference.
  for (std::int32_t i = 1; i <= period; ++i) rsiSeedStep(s, values[i] - values[i - 1]);
  rsiSeedFinish(s);
  for (std::int32_t j = period + 1; j < count; ++j) rsiSmoothStep(s, values[j] - values[j - 1]);
  return rsiFinish(s);
}

}  // namespace velmorant
