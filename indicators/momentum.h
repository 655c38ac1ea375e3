// Momentum score: weighted returns over one, two, three and four quarters of
// trading days (63, 126, 189 and 252 bars).
#pragma once

#include <cstdint>

#include "indicators/constants.h"  // MOMENTUM_HORIZON, MOMENTUM_REACH

namespace velmorant {

// Score at bar k: ((0.2 r126 + 0.4 r63) + 0.2 r189) + 0.2 r252, where rH is
// close[k] / close[k - H] - 1. Requires k >= MOMENTUM_REACH (the caller
// guarantees the bars exist).
double momentumScore(const double* close, std::int32_t k);

}  // namespace velmorant
