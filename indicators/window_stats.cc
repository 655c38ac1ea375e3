/*
 * Whole-array window statistics that loop the shared step functions over only the trailing width
 * bars.
 */
#include "indicators/window_stats.h"

namespace velmorant {

double averageDollarVolume(const double* close, const double* volume, std::int32_t count,
                           std::int32_t window) {
  const std::int32_t width = windowWidth(window, count);
  double sum = 0.0;
  // A width of 0 or less loops over no bar and leaves the sum at 0.0 for the finish.
  for (std::int32_t i = count - (width > 0 ? width : 0); i < count; ++i) sum = tradedValueStep(sum, close[i], volume[i]);
  return averageDollarVolumeFinish(sum, width);
}

HighestHigh highestHigh(const double* high, std::int32_t count, std::int32_t window) {
  const std::int32_t width = windowWidth(window, count);
  HighestHighState s = highestHighStart(count, width);
  for (std::int32_t i = count - (width > 0 ? width : 0); i < count; ++i) highestHighStep(s, high[i], i);
  // An index such as 5 - INT32_MIN is outside the int32 range but stays exact as a double.
  return HighestHigh{s.best, static_cast<double>(s.index)};
}

}  // namespace velmorant
