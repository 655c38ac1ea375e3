#include "indicators/indicators.h"

namespace velmorant {

double averageDollarVolume(const double* close, const double* volume, std::int32_t count,
                           std::int32_t window) {
  const std::int32_t w = window < count ? window : count;
  double sum = 0.0;
  for (std::int32_t i = count - (w > 0 ? w : 0); i < count; ++i) sum = sum + close[i] * volume[i];
  return (sum / static_cast<double>(w)) / DOLLAR_VOLUME_SCALE;
}

HighestHigh highestHigh(const double* high, std::int32_t count, std::int32_t window) {
  const std::int32_t m = window < count ? window : count;
  // 64-bit so that count - m stays exact even for the most negative window.
  const std::int64_t start = static_cast<std::int64_t>(count) - m;
  double best = HIGH_FLOOR;
  std::int64_t index = start;
  if (m > 0) {
    for (std::int32_t i = static_cast<std::int32_t>(start); i < count; ++i) {
      if (high[i] > best) {
        best = high[i];
        index = i;
      }
    }
  }
  return HighestHigh{best, static_cast<double>(index)};
}

}  // namespace velmorant
