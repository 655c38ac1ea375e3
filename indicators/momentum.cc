#include "indicators/indicators.h"

namespace velmorant {

double momentumScore(const double* close, std::int32_t k) {
  const double c = close[k];
  const double r63 = c / close[k - 63] - 1.0;
  const double r126 = c / close[k - 126] - 1.0;
  const double r189 = c / close[k - 189] - 1.0;
  const double r252 = c / close[k - 252] - 1.0;
  return ((0.2 * r126 + 0.4 * r63) + 0.2 * r189) + 0.2 * r252;
}

}  // namespace velmorant
