#include "indicators/indicators.h"

namespace velmorant {

namespace {

inline bool rsiDefined(std::int32_t count, std::int32_t period) { return period >= 1 && period < count; }

// Seeds from the first `period` differences; values holds more than period.
inline RsiState rsiSeeded(const double* values, std::int32_t period) {
  RsiState s = rsiStart(period);
  for (std::int32_t i = 1; i <= period; ++i) rsiSeedStep(s, values[i] - values[i - 1]);
  rsiSeedFinish(s);
  return s;
}

}  // namespace

double rsiWilder(const double* values, std::int32_t count, std::int32_t period) {
  if (!rsiDefined(count, period)) return kNaN;
  RsiState s = rsiSeeded(values, period);
  for (std::int32_t j = period + 1; j < count; ++j) rsiSmoothStep(s, values[j] - values[j - 1]);
  return rsiFinish(s);
}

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
