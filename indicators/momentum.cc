/*
 * Weights four trailing close-to-close returns into one momentum score at bar k.
 */
#include "indicators/momentum.h"

namespace velmorant {

double momentumScore(const double* close, std::int32_t k) {
  const double c = close[k];
  const double r63 = c / close[k - MOMENTUM_HORIZON] - 1.0;
  const double r126 = c / close[k - 2 * MOMENTUM_HORIZON] - 1.0;
  const double r189 = c / close[k - 3 * MOMENTUM_HORIZON] - 1.0;
  const double r252 = c / close[k - MOMENTUM_REACH] - 1.0;
  // The parentheses fix the summation order, so regrouping the terms changes the last bits.
  return ((0.2 * r126 + 0.4 * r63) + 0.2 * r189) + 0.2 * r252;
}

}  // namespace velmorant
