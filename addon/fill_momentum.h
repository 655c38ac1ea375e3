// The two momentum slots of the record.
#pragma once

#include <cstdint>

#include "addon/bar_series.h"

namespace velmorant {

// After a passed history gate: momentum at the last bar and, when its window
// allows, momentumPrior 63 bars before it.
void fillMomentum(const BarSeries& bars, const std::int32_t* params, double* record);

}  // namespace velmorant
