// rsiWilder of two series at once. Built into the reference library that
// only the tests, benchmarks and fuzzers link: the module's single pass feeds
// the weekly and monthly closes to the RSI as they become final instead.
#include "indicators/rsi.h"

namespace velmorant {

namespace {

// Seeds from the first `period` differences; values holds more than period.
RsiState rsiSeeded(const double* values, std::int32_t period) {
  RsiState s = rsiStart(period);
  for (std::int32_t i = 1; i <= period; ++i) rsiSeedStep(s, values[i] - values[i - 1]);
  rsiSeedFinish(s);
  return s;
}

}  // namespace

RsiPair rsiWilderTwo(const double* a, std::int32_t countA, const double* b, std::int32_t countB,
                     std::int32_t period) {
  if (!rsiDefined(countA, period) || !rsiDefined(countB, period)) {
    return RsiPair{rsiWilder(a, countA, period), rsiWilder(b, countB, period)};
  }
  RsiState sa = rsiSeeded(a, period);
  RsiState sb = rsiSeeded(b, period);
  const std::int32_t both = countA < countB ? countA : countB;
  std::int32_t j = period + 1;
  for (; j < both; ++j) {
    rsiSmoothStep(sa, a[j] - a[j - 1]);
    rsiSmoothStep(sb, b[j] - b[j - 1]);
  }
  for (std::int32_t k = j; k < countA; ++k) rsiSmoothStep(sa, a[k] - a[k - 1]);
  for (std::int32_t k = j; k < countB; ++k) rsiSmoothStep(sb, b[k] - b[k - 1]);
  return RsiPair{rsiFinish(sa), rsiFinish(sb)};
}

}  // namespace velmorant
